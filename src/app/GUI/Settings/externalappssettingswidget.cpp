/*
 * Lets the user set the paths of three external programs, by typing or through a file dialog.
 * Picking a file changes only the text field; the settings change when applySettings copies the
 * fields back.
 */
#include "externalappssettingswidget.h"

#include "Private/ksettings.h"
#include "kdialogs.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AppLineEdit::AppLineEdit(const QString& name, QWidget* const parent)
    : mLineEdit(new QLineEdit(parent))
{
    const auto button = new QPushButton("...", parent);
    addWidget(mLineEdit);
    addWidget(button);
    // The slot captures the field and not this layout, and the field is also the context object,
    // so the connection ends when the field is destroyed.
    QLineEdit* const edit = mLineEdit;
    QObject::connect(button, &QPushButton::pressed, edit, [edit, name]() {
        const QString path = kDialogs::openFile("Set " + name + " Path", QDir::homePath(), "");
        // A cancelled dialog gives an empty path, which must not wipe the one already entered.
        if (!path.isEmpty())
            edit->setText(path);
    });
}

ExternalAppsSettingsWidget::ExternalAppsSettingsWidget(QWidget* const parent)
    : SettingsWidget(parent), mGimp(new AppLineEdit("Gimp", this)),
      mMyPaint(new AppLineEdit("MyPaint", this)), mKrita(new AppLineEdit("Krita", this))
{
    const auto row = new QHBoxLayout;
    const auto labels = new QVBoxLayout;
    const auto fields = new QVBoxLayout;
    labels->addWidget(new QLabel("Gimp    ", this));
    labels->addWidget(new QLabel("MyPaint    ", this));
    labels->addWidget(new QLabel("Krita    ", this));
    fields->addLayout(mGimp);
    fields->addLayout(mMyPaint);
    fields->addLayout(mKrita);
    row->addLayout(labels);
    row->addLayout(fields);
    addLayout(row);
}

void ExternalAppsSettingsWidget::updateSettings()
{
    mGimp->lineEdit()->setText(mSett.gimp);
    mMyPaint->lineEdit()->setText(mSett.mypaint);
    mKrita->lineEdit()->setText(mSett.krita);
}

void ExternalAppsSettingsWidget::applySettings()
{
    // The text is stored as it stands, so an emptied field stores an empty path.
    mSett.gimp = mGimp->lineEdit()->text();
    mSett.mypaint = mMyPaint->lineEdit()->text();
    mSett.krita = mKrita->lineEdit()->text();
}
