#include "GUI/BrushWidgets/brushfilecheck.h"
#include "support/brushes.h"
#include "support/kelotest.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <mypaint-brush.h>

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

// a setting of that base value whose pressure curve rises to top
QByteArray rising(const char* setting, const char* base, const char* top)
{
    return QByteArray(R"({"version": 3, "settings": {")") + setting + R"(": {"base_value": )" +
           base + R"(, "inputs": {"pressure": [[0, 0], [1, )" + top + "]]}}}}";
}

QByteArray points(const int count)
{
    QByteArray list = "[";
    for (int i = 0; i < count; i++)
        list += (i ? ", [" : "[") + QByteArray::number(i) + ", 0]";
    return list + "]";
}

struct CheckCase
{
    QByteArray file;
    const char* failure; // empty when the brush passes
};

void expectChecked(const CheckCase& c)
{
    const std::string chain = kelotest::failureChainOf([&]() {
        const QByteArray checked = gCheckedBrushFile("/b/x.myb", c.file);
        // what passes is what the library reads, as a brush
        MyPaintBrush* const brush = mypaint_brush_new();
        EXPECT_TRUE(mypaint_brush_from_string(brush, checked.constData())) << c.file.toStdString();
        mypaint_brush_unref(brush);
    });
    if (!*c.failure) {
        EXPECT_EQ(chain, "") << c.file.toStdString();
        return;
    }
    EXPECT_NE(chain.find("Brush file '/b/x.myb' refused"), std::string::npos) << chain;
    EXPECT_NE(chain.find(c.failure), std::string::npos) << c.file.toStdString() << "\n" << chain;
}

// each checked, and a refused one refused as too slow to paint with
template <size_t N> void expectCostChecked(const CheckCase (&cases)[N])
{
    for (const auto& c : cases) {
        expectChecked(c);
        if (*c.failure) {
            const std::string chain =
                kelotest::failureChainOf([&]() { (void)gCheckedBrushFile("/b/x.myb", c.file); });
            EXPECT_NE(chain.find(": painting with it would take too long"), std::string::npos)
                << chain;
        }
    }
}

TEST(BrushFileCheck, RefusesWhatLibmypaintCannotTakeNamingWhy)
{
    const CheckCase cases[] = {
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
        // the library walks these as objects, whatever they are
        {R"({"version": 3, "settings": {"radius_logarithmic": {"base_value": 2, "inputs": 5}}})",
         R"(Setting radius_logarithmic's "inputs" is not an object)"},
        {R"({"version": 3, "settings": {"radius_logarithmic": {"base_value": 2, "inputs": []}}})",
         R"(Setting radius_logarithmic's "inputs" is not an object)"},
        {R"({"version": 3, "settings": {"opaque": [1, 2]}})", "Setting opaque is not an object"},
        {R"({"version": 3, "settings": {"opaque": {"inputs": {}}}})",
         "libmypaint reads none of its settings (setting opaque, which has no base value)"},
        {withBase("smudge_radius_log", "1.6"), ""},
        {withBase("smudge_radius_log", "5.0"),
         "Setting smudge_radius_log is 5, outside -1.6 to 1.6"},
        {withBase("smudge_radius_log", "-1.7"), "is -1.7, outside"},
        {withBase("smudge_radius_log", "\"big\""), "has a base value that is no number"},
        {"{ not a brush", "Not a brush file"},
        {"{}", "Not a brush file: no settings"},
        {"[]", "Not a brush file: no settings"},
    };
    for (const auto& c : cases)
        expectChecked(c);
}

// the one setting of a checked brush file, as a document
QJsonObject settingOf(const QByteArray& checked, const char* name)
{
    return QJsonDocument::fromJson(checked)
        .object()
        .value("settings")
        .toObject()
        .value(name)
        .toObject();
}

// Of a newer library's brush, the library skips the settings and inputs it does not know, with
// a word on the terminal, and reads the rest: it is handed the rest alone, and reads it as a
// brush (as every case that passes here). What it would leave out, reading no setting of it, is
// refused with the reason.
TEST(BrushFileCheck, HandsTheLibraryWhatItReadsOfABrushAndRefusesWhatItWouldLeaveOut)
{
    const QByteArray opaque = R"("opaque": {"base_value": 1, "inputs": {}})";
    const auto brush = [](const QByteArray& version, const QByteArray& settings) {
        return R"({"version": )" + version + R"(, "settings": {)" + settings + "}}";
    };
    const CheckCase cases[] = {
        {withBase("no_such_setting", "1000"),
         "Not a brush file: libmypaint reads none of its settings (setting no_such_setting, "
         "which it does not know)"},
        {brush("3", R"("no_such_setting": 5)"),
         "(setting no_such_setting, which it does not know)"},
        {brush("3", opaque + R"(, "no_such_setting": 5)"), ""},
        {withCurve(R"([[0, 0], [1, 1]], "wind": [[0, 0], [1, 1]])"), ""},
        {brush("3", R"("opaque": {"base_value": 1, "inputs": {"wind": [[0, 0], [1, 1]]}})"), ""},
        {brush("3", opaque + R"(, "radius_logarithmic": {"inputs": {}})"), ""},
        // without inputs the library takes the base value alone
        {brush("3", R"("opaque": {"base_value": 1})"), ""},
        {brush("3", ""), "Not a brush file: libmypaint reads none of its settings"},
        {R"({"settings": {)" + opaque + "}}", "Not a brush file: no version"},
        {brush("2", opaque), "Not a brush file of version 3: version 2"},
        // the library reads the version's whole part, or the number a text begins with
        {brush("3.5", opaque), ""},
        {brush(R"("3")", opaque), ""},
        {brush(R"("2")", opaque), "libmypaint does not read it as a brush"},
        {brush("true", opaque), "Not a brush file: its version is no number"},
    };
    for (const auto& c : cases)
        expectChecked(c);
    const QByteArray checked =
        gCheckedBrushFile("/b/x.myb", brush("3", R"("opaque": {"base_value": 1, "inputs": )"
                                                 R"({"wind": [[0, 0], [1, 1]], "pressure": []}},)"
                                                 R"("radius_logarithmic": {"inputs": {}},)"
                                                 R"("no_such_setting": 5)"));
    const QJsonObject settings =
        QJsonDocument::fromJson(checked).object().value("settings").toObject();
    EXPECT_EQ(settings.keys(), QStringList{"opaque"});
    EXPECT_EQ(settingOf(checked, "opaque").value("inputs").toObject().keys(),
              QStringList{"pressure"});
}

// a brush whose opaque setting is held once as it stands, once under a name that ends at a NUL
QByteArray opaqueAndBehindNul(const char* nulKey)
{
    return QByteArray(R"({"version": 3, "settings": {"opaque": {"base_value": 1, "inputs": )") +
           R"({"pressure": [[0, 0], [1, 1]]}}}, )" + nulKey + "}";
}

// Its reader ends a key at a NUL: a name the check does not know, or does not read at all, can
// be a known one to the library, even one the check read, and take its place.
TEST(BrushFileCheck, RefusesKeysTheLibraryWouldReadAsOtherNames)
{
    const CheckCase cases[] = {
        {R"({"version": 3, "settings": {"opaque\u0000x": {"base_value": 1, "inputs": )"
         R"({"pressure": [[0.5, 1]]}}}})",
         R"(Key "opaque\u0000x" holds a NUL character: libmypaint would read it as "opaque")"},
        {withCurve(R"([[0, 0], [1, 1]], "pressure\u0000": [[0.5, 1], [0.2, 0]])"),
         R"(Key "pressure\u0000" holds a NUL character: libmypaint would read it as "pressure")"},
        {opaqueAndBehindNul(R"("settings\u0000": {"opaque": {"base_value": 1, "inputs": )"
                            R"({"pressure": [[0, 1]]}}})"),
         R"(Key "settings\u0000" holds a NUL)"},
        {opaqueAndBehindNul(R"("version\u0000": 2)"), R"(Key "version\u0000" holds a NUL)"},
        {R"({"version": 3, "settings": {"opaque": {"base_value": 1, "inputs\u0000": )"
         R"({"pressure": [[0, 1]]}, "inputs": {}}}})",
         R"(Key "inputs\u0000" holds a NUL)"},
        {R"({"version": 3, "settings": {"opaque": {"base_value\u0000": 1e6, "base_value": 1, )"
         R"("inputs": {}}}})",
         R"(Key "base_value\u0000" holds a NUL)"},
        // wherever it lies, in what the library does not read too
        {opaqueAndBehindNul(R"("comment": [{"\u0000": 1}])"), R"(Key "\u0000" holds a NUL)"},
        // anywhere in the value, the name stays whole
        {opaqueAndBehindNul(R"("comment": "a\u0000b")"), ""},
        // other escapes both readers read alike
        {R"({"version": 3, "settings": {"\u006fpaque": {"base_value": 1, "inputs": {}}}})", ""},
        {R"({"version": 3, "settings": {"\ud800opaque": {"base_value": 1, "inputs": {}}}})",
         "libmypaint reads none of its settings"},
    };
    for (const auto& c : cases)
        expectChecked(c);
}

// nested to that depth, the outermost object counted
QByteArray nested(const int depth)
{
    return QByteArray(R"({"version": 3, "comment": )") + QByteArray(depth - 1, '[') + "1" +
           QByteArray(depth - 1, ']') +
           R"(, "settings": {"opaque": {"base_value": 1, "inputs": {}}}})";
}

TEST(BrushFileCheck, RefusesNestingTheLibraryDoesNotRead)
{
    const CheckCase cases[] = {
        {nested(31), ""},
        {nested(32), "Nested deeper than 31 levels, which libmypaint does not read"},
        {nested(500), "Nested deeper than 31 levels"},
    };
    for (const auto& c : cases)
        expectChecked(c);
}

TEST(BrushFileCheck, RefusesSettingsThatWouldStallPaintingNamingTheValue)
{
    const CheckCase cases[] = {
        // up to each limit, whether the base value or its curves take the setting there
        {withBase("dabs_per_actual_radius", "100"), ""},
        {rising("dabs_per_actual_radius", "50", "50"), ""},
        {withBase("dabs_per_actual_radius", "200"),
         "Setting dabs_per_actual_radius can reach 200, beyond 100"},
        {rising("dabs_per_actual_radius", "50", "51"),
         "Setting dabs_per_actual_radius can reach 101, beyond 100"},
        {withBase("dabs_per_basic_radius", "20"), ""},
        {rising("dabs_per_basic_radius", "6", "15"),
         "dabs_per_basic_radius can reach 21, beyond 20"},
        {withBase("dabs_per_second", "200"), ""},
        {rising("dabs_per_second", "80", "1000"), "dabs_per_second can reach 1080, beyond 200"},
        {withBase("radius_by_random", "1.5"), ""},
        {rising("radius_by_random", "0", "7"), "radius_by_random can reach 7, beyond 2"},
        {rising("smudge_radius_log", "0", "2"), ""},
        {rising("smudge_radius_log", "0", "5"), "smudge_radius_log can reach 5, beyond 2"},
        {rising("radius_logarithmic", "1", "6"), ""},
        {rising("radius_logarithmic", "2", "5.5"), "radius_logarithmic can reach 7.5, beyond 7"},
        // the painter sets the radius's base value: what the curves add is held apart
        {rising("radius_logarithmic", "-2", "8"),
         "Setting radius_logarithmic's curves can add 8, beyond 6"},
        // a curve's highest point counts wherever it lies, and every curve adds its own, each
        // over its input's range: a slow stroke's speed lies below the speed curve's first
        // point, which it follows down its slope (60 + 32 at no speed)
        {rising("radius_by_random", "0", "0").replace("[1, 0]", "[0.5, 2.5], [1, 0]"),
         "can reach 2.5"},
        {R"({"version": 3, "settings": {"dabs_per_second": {"base_value": 100, "inputs": )"
         R"({"pressure": [[0, 0], [1, 60]], "speed1": [[0, 60], [4, 0]]}}}})",
         "dabs_per_second can reach 252"},
        // a curve that only lowers a value does not raise it
        {rising("dabs_per_second", "200", "-100"), ""},
    };
    expectCostChecked(cases);
}

// Each setting within what installed brushes use, together they make far more dabs, or far
// larger ones, than any installed brush: the cost of a stroke is their product.
TEST(BrushFileCheck, RefusesSettingsThatTogetherWouldStallPaintingNamingWhy)
{
    using kelotest::madeUpBrushFile;
    const char* const usual = " a stroke at 1000 pixels a second up to ";
    const CheckCase cases[] = {
        // each alone, as far as installed brushes go and a good way beyond
        {madeUpBrushFile({{"dabs_per_actual_radius", 100}}), ""},
        {madeUpBrushFile({{"dabs_per_basic_radius", 20}}), ""},
        {madeUpBrushFile({{"dabs_per_second", 200}}), ""},
        {madeUpBrushFile({{"radius_by_random", 1.5}}), ""},
        {madeUpBrushFile({{"smudge", 1}, {"smudge_length", 0}, {"smudge_radius_log", 0, 2}}), ""},
        {madeUpBrushFile({{"radius_logarithmic", 1, 6}}), ""},
        {madeUpBrushFile({{"radius_by_random", 1.5},
                          {"smudge", 1},
                          {"smudge_length", 0},
                          {"smudge_radius_log", 0, 2}}),
         ""},
        // together: every one of them at once took a minute and a half for two short strokes
        {madeUpBrushFile({{"radius_logarithmic", 1, 6},
                          {"radius_by_random", 1.5},
                          {"dabs_per_actual_radius", 100},
                          {"dabs_per_basic_radius", 20},
                          {"dabs_per_second", 200},
                          {"smudge", 1},
                          {"smudge_length", 0},
                          {"smudge_radius_log", 0, 2}}),
         usual},
        {madeUpBrushFile({{"dabs_per_actual_radius", 100},
                          {"smudge", 1},
                          {"smudge_length", 0},
                          {"smudge_radius_log", 0, 2}}),
         usual},
        {madeUpBrushFile({{"dabs_per_actual_radius", 100}, {"radius_by_random", 1.5}}), usual},
        {madeUpBrushFile({{"dabs_per_basic_radius", 20}, {"radius_logarithmic", 1, 6}}), usual},
        // an elliptical dab counts its dabs across its narrow side
        {madeUpBrushFile({{"elliptical_dab_ratio", 1, 5000}}), usual},
        // dabs a second count most in a slow stroke
        {madeUpBrushFile({{"dabs_per_second", 200},
                          {"smudge", 1},
                          {"smudge_length", 0},
                          {"smudge_radius_log", 0, 2}}),
         " a stroke at 100 pixels a second up to "},
        // a curve of the speed that only a fast stroke reaches
        {madeUpBrushFile({{"radius_by_random", 0, 3}})
             .replace(R"("pressure":[[0,0],[1,3]])", R"("speed1":[[0,0],[3.5,0],[3.51,3]])"),
         " a stroke at 10000 pixels a second up to "},
        // a curve counts past its last point, along its last slope
        {madeUpBrushFile({{"elliptical_dab_ratio", 1, 200}}), ""},
        {madeUpBrushFile({{"elliptical_dab_ratio", 1, 200}}).replace("[1,200]", "[0.1,200]"),
         usual},
    };
    expectCostChecked(cases);
}

// a brush whose opaque setting is given twice, with these pressure curves
QByteArray twice(const char* first, const char* second)
{
    return QByteArray(R"({"version": 3, "settings": {)") +
           R"("opaque": {"base_value": 1, "inputs": {"pressure": )" + first + "}}," +
           R"("opaque": {"base_value": 1, "inputs": {"pressure": )" + second + "}}}}";
}

// A key given twice counts by its last copy, the one the library's own JSON reader keeps, and
// the library is handed that copy alone.
TEST(BrushFileCheck, AKeyGivenTwiceCountsByTheCopyTheLibraryReads)
{
    // a copy of one point, if the library read it, would abort the program
    expectChecked(
        {twice("[[0, 0], [1, 1]]", "[[0, 0.5]]"), "The pressure curve of opaque has one point"});
    const struct
    {
        QByteArray file;
        int points;
    } cases[] = {
        {twice("[[0, 0.5]]", "[[0, 0], [1, 1]]"), 2},
        {twice("[[0, 0], [1, 1]]", "[[0, 0], [0.5, 1], [1, 0]]"), 3},
        {twice("[[0, 0], [0.5, 1], [1, 0]]", "[[0, 0], [1, 1]]"), 2},
        // the same name written otherwise
        {R"({"version": 3, "settings": {"opaque": {"base_value": 1, "inputs": )"
         R"({"pressure": [[0, 0.5]]}}, "\u006fpaque": {"base_value": 1, "inputs": {}}}})",
         0},
        // in what the check reads first, and deeper in what nobody reads
        {R"({"version": 2, "comment": [{"a": 1, "a": 2}], "version": 3, "settings": )"
         R"({"opaque": {"base_value": 1, "inputs": {"pressure": [[0, 0], [1, 1]]}}}})",
         2},
    };
    for (const auto& c : cases) {
        QByteArray checked;
        EXPECT_EQ(
            kelotest::failureChainOf([&]() { checked = gCheckedBrushFile("/b/x.myb", c.file); }),
            "")
            << c.file.toStdString();
        MyPaintBrush* const brush = mypaint_brush_new();
        EXPECT_TRUE(mypaint_brush_from_string(brush, checked.constData()));
        EXPECT_EQ(mypaint_brush_get_mapping_n(brush, MYPAINT_BRUSH_SETTING_OPAQUE,
                                              MYPAINT_BRUSH_INPUT_PRESSURE),
                  c.points)
            << c.file.toStdString();
        mypaint_brush_unref(brush);
        EXPECT_EQ(checked.count(R"("opaque")"), 1);
    }
}

TEST(BrushFileCheck, EverythingElseTheFileHoldsGoesAlong)
{
    const QByteArray described =
        R"({"version": 3, "comment": "c", "settings": {"opaque": {"base_value": 1, "inputs": {}}}})";
    EXPECT_EQ(QJsonDocument::fromJson(gCheckedBrushFile("/b/x.myb", described)),
              QJsonDocument::fromJson(described));
}

// Every brush of the system's package passes, and the library reads it as a brush: both of its
// collections, the 1.0 one that is built in and the 2.0 one that users may copy into their brush
// folder (some of whose brushes have curves of an input this library does not know).
TEST(BrushFileCheck, TakesEveryInstalledBrush)
{
    int count = 0;
    for (const QString root : {KELO_BRUSHES_DIR, KELO_BRUSHES_2_DIR}) {
        QDirIterator it(root, {"*.myb"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray whole = file.readAll();
            QByteArray checked;
            EXPECT_EQ(kelotest::failureChainOf(
                          [&]() { checked = gCheckedBrushFile(file.fileName(), whole); }),
                      "");
            MyPaintBrush* const brush = mypaint_brush_new();
            EXPECT_TRUE(mypaint_brush_from_string(brush, checked.constData()))
                << file.fileName().toStdString();
            mypaint_brush_unref(brush);
            count++;
        }
    }
    EXPECT_EQ(count, 177 + 196);
}

} // namespace
