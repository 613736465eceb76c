/*
 * Appends three buttons to the given layout and connects them to the dialog and to the caller's
 * reset function.
 */
#include "resetcancelok.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

void gAddResetCancelOk(QDialog* const dialog, QBoxLayout* const layout,
                       const std::function<void()>& reset)
{
    const auto buttons = new QHBoxLayout;
    const auto resetButton = new QPushButton("Reset", dialog);
    const auto cancel = new QPushButton("Cancel", dialog);
    const auto ok = new QPushButton("Ok", dialog);
    // Stretches of 1, 1 and 2 aim to give Ok about half of the row.
    buttons->addWidget(resetButton, 1);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(ok, 2);
    layout->addLayout(buttons);
    QObject::connect(ok, &QPushButton::released, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::released, dialog, &QDialog::reject);
    // With the dialog as context, reset is no longer called once the dialog is destroyed.
    QObject::connect(resetButton, &QPushButton::released, dialog, reset);
}
