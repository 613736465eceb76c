#include "brushfilecheck.h"

#include "exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <mypaint-brush-settings.h>

namespace {

// libmypaint keeps at most this many points per input curve, in fixed arrays
constexpr int kMaxCurvePoints = 64;
// and asserts that every point lies within this distance of 0
constexpr double kPointLimit = 1e8;

// The settings that decide what a stroke costs: how many dabs it makes per pixel moved or per
// second, and how large each dab is and the area its smudge samples. Each is held to a wide
// margin over the most an installed brush reaches (both collections of the system's package,
// in the comments); beyond, two short strokes can take minutes.
struct CostLimit
{
    MyPaintBrushSetting setting;
    double highest;
};

const CostLimit kCostLimits[] = {
    // 6.03; the library paints no dab larger than 1000 pixels (e^6.9)
    {MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, 7},
    // 1.5, the library's own limit for the base value: the radius times e^(3.5 x this) at most
    {MYPAINT_BRUSH_SETTING_RADIUS_BY_RANDOM, 2},
    // 6
    {MYPAINT_BRUSH_SETTING_DABS_PER_BASIC_RADIUS, 20},
    // 62
    {MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS, 100},
    // 80
    {MYPAINT_BRUSH_SETTING_DABS_PER_SECOND, 200},
    // 1.45: the smudge samples the radius times e^this
    {MYPAINT_BRUSH_SETTING_SMUDGE_RADIUS_LOG, 2},
};

// The painter sets the radius's base value itself, so what a brush adds to it through its
// curves is held too. 4.63 is the most an installed brush adds.
constexpr double kMostRadiusCurvesAdd = 6;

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

// the most the curve gives for any input: its highest point (nothing when it has none)
double checkCurve(const QJsonValue& value, const QString& curve)
{
    if (!value.isArray())
        RuntimeThrow(curve + " is not a list of points");
    const QJsonArray points = value.toArray();
    if (points.size() == 1)
        RuntimeThrow(curve + " has one point");
    if (points.size() > kMaxCurvePoints)
        RuntimeThrow(curve + " has " + QString::number(points.size()) + " points (at most " +
                     QString::number(kMaxCurvePoints) + ")");
    double highest = 0;
    double previous = 0;
    for (int i = 0; i < points.size(); i++) {
        double x;
        double y;
        checkPoint(points.at(i), x, y, curve);
        if (i > 0 && x < previous)
            RuntimeThrow(curve + " has points out of order (x " + QString::number(x) + " after " +
                         QString::number(previous) + ")");
        previous = x;
        highest = i ? qMax(highest, y) : y;
    }
    return highest;
}

// the most the setting's curves add to its base value together: while painting the value is
// the base plus what each curve gives for its input
double checkInputs(const QJsonValue& value, const QString& name)
{
    const QJsonObject inputs = objectOf(value, "Setting " + name + "'s \"inputs\"");
    double added = 0;
    for (auto it = inputs.begin(); it != inputs.end(); ++it) {
        if (inputIndex(it.key()) >= 0)
            added += checkCurve(it.value(), "The " + it.key() + " curve of " + name);
    }
    return added;
}

void checkCost(const int id, const QString& name, const double base, const double added)
{
    const auto tooMuch = [&name](const QString& what, const double value, const double limit) {
        RuntimeThrow("Setting " + name + what + QString::number(value) + ", beyond " +
                     QString::number(limit) + ": painting with it would take too long");
    };
    const double highest = base + added;
    for (const CostLimit& limit : kCostLimits) {
        if (limit.setting == id && highest > limit.highest)
            tooMuch(" can reach ", highest, limit.highest);
    }
    if (id == MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC && added > kMostRadiusCurvesAdd)
        tooMuch("'s curves can add ", added, kMostRadiusCurvesAdd);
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
    const double added = inputs.isUndefined() ? 0 : checkInputs(inputs, name);
    checkCost(id, name, baseValue, added);
}

QByteArray checkedBrushFile(const QByteArray& whole)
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
    return document.toJson(QJsonDocument::Compact);
}

} // namespace

QByteArray gCheckedBrushFile(const QString& path, const QByteArray& whole)
{
    QString reason;
    try {
        return checkedBrushFile(whole);
    } catch (...) {
        reason = gInnermostMessage(std::current_exception());
    }
    // not nested: a box shows the innermost message, which must name the file as well
    RuntimeThrow("Brush file '" + path + "' refused: " + reason);
}
