#include "brushfilecheck.h"

#include "Paint/brushcost.h"
#include "exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <json.h>
#include <mypaint-brush.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

// libmypaint keeps at most this many points per input curve, in fixed arrays
constexpr int kMaxCurvePoints = 64;
// and asserts that every point lies within this distance of 0
constexpr double kPointLimit = 1e8;
// Its JSON reader gives up on a document nested deeper, the outermost object counted
constexpr int kMaxDepth = 31;
// the only brush files it reads
constexpr int kVersion = 3;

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

// The key as a message shows it: a NUL would end the text there
QString shown(QString key)
{
    return key.replace(QChar(0), "\\u0000");
}

// A JSON string from just past its opening quote, decoded as a JSON reader decodes it; pos ends
// past the closing quote. What is malformed is left for the parser to refuse.
QString jsonString(const QByteArray& text, int& pos)
{
    QString decoded;
    QByteArray run; // bytes taken as they stand, decoded together as UTF-8
    const auto flush = [&]() {
        decoded += QString::fromUtf8(run);
        run.clear();
    };
    while (pos < text.size()) {
        const char c = text.at(pos++);
        if (c == '"')
            break;
        if (c != '\\') {
            run += c;
            continue;
        }
        if (pos >= text.size())
            break;
        flush();
        switch (const char escaped = text.at(pos++)) {
        case 'b':
            decoded += QChar('\b');
            break;
        case 'f':
            decoded += QChar('\f');
            break;
        case 'n':
            decoded += QChar('\n');
            break;
        case 'r':
            decoded += QChar('\r');
            break;
        case 't':
            decoded += QChar('\t');
            break;
        case 'u': {
            bool ok = false;
            const ushort unit = text.mid(pos, 4).toUShort(&ok, 16);
            pos += 4;
            if (ok)
                decoded += QChar(unit);
            break;
        }
        default:
            decoded += QLatin1Char(escaped);
        }
    }
    flush();
    return decoded;
}

// true for a key the object holds already
bool checkKey(const QString& key, QSet<QString>& keys)
{
    const int nul = key.indexOf(QChar(0));
    if (nul >= 0)
        RuntimeThrow("Key \"" + shown(key) +
                     "\" holds a NUL character: libmypaint would read it as \"" + key.left(nul) +
                     "\"");
    if (keys.contains(key))
        return true;
    keys.insert(key);
    return false;
}

// libmypaint's JSON reader must read the names that were checked: it ends every key at a NUL
// (of "opaque\u0000x" it makes "opaque", unchecked, which may even take the checked one's
// place), and reads no document nested deeper than its limit. Read from the text, before a
// parser makes choices of its own; true when an object holds a key twice.
bool checkKeysReadAlike(const QByteArray& text)
{
    struct Level
    {
        bool object;
        bool keyNext;
        QSet<QString> keys;
    };
    std::vector<Level> levels;
    bool twice = false;
    for (int pos = 0; pos < text.size();) {
        const char c = text.at(pos++);
        if (c == '"') {
            const QString string = jsonString(text, pos);
            if (levels.empty() || !levels.back().keyNext)
                continue;
            levels.back().keyNext = false;
            twice |= checkKey(string, levels.back().keys);
        } else if (c == '{' || c == '[') {
            if (int(levels.size()) >= kMaxDepth)
                RuntimeThrow("Nested deeper than " + QString::number(kMaxDepth) +
                             " levels, which libmypaint does not read");
            levels.push_back({c == '{', c == '{', {}});
        } else if (c == '}' || c == ']') {
            if (levels.empty())
                break;
            levels.pop_back();
        } else if (c == ',' && !levels.empty()) {
            levels.back().keyNext = levels.back().object;
        }
    }
    return twice;
}

// Of a key given twice the library takes the last copy, and the check takes the one the
// library's own JSON reader keeps (Qt's would keep another, and leak it).
QByteArray readByTheLibrarysReader(const QByteArray& whole)
{
    const std::unique_ptr<json_object, decltype(&json_object_put)> read(
        json_tokener_parse(whole.constData()), &json_object_put);
    if (!read)
        RuntimeThrow("Not a brush file: libmypaint's JSON reader does not read it");
    return json_object_to_json_string_ext(read.get(), JSON_C_TO_STRING_PLAIN);
}

void checkVersion(const QJsonObject& brush)
{
    const QJsonValue version = brush.value("version");
    if (version.isUndefined())
        RuntimeThrow("Not a brush file: no version");
    // the library reads the whole part of a number, and the number a text begins with, which it
    // is left to tell
    if (version.isDouble() && std::trunc(version.toDouble()) != kVersion)
        RuntimeThrow("Not a brush file of version " + QString::number(kVersion) + ": version " +
                     QString::number(version.toDouble()));
    if (!version.isDouble() && !version.isString())
        RuntimeThrow("Not a brush file: its version is no number");
}

