/*
 * Asks for a name in a small dialog, or through the name hook when one is set. Each edit of the
 * text runs the validator, which drives the error label and the "Ok" button. sGetPropertyName()
 * waits for the answer and returns it through its reference, while the two rename functions share
 * sRename(), which shows the dialog, returns at once and applies the name from a callback.
 */
#include "propertynamedialog.h"

#include "Boxes/boundingbox.h"

#include "Animators/property.h"
#include "modalhooks.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PropertyNameDialog::PropertyNameDialog(const QString& name, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Rename " + name);
    const auto layout = new QVBoxLayout(this);
    mNameLineEdit = new QLineEdit(name, this);
    mErrorLabel = new QLabel(this);
    mErrorLabel->setObjectName("errorLabel");
    mOkButton = new QPushButton("Ok", this);
    mCancelButton = new QPushButton("Cancel", this);
    const auto buttons = new QHBoxLayout;
    buttons->addWidget(mOkButton);
    buttons->addWidget(mCancelButton);
    layout->addWidget(mNameLineEdit);
    layout->addWidget(mErrorLabel);
    layout->addLayout(buttons);

    connect(mNameLineEdit, &QLineEdit::textChanged, this, &PropertyNameDialog::validate);
    connect(mOkButton, &QPushButton::released, this, &QDialog::accept);
    connect(mCancelButton, &QPushButton::released, this, &QDialog::reject);
    // The initial text was set before textChanged was connected, so the label and button need this
    // first call.
    validate();
}

QString PropertyNameDialog::name() const
{
    return mNameLineEdit->text();
}

bool PropertyNameDialog::validate()
{
    QString error;
    const bool valid = Property::prp_sValidateName(name(), &error);
    mErrorLabel->setText(valid ? QString() : error);
    mOkButton->setEnabled(valid);
    return valid;
}

bool PropertyNameDialog::sGetPropertyName(QString& name, QWidget* parent)
{
    if (const auto& hook = ModalHooks::sNameHook())
        return hook(name, parent);
    PropertyNameDialog dialog(name, parent);
    // On cancel the caller's name keeps its value.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.name();
    return true;
}

void PropertyNameDialog::sRename(Property* target, QWidget* parent,
                                 const std::function<void(const QString&)>& rename)
{
    // With a hook the answer is there when it returns, so the rename happens before this function
    // ends.
    if (const auto& hook = ModalHooks::sNameHook()) {
        QString name = target->prp_getName();
        if (hook(name, parent))
            rename(name);
        return;
    }
    const auto dialog = new PropertyNameDialog(target->prp_getName(), parent);
    // The dialog outlives this call and no one keeps its pointer, so closing has to delete it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // the target as context: a target gone before the answer is not renamed
    connect(dialog, &QDialog::accepted, target, [dialog, rename]() { rename(dialog->name()); });
    dialog->show();
}

void PropertyNameDialog::sRenameProperty(Property* property, QWidget* parent)
{
    // The captured plain pointer relies on sRename() using the same object as the connection's
    // context, which drops the callback when that object is destroyed.
    sRename(property, parent,
            [property](const QString& name) { property->prp_setNameAction(name); });
}

void PropertyNameDialog::sRenameBox(BoundingBox* box, QWidget* parent)
{
    sRename(box, parent, [box](const QString& name) { box->rename(name); });
}
