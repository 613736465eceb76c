#include "propertynamedialog.h"

#include "Boxes/boundingbox.h"

#include "Animators/property.h"

#include <QInputDialog>

static PropertyNameDialog::Hook gNameHook;

static bool defaultAsk(QString& name, QWidget* parent)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, "Property Name", "Name:", QLineEdit::Normal, name, &ok);
    if (!ok)
        return false;
    QString error;
    // a name that scripts could not refer to is refused like a cancel
    if (!Property::prp_sValidateName(text, &error))
        return false;
    name = text;
    return true;
}

PropertyNameDialog::Hook PropertyNameDialog::sSetHook(const Hook& hook)
{
    const Hook old = gNameHook;
    gNameHook = hook;
    return old;
}

bool PropertyNameDialog::sGetPropertyName(QString& name, QWidget* parent)
{
    if (gNameHook)
        return gNameHook(name, parent);
    return defaultAsk(name, parent);
}

void PropertyNameDialog::sRenameProperty(Property* property, QWidget* parent)
{
    QString name = property->prp_getName();
    if (!sGetPropertyName(name, parent))
        return;
    property->prp_setNameAction(name);
}

void PropertyNameDialog::sRenameBox(BoundingBox* box, QWidget* parent)
{
    QString name = box->prp_getName();
    if (!sGetPropertyName(name, parent))
        return;
    box->rename(name);
}
