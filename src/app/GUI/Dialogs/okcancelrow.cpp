/*
 * Builds the button row under the given layout and wires it up; the dialog owns both buttons as
 * their parent.
 */
#include "okcancelrow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

std::pair<QPushButton*, QPushButton*> gAddOkCancelRow(QDialog* const dialog,
                                                      QVBoxLayout* const layout)
{
    const auto ok = new QPushButton("Ok", dialog);
    const auto cancel = new QPushButton("Cancel", dialog);
    const auto row = new QHBoxLayout;
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    QObject::connect(ok, &QPushButton::released, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::released, dialog, &QDialog::reject);
    // The order is Ok, then Cancel; callers unpack the pair by position.
    return {ok, cancel};
}
