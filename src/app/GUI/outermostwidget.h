#ifndef OUTERMOSTWIDGET_H
#define OUTERMOSTWIDGET_H

class QWidget;

// The last widget up the parent chain of widget (itself without a parent): in the running
// application the main window, for docked and floating panes and the dialogs they open alike.
// Widgets take the window's style sheet, screen and key filter from it instead of reaching
// for the window above them.
QWidget* gOutermostWidget(QWidget* widget);
// A dialog opened from a pane looks as the window does; without a parent it keeps its own.
void gTakeWindowStyleSheet(QWidget* dialog);

#endif // OUTERMOSTWIDGET_H
