/*
 * Checks the importers of OpenRaster, Krita and SVG files: which names they take, which boxes and
 * gradients they bring into a scene, and what is left after a failure. A Krita file first goes
 * through KritaExport, which runs the program set in kSettings::krita to write an ora file into a
 * temporary folder; that file is then imported like any OpenRaster file. The fixture sets scripts
 * in place of the program, so Krita need not be installed.
 */
#include "Boxes/containerbox.h"
#include "Ora/creatorora.h"
#include "Private/ksettings.h"
#include "canvas.h"
#include "importers.h"
#include "support/kelotest.h"

#include "core/Ora/orasample.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString sConversionMessage =
    "Could not use Krita to convert the kra file to ora.\n"
    "Please make sure you defined a proper path to Krita executable.";

// Krita replaced by a script of tests/data/krita, on a file whose name holds a blank and
// both quotes.
class Krita : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mOldKrita = kSettings::sInstance->krita;
        mOldTimeout = KritaExport::sTimeoutMs;
        // The blank and the quotes would break a command line joined into one string, so they show
        // whether the path is passed as an argument of its own.
        mKra = mDir.filePath("my \"best\" film's.kra");
        QFile file(mKra);
        // This leaves an empty file. Tests that import its content fill it with writeOra, while
        // those of KritaExport alone need just the path.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A started program inherits the environment, which is how a script learns where to log
        // its arguments.
        qputenv("KELO_TEST_KRITA_LOG", mDir.filePath("args").toUtf8());
        kelotest::clearShownMessages();
    }
    // The program and the timeout are global and would otherwise carry over to later tests. This
    // also runs after a failed ASSERT.
    void TearDown() override
    {
        kSettings::sInstance->krita = mOldKrita;
        KritaExport::sTimeoutMs = mOldTimeout;
    }
    void useScript(const QString& name)
    {
        kSettings::sInstance->krita = KELO_TEST_DATA_DIR "/krita/" + name;
    }
    // One argument per line. Without a log the list is empty, which is how a test sees that no
    // program was started.
    QStringList loggedArguments() const
    {
        QFile file(mDir.filePath("args"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // the temporary folders the conversions left in the settings folder
    static QStringList leftBehind()
    {
        return QDir(kSettings::sSettingsDir()).entryList({"k_kra_to_ora*"}, QDir::AllEntries);
    }
    static QStringList shownTexts()
    {
        QStringList texts;
        for (const auto& message : kelotest::shownMessages())
            texts << message.text;
        return texts;
    }

    QString mKra;

private:
    QTemporaryDir mDir;
    QString mOldKrita;
    int mOldTimeout = 0;
};

// A layered image whose SVG layer defines a gradient, above a raster layer.
void writeOra(const QString& path)
{
    const auto svg = std::make_shared<OraLayerSVG>();
    svg->name = "shape";
    svg->src = "data/shape.svg";
    svg->document = "<svg xmlns='http://www.w3.org/2000/svg'><defs><linearGradient id='g'>"
                    "<stop stop-color='#ff0000'/><stop stop-color='#0000ff'/>"
                    "</linearGradient></defs><rect width='4' height='4' fill='url(#g)'/></svg>";
    OraImageQ image;
    image.width = image.height = 4;
    // The first child is the top layer, so an import must list "shape" before "paper".
    image.children = {
        svg, orasample::png("paper", "data/paper.png", orasample::filled({4, 4}, Qt::white))};
    CreatorOra::save(path, image, false);
}

// The imported box as the names of its layer's boxes, top first.
QStringList layerNames(const qsptr<kBoxOrSound>& imported)
{
    // The cast also gives null for a null import, so a failed import shows up as a wrong name and
    // does not crash the test.
    const auto layer = dynamic_cast<ContainerBox*>(imported.get());
    if (!layer)
        return {"not a layer"};
    QStringList names;
    for (const auto& child : layer->getContained())
        names << child->prp_getName();
    return names;
}

} // namespace

TEST(LayeredImporters, TakeTheirLowerCaseSuffixOnly)
{
    const kOraImporter ora;
    const kKraImporter kra;
    // Only the text after the last dot counts, in its exact case: "b.kra.png" is a png, and a file
    // called "ora" has no suffix at all. The files need not exist.
    const struct
    {
        const kImporter& importer;
        const char* file;
        bool taken;
    } cases[] = {
        {ora, "a.ora", true},  {ora, "a.ORA", false},     {ora, "a.kra", false},
        {ora, "ora", false},   {kra, "b.kra", true},      {kra, "b.Kra", false},
        {kra, "b.ora", false}, {kra, "b.kra.png", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.importer.supports(QFileInfo(c.file)), c.taken) << c.file;
}

TEST(LayeredImporters, AnOpenRasterFileBecomesALayerWithItsGradientsInTheScene)
{
    const QTemporaryDir dir;
    const QFileInfo file(dir.filePath("picture.ora"));
    writeOra(file.filePath());
    const kOraImporter importer;
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto imported = importer.import(file, scene.get());
    EXPECT_EQ(layerNames(imported), QStringList({"shape", "paper"}));
    EXPECT_EQ(scene->getGradients().count(), 1);

    // Without a scene there is nowhere to put the gradients, so the import has to throw.
    const auto failure = kelotest::failureChainOf([&] { importer.import(file, nullptr); });
    EXPECT_NE(failure.find("An OpenRaster file is imported into a scene"), std::string::npos)
        << failure;
}

TEST_F(Krita, AConvertedFileIsImportedAndRemoved)
{
    writeOra(mKra);
    useScript("converts.sh");
    const kKraImporter importer;
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto imported = importer.import(QFileInfo(mKra), scene.get());
    EXPECT_EQ(layerNames(imported), QStringList({"shape", "paper"}));
    EXPECT_EQ(scene->getGradients().count(), 1);
    // The converted file is already gone while the boxes live on, so they must not depend on it.
    EXPECT_EQ(leftBehind(), QStringList());
    EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_F(Krita, AFailedConversionImportsNothing)
{
    writeOra(mKra);
    useScript("fails.sh");
    const kKraImporter importer;
    const auto scene = SelfRef::sCreate<Canvas>();
    // A failed conversion gives a null box and one shown message; it does not throw.
    EXPECT_FALSE(importer.import(QFileInfo(mKra), scene.get()));
    EXPECT_EQ(shownTexts().count(), 1);
    EXPECT_EQ(scene->getGradients().count(), 0);
    EXPECT_EQ(leftBehind(), QStringList());
}

TEST_F(Krita, GetsThePathsUnchangedAndLeavesNothingBehind)
{
    useScript("writes.sh");
    {
        // The temporary folder lives as long as this object, so oraPath() must be used inside the
        // block. The check after the block shows that the destructor removed the folder.
        const KritaExport exported(mKra);
        ASSERT_FALSE(exported.oraPath().isEmpty());
        EXPECT_EQ(loggedArguments(),
                  QStringList({mKra, "--export", "--export-filename", exported.oraPath()}));
        QFile ora(exported.oraPath());
        ASSERT_TRUE(ora.open(QIODevice::ReadOnly));
        EXPECT_EQ(ora.readAll(), "converted");
    }
    EXPECT_EQ(leftBehind(), QStringList());
    EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_F(Krita, AFailedRunShowsWhyAndGivesNothing)
{
    const struct
    {
        const char* name;
        QString program;
        // The script that sleeps is cut off after 300 ms. The other two cases get 10000 ms, which
        // they must not use up.
        int timeoutMs;
    } cases[] = {
        {"exits with an error", KELO_TEST_DATA_DIR "/krita/fails.sh", 10000},
        {"does not start", "/no/such/krita", 10000},
        {"does not finish in time", KELO_TEST_DATA_DIR "/krita/sleeps.sh", 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kelotest::clearShownMessages();
        kSettings::sInstance->krita = c.program;
        KritaExport::sTimeoutMs = c.timeoutMs;
        QElapsedTimer clock;
        clock.start();
        {
            const KritaExport exported(mKra);
            EXPECT_TRUE(exported.oraPath().isEmpty());
        }
        // Below the 10000 ms timeout, so an error exit or a failed start must be noticed at once
        // and not waited out.
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(shownTexts().count(), 1);
        // value(0) gives an empty string if no message was shown, where at(0) would be out of
        // range.
        EXPECT_TRUE(shownTexts().value(0).contains(sConversionMessage));
        EXPECT_EQ(leftBehind(), QStringList());
    }
}

TEST_F(Krita, AnEmptySettingStartsNothing)
{
    kSettings::sInstance->krita = "";
    // An empty setting throws, unlike a run that fails, which shows a message and leaves oraPath()
    // empty.
    const auto failure = kelotest::failureChainOf([&] { KritaExport exported(mKra); });
    EXPECT_NE(failure.find("Invalid path to Krita executable."), std::string::npos) << failure;
    EXPECT_TRUE(loggedArguments().isEmpty());
    EXPECT_EQ(leftBehind(), QStringList());
}

TEST(SvgImporter, TakesLowerCaseSvgAndMakesItsGradientsInTheScene)
{
    const kSvgImporter importer;
    const QTemporaryDir dir;
    const auto write = [&dir](const QString& name, const QByteArray& text) {
        QFile file(dir.filePath(name));
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda must
        // return one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return QFileInfo(file.fileName());
    };
    const QFileInfo good = write(
        "a.svg", "<svg xmlns='http://www.w3.org/2000/svg'><defs><linearGradient id='g'>"
                 "<stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/>"
                 "</linearGradient></defs><rect width='10' height='5' fill='url(#g)'/></svg>");
    // The text breaks off inside a tag, so it is not well-formed XML.
    const QFileInfo broken = write("b.svg", "<svg xmlns='http://www.w3.org/2000/svg'><rect");
    EXPECT_TRUE(importer.supports(good));
    EXPECT_FALSE(importer.supports(QFileInfo("a.SVG")));

    const auto scene = SelfRef::sCreate<Canvas>();
    const auto box = importer.import(good, scene.get());
    ASSERT_TRUE(box);
    EXPECT_TRUE(dynamic_cast<BoundingBox*>(box.get()));
    EXPECT_EQ(scene->getGradients().count(), 1);

    const auto failure = kelotest::failureChainOf([&] { importer.import(broken, scene.get()); });
    EXPECT_FALSE(failure.empty());
    // Still the one gradient of the good file: the failed import must add nothing to the scene.
    EXPECT_EQ(scene->getGradients().count(), 1);
    EXPECT_FALSE(kelotest::failureChainOf([&] { importer.import(good, nullptr); }).empty());
}
