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

void checkPoint(const QJsonValue& value, double& x, const QString& curve)
{
    const QJsonArray point = value.toArray();
    if (point.size() != 2 || !point.at(0).isDouble() || !point.at(1).isDouble())
        RuntimeThrow(curve + " has a point that is not two numbers");
    const double y = point.at(1).toDouble();
    x = point.at(0).toDouble();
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
        checkPoint(points.at(i), x, curve);
        if (i > 0 && x < previous)
            RuntimeThrow(curve + " has points out of order (x " + QString::number(x) + " after " +
                         QString::number(previous) + ")");
        previous = x;
    }
}

void checkSetting(const QString& name, const QJsonValue& value)
{
    const MyPaintBrushSetting id = mypaint_brush_setting_from_cname(name.toUtf8().constData());
    if (id < 0 || id >= MYPAINT_BRUSH_SETTINGS_COUNT)
        return;
    const QJsonObject setting = value.toObject();
    const QJsonValue base = setting.value("base_value");
    const MyPaintBrushSettingInfo* const info = mypaint_brush_setting_info(id);
    if (!base.isUndefined() && !base.isDouble())
        RuntimeThrow("Setting " + name + " has a base value that is no number");
    const double baseValue = base.toDouble(info->def);
    if (baseValue < info->min || baseValue > info->max)
        RuntimeThrow("Setting " + name + " is " + QString::number(baseValue) + ", outside " +
                     QString::number(double(info->min)) + " to " +
                     QString::number(double(info->max)));
    const QJsonObject inputs = setting.value("inputs").toObject();
    for (auto it = inputs.begin(); it != inputs.end(); ++it) {
        const MyPaintBrushInput input =
            mypaint_brush_input_from_cname(it.key().toUtf8().constData());
        if (input < 0 || input >= MYPAINT_BRUSH_INPUTS_COUNT)
            continue;
        checkCurve(it.value(), "The " + it.key() + " curve of " + name);
    }
}

void checkBrushFile(const QByteArray& whole)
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
}

} // namespace

void gCheckBrushFile(const QString& path, const QByteArray& whole)
{
    QString reason;
    try {
        checkBrushFile(whole);
        return;
    } catch (...) {
        reason = gInnermostMessage(std::current_exception());
    }
    // not nested: a box shows the innermost message, which must name the file as well
    RuntimeThrow("Brush file '" + path + "' refused: " + reason);
}
