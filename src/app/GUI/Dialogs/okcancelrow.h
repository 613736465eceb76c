#ifndef OKCANCELROW_H
#define OKCANCELROW_H

#include <utility>

class QDialog;
class QPushButton;
class QVBoxLayout;

// Appends a row of "Ok" and "Cancel" whose releases accept and reject the dialog.
std::pair<QPushButton*, QPushButton*> gAddOkCancelRow(QDialog* dialog, QVBoxLayout* layout);

#endif // OKCANCELROW_H
