#ifndef KDIALOGS_H
#define KDIALOGS_H

#include <QFileIconProvider>
#include <QIcon>
#include <QStringList>

// Shows project files with the application's icon in file dialogs.
class klIconProvider : public QFileIconProvider
{
public:
    // the icon is read from the icons folder of the settings
    klIconProvider();

    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;

private:
    QIcon mAppIcon;
};

// Modal file dialogs, run through ModalHooks; each answers an empty string (or list) when
// cancelled.
namespace kDialogs {
QString openFile(const QString& title, const QString& directory, const QString& filter);
QStringList openFiles(const QString& title, const QString& directory, const QString& filter);
QString openDir(const QString& title, const QString& directory);
QString saveFile(const QString& title, const QString& directory, const QString& filter);
} // namespace kDialogs

#endif // KDIALOGS_H
