#include "brushfilecheck.h"

#include "Paint/brushcost.h"
#include "exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <mypaint-brush.h>

#include <memory>

namespace {

// libmypaint keeps at most this many points per input curve, in fixed arrays
constexpr int kMaxCurvePoints = 64;
// and asserts that every point lies within this distance of 0
constexpr double kPointLimit = 1e8;

// The index of the library's entry of that name among count, -1 for none: compared by name, so
// that a name it does not know is never held in its enumerations.
template <typename NameAt>
int indexNamed(const QString& name, const int count, const NameAt& nameAt)
{
    const QByteArray utf8 = name.toUtf8();
    for (int i = 0; i < count; i++) {
        if (utf8 == nameAt(i))
            return i;
    }
    return -1;
}

int settingIndex(const QString& name)
{
    return indexNamed(name, MYPAINT_BRUSH_SETTINGS_COUNT, [](const int i) {
        return mypaint_brush_setting_info(MyPaintBrushSetting(i))->cname;
    });
}

int inputIndex(const QString& name)
{
    return indexNamed(name, MYPAINT_BRUSH_INPUTS_COUNT, [](const int i) {
        return mypaint_brush_input_info(MyPaintBrushInput(i))->cname;
    });
}

QJsonObject objectOf(const QJsonValue& value, const QString& what)
{
    if (!value.isObject())
        RuntimeThrow(what + " is not an object");
    return value.toObject();
}

void checkPoint(const QJsonValue& value, double& x, double& y, const QString& curve)
{
    const QJsonArray point = value.toArray();
    if (point.size() != 2 || !point.at(0).isDouble() || !point.at(1).isDouble())
        RuntimeThrow(curve + " has a point that is not two numbers");
    x = point.at(0).toDouble();
    y = point.at(1).toDouble();
    if (qAbs(x) >= kPointLimit || qAbs(y) >= kPointLimit)
        RuntimeThrow(curve + " has a point beyond " + QString::number(kPointLimit));
}

void checkCurve(const QJsonValue& value, const QString& curve)
{
    if (!value.isArray())
        RuntimeThrow(curve + " is not a list of points");
    const QJsonArray points = value.toArray();
    if (points.size() == 1)
        RuntimeThrow(curve + " has one point");
    if (points.size() > kMaxCurvePoints)
        RuntimeThrow(curve + " has " + QString::number(points.size()) + " points (at most " +
                     QString::number(kMaxCurvePoints) + ")");
    double previous = 0;
    for (int i = 0; i < points.size(); i++) {
        double x;
        double y;
        checkPoint(points.at(i), x, y, curve);
        if (i > 0 && x < previous)
            RuntimeThrow(curve + " has points out of order (x " + QString::number(x) + " after " +
                         QString::number(previous) + ")");
        previous = x;
    }
}

void checkInputs(const QJsonValue& value, const QString& name)
{
    const QJsonObject inputs = objectOf(value, "Setting " + name + "'s \"inputs\"");
    for (auto it = inputs.begin(); it != inputs.end(); ++it) {
        if (inputIndex(it.key()) >= 0)
            checkCurve(it.value(), "The " + it.key() + " curve of " + name);
    }
}

void checkSetting(const QString& name, const QJsonValue& value)
{
    const int id = settingIndex(name);
    if (id < 0)
        return;
    const QJsonObject setting = objectOf(value, "Setting " + name);
    const QJsonValue base = setting.value("base_value");
    const MyPaintBrushSettingInfo* const info = mypaint_brush_setting_info(MyPaintBrushSetting(id));
    if (!base.isUndefined() && !base.isDouble())
        RuntimeThrow("Setting " + name + " has a base value that is no number");
    const double baseValue = base.toDouble(info->def);
    if (baseValue < info->min || baseValue > info->max)
        RuntimeThrow("Setting " + name + " is " + QString::number(baseValue) + ", outside " +
                     QString::number(double(info->min)) + " to " +
                     QString::number(double(info->max)));
    const QJsonValue inputs = setting.value("inputs");
    // the library reads no curve of a setting without inputs
    if (!inputs.isUndefined())
        checkInputs(inputs, name);
}

// What a stroke costs is read from the brush the library makes of the checked text, settings
// and curves as it reads them. A text it does not take is left to the caller, which skips it:
// false.
bool checkCost(const QByteArray& checked)
{
    const std::unique_ptr<MyPaintBrush, decltype(&mypaint_brush_unref)> brush(mypaint_brush_new(),
                                                                              &mypaint_brush_unref);
    if (!mypaint_brush_from_string(brush.get(), checked.constData()))
        return false;
    const QString tooMuch = BrushCost::sTooMuch(brush.get());
    if (!tooMuch.isEmpty())
        RuntimeThrow(tooMuch + ": painting with it would take too long");
    return true;
}

QByteArray checkedBrushFile(const QByteArray& whole, bool& readable)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(whole, &error);
    if (document.isNull())
        RuntimeThrow("Not a brush file: " + error.errorString() + " at byte " +
                     QString::number(error.offset));
    const QJsonValue settings = document.object().value("settings");
    if (!settings.isObject())
        RuntimeThrow("Not a brush file: no settings");
    const QJsonObject all = settings.toObject();
    for (auto it = all.begin(); it != all.end(); ++it)
        checkSetting(it.key(), it.value());
    const QByteArray checked = document.toJson(QJsonDocument::Compact);
    readable = checkCost(checked);
    return checked;
}

} // namespace

QByteArray gCheckedBrushFile(const QString& path, const QByteArray& whole, bool* const readable)
{
    QString reason;
    try {
        bool read = false;
        QByteArray checked = checkedBrushFile(whole, read);
        if (readable)
            *readable = read;
        return checked;
    } catch (...) {
        reason = gInnermostMessage(std::current_exception());
    }
    // not nested: a box shows the innermost message, which must name the file as well
    RuntimeThrow("Brush file '" + path + "' refused: " + reason);
}
