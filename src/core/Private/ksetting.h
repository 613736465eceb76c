#ifndef KSETTING_H
#define KSETTING_H

#include <QColor>
#include <QString>

#include <limits>

class QTextStream;

// One line of the settings file: a key and the kSettings member it controls.
// Settings are owned through std::shared_ptr made from the concrete class, so
// the base needs no virtual destructor.
class kSetting
{
public:
    kSetting(const QString& key) : mKey(key) {}

    const QString& key() const { return mKey; }

    // Stores the parsed value; text that does not parse leaves the member as it was.
    virtual bool setValueString(const QString& valueString) = 0;
    virtual void writeValue(QTextStream& stream) const = 0;
    virtual void loadDefault() = 0;

protected:
    ~kSetting() = default;

private:
    const QString mKey;
};

template <typename T> class kSettingBase : public kSetting
{
public:
    kSettingBase(const QString& key, T& value, const T& defaultValue)
        : kSetting(key), mValue(value), mDefault(defaultValue)
    {
    }

    void loadDefault() override { mValue = mDefault; }

protected:
    T& mValue;
    const T mDefault;
};

class kIntSetting : public kSettingBase<int>
{
public:
    // Values read outside [min, max] are clamped into it.
    kIntSetting(const QString& key, int& value, int defaultValue,
                int min = std::numeric_limits<int>::min(),
                int max = std::numeric_limits<int>::max())
        : kSettingBase<int>(key, value, defaultValue), mMin(min), mMax(max)
    {
    }

    bool setValueString(const QString& valueString) override;
    void writeValue(QTextStream& stream) const override;

private:
    const int mMin;
    const int mMax;
};

class kQrealSetting : public kSettingBase<double>
{
public:
    // Finite values read outside [min, max] are clamped into it; nan and the
    // infinities do not parse.
    kQrealSetting(const QString& key, double& value, double defaultValue, double min, double max)
        : kSettingBase<double>(key, value, defaultValue), mMin(min), mMax(max)
    {
    }

    bool setValueString(const QString& valueString) override;
    void writeValue(QTextStream& stream) const override;

private:
    const double mMin;
    const double mMax;
};

class kBoolSetting : public kSettingBase<bool>
{
public:
    using kSettingBase<bool>::kSettingBase;

    bool setValueString(const QString& valueString) override;
    void writeValue(QTextStream& stream) const override;
};

class kStringSetting : public kSettingBase<QString>
{
public:
    using kSettingBase<QString>::kSettingBase;

    bool setValueString(const QString& valueString) override;
    void writeValue(QTextStream& stream) const override;
};

class kColorSetting : public kSettingBase<QColor>
{
public:
    using kSettingBase<QColor>::kSettingBase;

    bool setValueString(const QString& valueString) override;
    void writeValue(QTextStream& stream) const override;
};

#endif // KSETTING_H
