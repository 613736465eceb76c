#ifndef SHADERCHOICEDIALOG_H
#define SHADERCHOICEDIALOG_H

#include <QDialog>
#include <QList>

#include <memory>

class ShaderEffectCreator;

// Which loaded shader effect replaces one a project names but that is not loaded.
class ShaderChoiceDialog : public QDialog
{
public:
    ShaderChoiceDialog(const QString& name,
                       const QList<std::shared_ptr<ShaderEffectCreator>>& candidates,
                       QWidget* parent = nullptr);

    // null until a candidate is chosen
    const std::shared_ptr<ShaderEffectCreator>& getCreator() const { return mCreator; }

    // the path as the dialog shows it: the home folder as "~"
    static QString sShownPath(const QString& path);

private:
    std::shared_ptr<ShaderEffectCreator> mCreator;
};

#endif // SHADERCHOICEDIALOG_H
