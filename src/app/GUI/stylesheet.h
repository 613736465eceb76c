#ifndef STYLESHEET_H
#define STYLESHEET_H

#include <QString>

#include <optional>

class QWidget;

// The rules that point at the generated pictures of the icons folder.
QString gIconStyleRules(const QString& iconsDir);

// The main window's look: the user's "stylesheet.qss" in the settings folder replaces
// everything; without it, the built-in sheet followed by the icon rules. None when the
// file that decides cannot be read.
std::optional<QString> gApplicationStyleSheet(const QString& settingsDir, const QString& iconsDir);
// built from the settings and icons folders and set on the window, which passes it on to
// its docks, dialogs and children; nothing is set when there is none
void gSetApplicationStyleSheet(QWidget* window);

#endif // STYLESHEET_H
