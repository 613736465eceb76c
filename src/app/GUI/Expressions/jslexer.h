#ifndef JSLEXER_H
#define JSLEXER_H

#include <QStringList>
#include <Qsci/qscilexerjavascript.h>

// JavaScript colouring whose secondary keywords are the user's defined names and whose
// global classes are the expression's binding names.
class JSLexer : public QsciLexerJavaScript
{
public:
    explicit JSLexer(QObject* parent = nullptr);
    ~JSLexer() override;

    const char* keywords(int set) const override;
    QStringList autoCompletionWordSeparators() const override;

    void clearDefinitions() { mDefinitions.clear(); }
    void addDefinition(const QString& name) { mDefinitions << name; }
    const QStringList& definitions() const { return mDefinitions; }

    void clearBindings() { mBindings.clear(); }
    void addBinding(const QString& name) { mBindings << name; }
    const QStringList& bindings() const { return mBindings; }

    // the keyword texts follow the name lists only when rebuilt; true when they changed
    bool rebuildKeywords();

private:
    QStringList mDefinitions;
    QStringList mBindings;
    QByteArray mDefinitionsKeywords;
    QByteArray mBindingsKeywords;
};

#endif // JSLEXER_H
