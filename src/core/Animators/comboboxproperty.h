/*
 * Declares a property that picks one entry from a list of names given at construction and reports
 * a new pick through valueChanged.
 */
#ifndef COMBOBOXPROPERTY_H
#define COMBOBOXPROPERTY_H

#include "property.h"

#include <QStringList>

// One choice among named values, stored as its index; not animated.
class ComboBoxProperty : public Property
{
    Q_OBJECT
public:
    ComboBoxProperty(const QString& name, const QStringList& valueNames);

    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;
    void prp_readProperty_impl(kReadStream& src) override;
    void prp_writeProperty_impl(kWriteStream& dst) const override;

    int getCurrentValue() const { return mCurrentValue; }
    const QStringList& getValueNames() const { return mValueNames; }
    QString getCurrentValueName() const;
    void setCurrentValue(int value);
signals:
    // Sent after mCurrentValue has changed, so a listener can read the new index back; loading
    // sends nothing.
    void valueChanged(int);

private:
    // An index into mValueNames; 0 until a value is set or loaded.
    int mCurrentValue = 0;
    QStringList mValueNames;
};

#endif // COMBOBOXPROPERTY_H
