#ifndef RESETCANCELOK_H
#define RESETCANCELOK_H

#include <functional>

class QBoxLayout;
class QDialog;

// The row of "Reset", "Cancel" and "Ok" that ends the dialogs editing part of a render job,
// acting on release; reset brings back what the dialog opened with.
void gAddResetCancelOk(QDialog* dialog, QBoxLayout* layout, const std::function<void()>& reset);

#endif // RESETCANCELOK_H
