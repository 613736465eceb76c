/*
 * Converts settings between their members and the text of the settings file. Each object holds a
 * reference to the member it controls, so a successful parse changes the owner's field at once.
 * The writers and parsers of a type share one text form and must be changed together.
 */
#include "ksetting.h"

#include <QRegularExpression>
#include <QTextStream>

#include <cmath>

bool kIntSetting::setValueString(const QString& valueString)
{
    bool ok = false;
    const int value = valueString.toInt(&ok, 10);
    // A number out of range still counts as parsed: 9 in a 0 to 4 setting stores 4 and returns
    // true. Digits too long for an int fail instead.
    if (ok)
        mValue = qBound(mMin, value, mMax);
    return ok;
}

void kIntSetting::writeValue(QTextStream& stream) const
{
    stream << mValue;
}

bool kQrealSetting::setValueString(const QString& valueString)
{
    bool ok = false;
    const double value = valueString.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    mValue = qBound(mMin, value, mMax);
    return true;
}

void kQrealSetting::writeValue(QTextStream& stream) const
{
    stream << mValue;
}

bool kBoolSetting::setValueString(const QString& valueString)
{
    // The match is exact and case-sensitive: "Enabled" or "1" is refused.
    if (valueString == QLatin1String("enabled")) {
        mValue = true;
    } else if (valueString == QLatin1String("disabled")) {
        mValue = false;
    } else {
        return false;
    }
    return true;
}

void kBoolSetting::writeValue(QTextStream& stream) const
{
    stream << (mValue ? "enabled" : "disabled");
}

bool kStringSetting::setValueString(const QString& valueString)
{
    mValue = valueString;
    return true;
}

void kStringSetting::writeValue(QTextStream& stream) const
{
    stream << mValue;
}

// A component past the 8-bit range would make the colour invalid; keep it
// at the nearest end instead (digits too long for an int count as large).
static int colorComponent(const QString& digits)
{
    bool ok = false;
    const int value = digits.toInt(&ok, 10);
    return ok ? qBound(0, value, 255) : 255;
}

bool kColorSetting::setValueString(const QString& valueString)
{
    // The pattern has to cover the whole text, and it takes digits only: "-5" is refused, while
    // 300 matches and becomes 255.
    static const QRegularExpression sRegex(
        QRegularExpression::anchoredPattern(
            "rgba\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = sRegex.match(valueString);
    if (!match.hasMatch())
        return false;
    mValue.setRgb(colorComponent(match.captured(1)), colorComponent(match.captured(2)),
                  colorComponent(match.captured(3)), colorComponent(match.captured(4)));
    return true;
}

void kColorSetting::writeValue(QTextStream& stream) const
{
    stream << QString("rgba(%1, %2, %3, %4)")
                  .arg(mValue.red())
                  .arg(mValue.green())
                  .arg(mValue.blue())
                  .arg(mValue.alpha());
}
