#ifndef JSEDITOR_H
#define JSEDITOR_H

#include <Qsci/qsciscintilla.h>

class QsciAPIs;

// A JavaScript editor that shows a grey explanation while it is empty and unfocused;
// its text reads as empty while the explanation shows.
class JSEditor : public QsciScintilla
{
public:
    explicit JSEditor(const QString& fillerText);

    void setText(const QString& text) override;
    // the user's text: empty while the filler shows
    QString userText() const;
    bool fillerShown() const { return mFillerShown; }

    // reloads the lexer's keyword sets and colours the whole text again
    void reloadKeywords();

    static void addBasicDefs(QsciAPIs* api);

private:
    void showFiller();
    void onFocusIn();
    void onFocusOut();

    bool mFillerShown = false;
    const QString mFillerText;
};

#endif // JSEDITOR_H
