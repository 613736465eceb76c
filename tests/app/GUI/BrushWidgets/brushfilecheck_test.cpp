#include "GUI/BrushWidgets/brushfilecheck.h"
#include "support/kelotest.h"

#include <gtest/gtest.h>

namespace {

// a brush of one setting whose pressure input has the points given
QByteArray withCurve(const QByteArray& points)
{
    return R"({"version": 3, "settings": {"radius_logarithmic": {"base_value": 2.0, "inputs": )"
           R"({"pressure": )" +
           points + "}}}}";
}

QByteArray withBase(const char* setting, const char* value)
{
    return QByteArray(R"({"version": 3, "settings": {")") + setting + R"(": {"base_value": )" +
           value + R"(, "inputs": {}}}})";
}

QByteArray points(const int count)
{
    QByteArray list = "[";
    for (int i = 0; i < count; i++)
        list += (i ? ", [" : "[") + QByteArray::number(i) + ", 0]";
    return list + "]";
}

TEST(BrushFileCheck, RefusesWhatLibmypaintCannotTakeNamingWhy)
{
    const struct
    {
        QByteArray file;
        const char* failure; // empty when the brush passes
    } cases[] = {
        {withCurve("[[0, 0], [0.5, 1], [1, 0]]"), ""},
        // equal x is what the library takes
        {withCurve("[[0, 0], [0, 1]]"), ""},
        {withCurve("[]"), ""},
        {withCurve("[[0.5, 0], [0.2, 1]]"), "has points out of order (x 0.2 after 0.5)"},
        {withCurve("[[0.5, 0]]"), "The pressure curve of radius_logarithmic has one point"},
        {withCurve(points(64)), ""},
        {withCurve(points(65)), "has 65 points (at most 64)"},
        {withCurve("[[0, 0], [1]]"), "has a point that is not two numbers"},
        {withCurve("[[0, 0], [1e9, 1]]"), "has a point beyond"},
        {withCurve("5"), "is not a list of points"},
        // inputs and settings the library does not know are its own to skip
        {R"({"settings": {"radius_logarithmic": {"base_value": 2, "inputs": {"wind": [[1, 0]]}}}})",
         ""},
        {withBase("no_such_setting", "1000"), ""},
        {withBase("smudge_radius_log", "1.6"), ""},
        {withBase("smudge_radius_log", "5.0"),
         "Setting smudge_radius_log is 5, outside -1.6 to 1.6"},
        {withBase("smudge_radius_log", "-1.7"), "is -1.7, outside"},
        {withBase("smudge_radius_log", "\"big\""), "has a base value that is no number"},
        {"{ not a brush", "Not a brush file"},
        {"{}", "Not a brush file: no settings"},
    };
    for (const auto& c : cases) {
        const std::string chain =
            kelotest::failureChainOf([&]() { gCheckBrushFile("/b/x.myb", c.file); });
        if (!*c.failure) {
            EXPECT_EQ(chain, "") << c.file.toStdString();
            continue;
        }
        EXPECT_NE(chain.find("Brush file '/b/x.myb' refused"), std::string::npos) << chain;
        EXPECT_NE(chain.find(c.failure), std::string::npos) << c.file.toStdString() << chain;
    }
}

} // namespace
