/*
 * Keeps a choice as an index, hands edits to undo and stores the index alone, so reordering the
 * names changes what saved data means.
 */
#include "comboboxproperty.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "XML/xklexporter.h"
#include "XML/xmlexporthelpers.h"

#include <QDomElement>

ComboBoxProperty::ComboBoxProperty(const QString& name, const QStringList& valueNames)
    : Property(name), mValueNames(valueNames)
{
}

QString ComboBoxProperty::getCurrentValueName() const
{
    // A loaded index is stored as it comes, so it may fall outside the names; this test keeps at()
    // in range.
    if (mCurrentValue < 0 || mCurrentValue >= mValueNames.count())
        return "null";
    return mValueNames.at(mCurrentValue);
}

void ComboBoxProperty::setCurrentValue(int value)
{
    if (value == mCurrentValue)
        return;
    // Registered before the change, while mCurrentValue is still the old value.
    // QStringList::value() gives an empty name for an index outside the list.
    prp_addValueUndoRedo("Set " + mValueNames.value(value), mCurrentValue, value,
                         [this](int v) { setCurrentValue(v); });
    mCurrentValue = value;
    emit valueChanged(value);
    prp_afterWholeInfluenceRangeChanged();
}

void ComboBoxProperty::prp_writeProperty_impl(kWriteStream& dst) const
{
    dst << mCurrentValue;
}

void ComboBoxProperty::prp_readProperty_impl(kReadStream& src)
{
    src >> mCurrentValue;
}

QDomElement ComboBoxProperty::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    auto ele = exp.createElement("Combo");
    ele.setAttribute("value", mCurrentValue);
    return ele;
}

void ComboBoxProperty::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter&)
{
    mCurrentValue = XmlExportHelpers::stringToInt(ele.attribute("value"));
}
