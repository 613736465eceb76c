/*
 * Starts kelo in a child process, mostly through the start-up driver, and checks a whole run from
 * launch to exit status. A test first fills its temporary home with settings, brushes, effects or
 * a project, because the child reads them as it starts. It then calls runStartupDriver with that
 * home, a case string that can make a step fail or act on the window, and the arguments. The
 * returned DriverRun holds the printed lines, and the checks pick from them by prefix: splash
 * steps, boxes, sizes, thread counts and time stamps. The last test starts the run script itself.
 */
#include "support/startupdriverrun.h"

#include "Boxes/rectanglebox.h"
#include "GUI/BrushWidgets/brushcollectionloader.h"
#include "canvas.h"
#include "document.h"
#include "processobjects.h"
#include "support/apptestmain.h"
#include "support/narrowedaffinity.h"
#include "support/projectfile.h"
#include "support/regressioninputs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iterator>

using kelotest::DriverRun;
using kelotest::runStartupDriver;

namespace {

// Each case starts kelo in a child process with a home of its own.
class Startup : public ::testing::Test
{
protected:
    QString home() const { return mHome.path(); }
    void writeSettings(const QString& text) const
    {
        // mkpath makes the missing parents and also succeeds when the folder is there, so a test
        // may call this again in the same home.
        QDir().mkpath(home() + "/.kelo");
        // WriteOnly truncates, so a second call replaces the earlier settings instead of adding to
        // them.
        QFile file(home() + "/.kelo/settings");
        // A failed ASSERT leaves only this helper; the test that called it is marked failed but
        // runs on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    // the executor threads of the scheduler alone outnumber this
    static constexpr int sThreadsLeftAtMost = 2;

private:
    // Removed with its contents when the test ends. Several runs within one test share it, so
    // whatever an earlier run or case left behind is still there for the next.
    QTemporaryDir mHome;
};

// kelo's own console lines, without the GPU set-up's and the hardware values
QStringList mainLines(const DriverRun& run)
{
    // Lines that are not in this list and do not match a hardware prefix are dropped. A new
    // start-up message therefore goes unchecked until it is added both here and to sMainLines.
    static const QStringList known = {"Entered main()",
                                      "Setup Default QSurfaceFormat",
                                      "Hardware:",
                                      "Generated Alpha Mesh",
                                      "Loaded settings",
                                      "Custom path effects initialized",
                                      "Custom raster effects initialized",
                                      "Shader effects initialized",
                                      "Custom objects initialized",
                                      "Audio initialized",
                                      "Render handler initialized"};
    // Order and repeats are kept, so comparing with sMainLines also proves that each line came
    // once and in its place.
    QStringList result;
    for (const QString& line : run.keloLines()) {
        // Hardware lines are cut after the colon, as their values depend on the machine: "    CPU
        // Threads: 8" becomes "    CPU Threads:".
        if (known.contains(line))
            result << line;
        else if (line.startsWith("    CPU Threads: ") || line.startsWith("         Memory: ") ||
                 line.startsWith("            GPU: "))
            result << line.left(line.indexOf(':') + 1);
    }
    return result;
}

// What mainLines returns for a complete start. The padding before the hardware labels is part of
// the comparison.
const QStringList sMainLines = {"Entered main()",
                                "Setup Default QSurfaceFormat",
                                "Hardware:",
                                "    CPU Threads:",
                                "         Memory:",
                                "            GPU:",
                                "Generated Alpha Mesh",
                                "Loaded settings",
                                "Custom path effects initialized",
                                "Custom raster effects initialized",
                                "Shader effects initialized",
                                "Custom objects initialized",
                                "Audio initialized",
                                "Render handler initialized"};

// The splash texts in the order they must appear. The step for a file argument and the closing
// "Done" are left out, since a test adds them to suit its arguments. Failure cases also name these
// texts to choose where a run breaks.
const QStringList sStepsBeforeWindow = {"Generate icons...",
                                        "Initialize task scheduler...",
                                        "Initialize gpu resources...",
                                        "Initialize custom path effects...",
                                        "Initialize custom raster effects...",
                                        "Initialize shader effects...",
                                        "Initialize custom objects...",
                                        "Initialize audio...",
                                        "Initialize render handler..."};

} // namespace

TEST_F(Startup, PrintsItsStepsAndOpensOnlyTheFirstArgument)
{
    // The third case differs from the second by one more argument with another bad extension. A
    // single box about abc shows that other.xyz was never tried.
    const struct
    {
        QStringList arguments;
        // the one report expected, by its last words
        QString box;
    } cases[] = {
        {{}, {}},
        {{home() + "/film.abc"}, "Unrecognized file extension abc"},
        {{home() + "/film.abc", home() + "/other.xyz"}, "Unrecognized file extension abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // The empty case string asks the driver for nothing special.
        const DriverRun run = runStartupDriver(home(), "", c.arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(mainLines(run), sMainLines);
        QStringList steps = sStepsBeforeWindow;
        // The step belongs to the argument being there, not to its success: film.abc is refused
        // and still has its "Load file..." line.
        if (!c.arguments.isEmpty())
            steps << "Load file...";
        steps << "Done";
        EXPECT_EQ(run.driverLines("splash "), steps);
        const QStringList boxes = run.boxes();
        EXPECT_EQ(boxes.count(), c.box.isEmpty() ? 0 : 1) << boxes.join('\n').toStdString();
        // The count above is only an EXPECT, so the list can still be empty here, and first()
        // needs an element.
        if (!c.box.isEmpty() && !boxes.isEmpty()) {
            EXPECT_TRUE(boxes.first().startsWith("critical ") && boxes.first().endsWith(c.box))
                << boxes.first().toStdString();
        }
        // A refused file leaves the title as it is without any argument.
        EXPECT_EQ(run.driverLines("title "), QStringList{"Untitled - kelo"});
    }
}

TEST_F(Startup, SizesItsThreadsByTheCpusItMayRunOn)
{
    // started from a thread narrowed to one CPU, kelo runs as under taskset
    for (const int cpus : {1, 2}) {
        SCOPED_TRACE(cpus);
        // A child process inherits the CPU mask of the thread that starts it. The object has to
        // live across the run, so it is declared in the loop body before it.
        const kelotest::NarrowedAffinity narrowed(cpus);
        ASSERT_TRUE(narrowed.narrowed());
        const DriverRun run = runStartupDriver(home(), "");
        EXPECT_EQ(run.exitCode, 0);
        // The expected number is what the mask reports. One arg() call fills every %1, so with one
        // CPU the line reads "scheduler 1 usage 1 qt 1": all three pools must agree.
        const QString n = QString::number(narrowed.cpus());
        EXPECT_TRUE(run.keloLines().contains("    CPU Threads: " + n))
            << run.keloLines().join('\n').toStdString();
        EXPECT_EQ(run.driverLines("pools "),
                  QStringList{QString("scheduler %1 usage %1 qt %1").arg(n)});
    }
}

// The collections are read off the GUI thread while start-up goes on; a brush refused there
// is still told to the user, once, from the GUI thread.
TEST_F(Startup, TheBrushDockHoldsTheUsersCollectionsBeforeTheBuiltInOnes)
{
    QDirIterator builtIn(":/brushes", {"*.myb"}, QDir::Files, QDirIterator::Subdirectories);
    gLoadBrushCollections({}); // links the built-in brushes in
    ASSERT_TRUE(builtIn.hasNext());
    const QString mine = home() + "/.kelo/brushes/mine";
    ASSERT_TRUE(QDir().mkpath(mine));
    // One good and one refused brush share the folder, so the test shows that a bad file neither
    // takes its neighbour along nor gets counted.
    ASSERT_TRUE(QFile::copy(builtIn.next(), mine + "/pencil.myb"));
    ASSERT_TRUE(
        QFile::copy(kelotest::regressionInput("brush-mapping-one-point.myb"), mine + "/bad.myb"));
    // The expectation comes from the same loader called in this process, with the user's folder
    // before the built-in one. The driver must then list the same collections, in that order and
    // with the same counts.
    QStringList expected;
    QList<std::exception_ptr> refused;
    for (const BrushCollectionData& collection :
         gLoadBrushCollections({home() + "/.kelo/brushes", ":/brushes"}, &refused))
        expected << QString("%1:%2").arg(collection.fName).arg(collection.fBrushes.count());
    // value(0) gives an empty string for an empty list, so a loader that found nothing fails here
    // instead of reading out of bounds. The 1 is pencil.myb alone.
    ASSERT_EQ(expected.value(0), "mine:1");
    ASSERT_EQ(refused.count(), 1);

    const DriverRun run = runStartupDriver(home(), "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.driverLines("brushes "), QStringList{"[" + expected.join(",") + "]"});
    const QStringList boxes = run.boxes();
    ASSERT_EQ(boxes.count(), 1) << boxes.join('\n').toStdString();
    EXPECT_TRUE(boxes.first().startsWith("critical ") && boxes.first().contains("bad.myb"))
        << boxes.first().toStdString();
}

// Refused brush files in the user's folder are told once the window shows, in one box of kelo's
// own that names each file with its reason and stays until the user closes it.
TEST_F(Startup, RefusedBrushFilesAreToldInOneBoxThatStaysUntilClosed)
{
    const QString mine = home() + "/.kelo/brushes/mine";
    ASSERT_TRUE(QDir().mkpath(mine));
    // Each input breaks a different rule of the format, and the reason is the text the user must
    // see for it.
    const struct
    {
        const char* input;
        const char* reason;
    } refused[] = {
        {"brush-mapping-one-point.myb", "The pressure curve of radius_logarithmic has one point"},
        {"brush-inputs-list.myb", R"(Setting radius_logarithmic's "inputs" is not an object)"},
        {"brush-slow-stroke.myb", "Setting smudge_radius_log is 5, outside -1.6 to 1.6"},
        {"brush-unknown-setting-enum.myb",
         "Not a brush file: libmypaint reads none of its settings (setting no_such_setting, "
         "which it does not know)"},
        {"brush-nul-key-input-unsorted.myb", R"(Key "pressure\u0000" holds a NUL character)"},
    };
    // All of them go into one folder before the single run, which is what makes one common box the
    // expected result.
    for (const auto& c : refused)
        ASSERT_TRUE(QFile::copy(kelotest::regressionInput(c.input), mine + "/" + c.input));

    const DriverRun run = runStartupDriver(home(), "real-boxes");
    EXPECT_FALSE(run.crashed) << run.standardError.toStdString();
    EXPECT_EQ(run.exitCode, 0);
    const QStringList boxes = run.boxes();
    ASSERT_EQ(boxes.count(), 1) << boxes.join('\n').toStdString();
    // The number follows the table, so with its five rows the box begins "critical 5 brush files
    // were not loaded:".
    EXPECT_TRUE(boxes[0].startsWith(
        QString("critical %1 brush files were not loaded:").arg(std::size(refused))))
        << boxes[0].toStdString();
    for (const auto& c : refused) {
        // The three values are put in by one arg() call, which does not search the inserted texts
        // again, so a percent sign in a path or reason stays as it is.
        EXPECT_TRUE(boxes[0].contains(
            QString("Brush file '%1/%2' refused: %3").arg(mine, c.input, c.reason)))
            << c.input << "\n"
            << boxes[0].toStdString();
    }
    EXPECT_TRUE(run.driverLines("box gone by itself").isEmpty())
        << run.driverLines("box gone by itself").join('\n').toStdString();
    // over the window, where no splash hides it
    // (whole lines)
    const int shownAt = run.lines.indexOf(QRegularExpression("driver: at .* ms window shown"));
    // indexOf with an expression matches whole lines and gives -1 when none fits.
    const int boxAt = run.lines.indexOf(QRegularExpression("box: .*"));
    // Without the test for 0, a window line that never came would be -1 and count as earlier than
    // the box. A missing box fails by itself, as no index is below -1.
    EXPECT_TRUE(shownAt >= 0 && shownAt < boxAt) << run.lines.join('\n').toStdString();
}

TEST_F(Startup, LoadsTheShaderEffectsOfTheSettingsFolderOrGoesOnWithoutThem)
{
    QDir().mkpath(home() + "/.kelo/ShaderEffects");
    // The ASSERT returns from the lambda only, so after a failed write the runs below still take
    // place.
    const auto write = [this](const QString& name, const QString& text) {
        QFile file(home() + "/.kelo/ShaderEffects/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    };
    // The effect is a pair of files with one base name. The name in the .gre file, not the file
    // name, is what the driver lists below.
    write("glow.gre", "<ShaderEffect name=\"Glow\"/>");
    write("glow.frag", "#version 330 core\nin vec2 texCoord;\nout vec4 fragColor;\n"
                       "uniform sampler2D texture;\n"
                       "void main() { fragColor = textureLod(texture, texCoord, 0.0); }\n");
    const DriverRun loaded = runStartupDriver(home(), "");
    EXPECT_EQ(loaded.exitCode, 0);
    EXPECT_EQ(mainLines(loaded), sMainLines);
    EXPECT_TRUE(loaded.boxes().isEmpty()) << loaded.boxes().join('\n').toStdString();
    EXPECT_EQ(loaded.driverLines("shaders "), QStringList{"[Glow]"});

    // The same home is used again, so only the lost context differs. The text after the colon has
    // to equal a splash step exactly.
    const DriverRun without = runStartupDriver(home(), "no-gl-at:Initialize shader effects...");
    EXPECT_EQ(without.exitCode, 0);
    // The later steps still run and the status stays 0: losing the effects is reported but does
    // not stop the start.
    EXPECT_EQ(mainLines(without), sMainLines);
    const QStringList boxes = without.boxes();
    // The general hint comes first and the actual error second. ASSERT guards the two index reads
    // that follow.
    ASSERT_EQ(boxes.count(), 2) << boxes.join('\n').toStdString();
    EXPECT_EQ(boxes[0], "critical Your GPU drivers do not seem to be compatible.");
    EXPECT_TRUE(boxes[1].startsWith("critical 0) Making OpenGL context current failed."))
        << boxes[1].toStdString();
    EXPECT_EQ(without.driverLines("shaders "), QStringList{"[]"});
}

TEST_F(Startup, DerivesTheInterfaceSizesFromTheFontAndTheBoundedScaling)
{
    // font, widget, button, key rectangle and checkerboard at a font 12 pixels high
    const struct
    {
        const char* scaling;
        const char* sizes;
    } cases[] = {
        {nullptr, "12 16 18 9 mesh 16x16"},
        {"3.0", "18 24 26 14 mesh 24x24"},
        {"0.1", "6 8 9 4 mesh 8x8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scaling ? c.scaling : "none");
        // The first case needs a home without settings, and no case may see the file of the one
        // before.
        QFile::remove(home() + "/.kelo/settings");
        if (c.scaling)
            writeSettings(QString("interfaceScaling: %1\n").arg(c.scaling));
        const DriverRun run = runStartupDriver(home(), "font12");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.driverLines("sizes "), QStringList{c.sizes});
        EXPECT_TRUE(run.boxes().isEmpty()) << run.boxes().join('\n').toStdString();
    }
}

TEST_F(Startup, FailuresEndTheRunWithATeardownAndStatusMinusOne)
{
    // Mesa takes the GL version it reports from this variable, so asking for 3.3 core fails on a
    // machine that has it.
    QProcessEnvironment noCoreProfile;
    noCoreProfile.insert("MESA_GL_VERSION_OVERRIDE", "3.0");
    // Where a run shows one box only, firstBox and fatalBox are the same text. The OpenGL case has
    // the driver hint in front of the fatal box.
    const struct
    {
        const char* name;
        QString driverCase;
        QProcessEnvironment environment;
        bool windowShown;
        QString firstBox;
        QString fatalBox;
    } cases[] = {
        {"no OpenGL 3.3 core", "", noCoreProfile, false,
         "critical Your GPU drivers do not seem to be compatible.",
         "fatal 0) Initializing OpenGL 3.3 core functions failed."},
        {"a step without a guard throws",
         "throw-at:Initialize task scheduler...",
         {},
         false,
         "fatal 0) thrown at Initialize task scheduler...",
         "fatal 0) thrown at Initialize task scheduler..."},
        {"a handler in the event loop throws",
         "throw-in-loop",
         {},
         true,
         "fatal 0) thrown in the loop",
         "fatal 0) thrown in the loop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DriverRun run = runStartupDriver(home(), c.driverCase, {}, c.environment);
        EXPECT_FALSE(run.crashed);
        // The system keeps the low eight bits of an exit status, so -1 arrives as 255. The
        // driver's own status line below shows the value before that cut.
        EXPECT_EQ(run.exitCode, 255);
        EXPECT_EQ(run.driverLines("status "), QStringList{"-1"});
        // Compared in both directions: a failure during the steps must not show the window, and
        // one in the event loop must come after it.
        EXPECT_EQ(!run.driverLines("at ").filter("window shown").isEmpty(), c.windowShown);
        const QStringList boxes = run.boxes();
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_TRUE(boxes.first().startsWith(c.firstBox)) << boxes.first().toStdString();
        EXPECT_TRUE(boxes.last().startsWith(c.fatalBox)) << boxes.last().toStdString();
        const QStringList threads = run.driverLines("threads ");
        ASSERT_EQ(threads.count(), 1);
        // A teardown that left the scheduler's threads running would exceed this bound.
        EXPECT_LE(threads.first().toInt(), sThreadsLeftAtMost);
    }
}

// A library that gives up calls exit() with the scheduler's threads asleep on their queues:
// the process ends with its status instead of hanging in the queues' static destructors.
TEST_F(Startup, ExitCalledInTheEventLoopEndsTheProcess)
{
    const DriverRun run = runStartupDriver(home(), "exit-in-loop");
    EXPECT_FALSE(run.crashed) << run.standardError.toStdString();
    // 3 differs from the 0 of a normal end and the 255 of a fatal one, so it shows which way the
    // process ended.
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_FALSE(run.driverLines("at ").filter("window shown").isEmpty());
}

// The benchmarks time a start from these stamps: each milestone once, in order, from the
// spawn, ending at a frame that shows the opened scene.
TEST_F(Startup, StampsItsMilestonesUpToAFrameOfTheOpenedScene)
{
    const QString project = home() + "/one box.kl";
    // The project is made and saved with this process's own document. It is cleared only after
    // saving, so the file holds the scene and later tests find the document empty.
    Document& document = kelotest::processObjects().document();
    Canvas* const scene = document.createNewScene();
    scene->prp_setName("Opened");
    scene->addContained(SelfRef::sCreate<RectangleBox>());
    kelotest::saveKl(document, project);
    document.clear();

    const DriverRun run = runStartupDriver(home(), "", {project});
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.driverLines("frame of "), QStringList{"scene Opened"});
    // Each stamp must be strictly later than the one before, and the first must be above zero.
    double previous = 0;
    for (const char* milestone :
         {"main", "step Load file...", "step Done", "window shown", "first frame"}) {
        SCOPED_TRACE(milestone);
        const double ms = run.stampMs(milestone);
        EXPECT_GT(ms, previous);
        previous = ms;
    }
    EXPECT_EQ(run.driverLines("at ").filter("first frame").count(), 1);
}

// The filtering settings the scene views read exist before the window, and its View
// menu's choices change them.
TEST_F(Startup, TheFilteringChoicesActOnTheSettingsStartUpMade)
{
    const DriverRun run = runStartupDriver(home(), "filter:Low");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.driverLines("filter "), QStringList{"dynamic 0 quality 1"});
}

TEST(RunScript, NeedsADisplay)
{
    // The rest of the environment is kept so that the script can find its tools. Both variables
    // have to go, since either one names a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(KELO_TEST_DATA_DIR "/../../run.sh", QStringList());
    // The exit code means nothing while the process runs, so the test stops here if the script has
    // not ended within 10 seconds.
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 1);
    // Joining both outputs leaves open which one carries the message, and also shows that nothing
    // else was printed.
    EXPECT_EQ(process.readAllStandardOutput() + process.readAllStandardError(),
              "kelo needs a display: set DISPLAY or WAYLAND_DISPLAY.\n");
}