// What the library skips of a brush, each with the reason, reading the rest (as it reads a
// newer library's brush): the text it is handed holds none of it, so that it reads the same and
// tells nothing itself.
using Skipped = QStringList;

QJsonObject knownInputs(const QJsonValue& value, const QString& name, Skipped& skipped)
{
    QJsonObject inputs = objectOf(value, "Setting " + name + "'s \"inputs\"");
    for (auto it = inputs.begin(); it != inputs.end();) {
        if (inputIndex(it.key()) < 0) {
            skipped << "input " + it.key() + " of setting " + name + ", which it does not know";
            it = inputs.erase(it);
            continue;
        }
        checkCurve(it.value(), "The " + it.key() + " curve of " + name);
        ++it;
    }
    return inputs;
}

// The setting as the library reads it, none when it skips it.
std::optional<QJsonObject> readSetting(const QString& name, const QJsonValue& value,
                                       Skipped& skipped)
{
    const int id = settingIndex(name);
    if (id < 0) {
        skipped << "setting " + name + ", which it does not know";
        return std::nullopt;
    }
    QJsonObject setting = objectOf(value, "Setting " + name);
    const QJsonValue base = setting.value("base_value");
    if (base.isUndefined()) {
        skipped << "setting " + name + ", which has no base value";
        return std::nullopt;
    }
    if (!base.isDouble())
        RuntimeThrow("Setting " + name + " has a base value that is no number");
    const MyPaintBrushSettingInfo* const info = mypaint_brush_setting_info(MyPaintBrushSetting(id));
    const double baseValue = base.toDouble();
    if (baseValue < info->min || baseValue > info->max)
        RuntimeThrow("Setting " + name + " is " + QString::number(baseValue) + ", outside " +
                     QString::number(double(info->min)) + " to " +
                     QString::number(double(info->max)));
    // without inputs the library takes the base value alone
    const QJsonValue inputs = setting.value("inputs");
    setting.insert("inputs",
                   inputs.isUndefined() ? QJsonObject() : knownInputs(inputs, name, skipped));
    return setting;
}

QJsonObject readSettings(const QJsonObject& all, Skipped& skipped)
{
    QJsonObject read;
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (const auto setting = readSetting(it.key(), it.value(), skipped))
            read.insert(it.key(), *setting);
    }
    // the library takes no brush of which it read no setting
    if (read.isEmpty())
        RuntimeThrow("Not a brush file: libmypaint reads none of its settings" +
                     (skipped.isEmpty() ? QString() : " (" + skipped.join("; ") + ")"));
    return read;
}

// What a stroke costs is read from the brush the library makes of the checked text, settings
// and curves as it reads them.
void checkCost(const QByteArray& checked)
{
    const std::unique_ptr<MyPaintBrush, decltype(&mypaint_brush_unref)> brush(mypaint_brush_new(),
                                                                              &mypaint_brush_unref);
    // what the checks before let through it reads; this one is for what they miss
    if (!mypaint_brush_from_string(brush.get(), checked.constData()))
        RuntimeThrow("libmypaint does not read it as a brush");
    const QString tooMuch = BrushCost::sTooMuch(brush.get());
    if (!tooMuch.isEmpty())
        RuntimeThrow(tooMuch + ": painting with it would take too long");
}

QByteArray checkedBrushFile(const QByteArray& whole, Skipped& skipped)
{
    const QByteArray text = checkKeysReadAlike(whole) ? readByTheLibrarysReader(whole) : whole;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (document.isNull())
        RuntimeThrow("Not a brush file: " + error.errorString() + " at byte " +
                     QString::number(error.offset));
    QJsonObject brush = document.object();
    const QJsonValue settings = brush.value("settings");
    if (!settings.isObject())
        RuntimeThrow("Not a brush file: no settings");
    checkVersion(brush);
    brush.insert("settings", readSettings(settings.toObject(), skipped));
    const QByteArray checked = QJsonDocument(brush).toJson(QJsonDocument::Compact);
    checkCost(checked);
    return checked;
}

} // namespace

QByteArray gCheckedBrushFile(const QString& path, const QByteArray& whole)
{
    QString reason;
    try {
        Skipped skipped;
        QByteArray checked = checkedBrushFile(whole, skipped);
        // a brush of a newer library, as likely as not: nothing the user must answer
        if (!skipped.isEmpty())
            qDebug().noquote() << "Brush file '" + path + "': libmypaint skips its " +
                                      skipped.join("; ");
        return checked;
    } catch (...) {
        reason = gInnermostMessage(std::current_exception());
    }
    // not nested: a box shows the innermost message, which must name the file as well
    RuntimeThrow("Brush file '" + path + "' refused: " + reason);
}
