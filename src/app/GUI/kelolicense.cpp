/*
 * Shows the licence from the program's resources in a window that registers itself in sInstance.
 * sToggle uses that pointer to decide between opening and closing, and the destructor resets it.
 */
#include "kelolicense.h"

#include "sizesetter.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

KeloLicense* KeloLicense::sInstance = nullptr;

static QString licenseText()
{
    QFile file(":/license/LICENSE.txt");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return "Could not load license.";
    return QString::fromUtf8(file.readAll());
}

KeloLicense::KeloLicense(QWidget* const parent) : QWidget(parent)
{
    setWindowFlag(Qt::Tool);
    sInstance = this;
    const auto layout = new QVBoxLayout;
    const auto text = new QPlainTextEdit(licenseText());
    layout->addWidget(text);
    const int size = kSizesUI::widget.get();
    text->setMinimumWidth(25 * size);
    text->setMinimumHeight(10 * size);
    text->setReadOnly(true);
    const auto close = new QPushButton("Close");
    // Deferred, because deleting the window at once would destroy the button while it is still
    // emitting this signal.
    connect(close, &QPushButton::released, this, &QObject::deleteLater);
    close->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    layout->addWidget(close, 0, Qt::AlignRight);
    setLayout(layout);
}

KeloLicense::~KeloLicense()
{
    // Another window constructed later has taken over the pointer and must keep it.
    if (sInstance == this)
        sInstance = nullptr;
}

void KeloLicense::sToggle(QWidget* const parent)
{
    // The destructor sets sInstance back to null, so it is not reset here.
    if (sInstance) {
        // the window goes at once, so that the next toggle opens a new one
        delete sInstance;
        return;
    }
    (new KeloLicense(parent))->show();
}
