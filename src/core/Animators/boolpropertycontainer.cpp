/*
 * Adds an on/off value to a group of child properties and saves it along with them. Edits and both
 * readers meet in setValue, which records undo, stores the value, reports the change and passes
 * the state on to the children.
 */
#include "boolpropertycontainer.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"

#include <QDomElement>

BoolPropertyContainer::BoolPropertyContainer(const QString& name) : StaticComplexAnimator(name) {}

void BoolPropertyContainer::setValue(bool value)
{
    if (value == mValue)
        return;
    prp_addValueUndoRedo(value ? "Enable Property" : "Disable Property", mValue, value,
                         [this](bool v) { setValue(v); });
    // Stored before anything is told of it, so whoever calls getValue in reply sees the new value.
    mValue = value;
    prp_afterWholeInfluenceRangeChanged();
    for (const auto& child : ca_getChildren())
        child->SWT_setDisabled(!value);
    emit valueChanged(value);
}

void BoolPropertyContainer::prp_writeProperty_impl(kWriteStream& dst) const
{
    // The switch goes ahead of the children; the reader must take them in the same order.
    dst << mValue;
    StaticComplexAnimator::prp_writeProperty_impl(dst);
}

void BoolPropertyContainer::prp_readProperty_impl(kReadStream& src)
{
    bool value;
    src >> value;
    setValue(value);
    StaticComplexAnimator::prp_readProperty_impl(src);
}

QDomElement BoolPropertyContainer::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    auto ele = StaticComplexAnimator::prp_writePropertyXKL_impl(exp);
    ele.setAttribute("checked", mValue ? "true" : "false");
    return ele;
}

void BoolPropertyContainer::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    StaticComplexAnimator::prp_readPropertyXKL_impl(ele, imp);
    setValue(ele.attribute("checked") == "true");
}
