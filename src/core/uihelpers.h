#ifndef UIHELPERS_H
#define UIHELPERS_H

#include <QString>

class QWidget;

// A tooltip kept on one line, optionally with its shortcut in grey.
QString gSingleLineTooltip(const QString& text);
QString gSingleLineTooltip(const QString& text, const QString& shortcut);

// The widget takes the application font again whenever the interface font
// size changes, for as long as it lives; nothing changes at the call itself.
void connectAppFont(QWidget* widget);

#endif // UIHELPERS_H
