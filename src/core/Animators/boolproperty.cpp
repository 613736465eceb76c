/*
 * Holds one on/off value and saves it to a binary stream and to XML. Edits go through setValue,
 * which records undo; both readers go straight to assignValue, so a value read in is announced but
 * adds no undo step of its own.
 */
#include "boolproperty.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "XML/xklexporter.h"

#include <QDomElement>

BoolProperty::BoolProperty(const QString& name) : Property(name) {}

void BoolProperty::setValue(bool value)
{
    if (value == mValue)
        return;
    prp_addValueUndoRedo(value ? "Enable Property" : "Disable Property", mValue, value,
                         [this](bool v) { setValue(v); });
    assignValue(value);
}

void BoolProperty::assignValue(const bool value)
{
    if (value == mValue)
        return;
    mValue = value;
    prp_afterWholeInfluenceRangeChanged();
    emit valueChanged(value);
}

void BoolProperty::prp_writeProperty_impl(kWriteStream& dst) const
{
    dst << mValue;
}

void BoolProperty::prp_readProperty_impl(kReadStream& src)
{
    bool value;
    src >> value;
    assignValue(value);
}

QDomElement BoolProperty::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    auto ele = exp.createElement("Combo");
    ele.setAttribute("value", mValue ? "true" : "false");
    return ele;
}

void BoolProperty::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter&)
{
    // A missing attribute, or any text other than "true", reads as off.
    assignValue(ele.attribute("value") == "true");
}
