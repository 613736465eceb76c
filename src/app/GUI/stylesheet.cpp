/*
 * Picks one style sheet text, from the user's file or the built-in resource, and sets it on a
 * window. A file that cannot be opened travels up as an empty optional, and the window then keeps
 * the sheet it had.
 */
#include "stylesheet.h"

#include "GUI/shellresources.h"
#include "Private/ksettings.h"

#include <QFile>
#include <QTextStream>
#include <QWidget>

// An empty file gives an empty string, not nullopt, which stands for a file that cannot be opened.
static std::optional<QString> readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    return stream.readAll();
}

QString gIconStyleRules(const QString& iconsDir)
{
    const QString down = iconsDir + "/down-arrow.png";
    const QString up = iconsDir + "/up-arrow.png";
    const QString close = iconsDir + "/dockClose.png";
    const QString maximize = iconsDir + "/dockMaximize.png";
    return "QComboBox::down-arrow { image: url(" + down +
           "); }"
           "QScrollBar::sub-line { image: url(" +
           up +
           "); }"
           "QScrollBar::add-line { image: url(" +
           down +
           "); }"
           "QDockWidget {titlebar-close-icon: url(" +
           close + ");titlebar-normal-icon: url(" + maximize + ");}";
}

std::optional<QString> gApplicationStyleSheet(const QString& settingsDir, const QString& iconsDir)
{
    const QString userPath = settingsDir + "/stylesheet.qss";
    // the user's file decides even when it cannot be read: no fallback to the built-in one
    if (QFile::exists(userPath))
        return readText(userPath);
    // The ":/" path below can be found only once the resources are registered.
    gInitShellResources();
    const auto builtIn = readText(":/styles/stylesheet.qss");
    if (!builtIn)
        return std::nullopt;
    // The icon rules come last, so they win over built-in rules of equal specificity.
    return *builtIn + gIconStyleRules(iconsDir);
}

void gSetApplicationStyleSheet(QWidget* const window)
{
    const auto sheet = gApplicationStyleSheet(kSettings::sSettingsDir(), kSettings::sIconsDir());
    if (sheet)
        window->setStyleSheet(*sheet);
}
