/*
 * Checks how file sources and brush references are stored as XML attributes and found again. A
 * file is written as relSrc and absSrc, and reading tries the relative path from the project's
 * folder before falling back to the absolute one. A brush is written by collection and brush name,
 * and reading looks those names up among the loaded brushes. FileSrcTest supplies a real project
 * on disk, BrushElementTest a set of installed brushes.
 */
#include "Paint/brushcollectiondata.h"
#include "Paint/simplebrushwrapper.h"
#include "ReadWrite/runtimeidtowriteid.h"
#include "XML/xklexporter.h"
#include "XML/xklexporthelpers.h"
#include "XML/xklimporter.h"
#include "XML/xklreadboxeshandler.h"
#include "XML/xklzipfilesaver.h"
#include "zipfileloader.h"

#include "core/ziptestutils.h"
#include "support/brushes.h"

#include <QDir>
#include <QDomDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ziptest;

namespace {

// A project at <tmp>/work/p.xkl with an existing file <tmp>/work/media/here.png.
class FileSrcTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = QFileInfo(mDir.path()).absoluteFilePath();
        ASSERT_TRUE(QDir(mRoot).mkpath("work/media"));
        ASSERT_TRUE(writeFileBytes(mRoot + "/work/media/here.png", "png"));
        mProject = mRoot + "/work/p.xkl";
        // The loader gets a finished archive, with close called before setZipPath. Its folder,
        // work, is what relative sources start from.
        ZipFileSaver saver;
        saver.setZipPath(mProject);
        saver.process(
            "mimetype", [](QIODevice* dst) { dst->write("application/kelo"); }, false);
        saver.close();
        mLoader.setZipPath(mProject);
    }

    QString resolve(const QString& relSrc, const QString& absSrc)
    {
        QDomDocument doc;
        QDomElement element = doc.createElement("Image");
        // A null string leaves the attribute out, while an empty one writes it with no text, so
        // the cases can tell the two apart.
        if (!relSrc.isNull())
            element.setAttribute("relSrc", relSrc);
        if (!absSrc.isNull())
            element.setAttribute("absSrc", absSrc);
        XklReadBoxesHandler handler;
        const XklImporter importer(handler, mLoader, mIds, "0/");
        return XklExportHelpers::getAbsAndRelFileSrc(element, importer);
    }

    QTemporaryDir mDir;
    QString mRoot;
    QString mProject;
    ZipFileLoader mLoader;
    RuntimeIdToWriteId mIds;
};

} // namespace

TEST_F(FileSrcTest, WritesRelativeThenAbsolutePath)
{
    const auto saver = std::make_shared<XklZipFileSaver>();
    saver->setPath(mRoot + "/work/other.xkl");
    QDomDocument doc;
    const auto exporter = XklExporter::sCreate<XklExporter>(doc, saver, mIds, "0/", QString());
    QDomElement element = doc.createElement("Image");
    // The archive lies in work, so elsewhere is reached with one step up. The image itself is not
    // created, since writing needs only its path.
    XklExportHelpers::setAbsAndRelFileSrc(mRoot + "/elsewhere/a.png", element, *exporter);
    EXPECT_EQ(element.attribute("relSrc"), "../elsewhere/a.png");
    EXPECT_EQ(element.attribute("absSrc"), mRoot + "/elsewhere/a.png");
    const auto attributes = element.attributes();
    ASSERT_EQ(attributes.count(), 2);
}

TEST_F(FileSrcTest, ResolvesRelativeFirstThenAbsolute)
{
    const QString here = mRoot + "/work/media/here.png";
    struct Case
    {
        const char* what;
        QString relSrc;
        QString absSrc;
        QString expected;
    };
    // For media/gone.png the file under work is missing, so absSrc is returned as it stands,
    // although nothing here creates /nowhere/x.png. With absSrc empty the resolved relative path
    // is the result, existing or not.
    const Case cases[] = {
        {"existing relative file wins", "media/here.png", "/nowhere/x.png", here},
        {"missing relative file falls back", "media/gone.png", "/nowhere/x.png", "/nowhere/x.png"},
        {"missing both gives the absolute path", "gone.png", "/nowhere/y.png", "/nowhere/y.png"},
        {"no absolute path gives the resolved one", "media/gone.png", "",
         mRoot + "/work/media/gone.png"},
        {"climbing relative path is cleaned", "../work/media/here.png", "", here},
        // An empty path written earlier reads back as the project folder, which exists.
        {"empty relative path is the project folder", "", "/nowhere/z.png", mRoot + "/work"},
        {"missing attributes too", QString(), QString(), mRoot + "/work"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(resolve(c.relSrc, c.absSrc), c.expected);
    }
}

namespace {

class BrushElementTest : public ::testing::Test
{
protected:
    SimpleBrushWrapper* at(int collection, int brush) const
    {
        return mBrushes.at(collection, brush);
    }

    QDomDocument mDoc;

private:
    // Two collections share the name Classic. Ink is in the second of them, so a lookup that
    // stopped at the first matching collection name would miss it.
    const kelotest::InstalledBrushes mBrushes{
        {{"Classic", {"Pen"}}, {"Extra", {"Pen"}}, {"Classic", {"Ink"}}}};
};

} // namespace

TEST_F(BrushElementTest, RoundTripsLoadedBrushesInLoadOrder)
{
    for (const auto& pos : {std::make_pair(0, 0), std::make_pair(1, 0), std::make_pair(2, 0)}) {
        SimpleBrushWrapper* const brush = at(pos.first, pos.second);
        const QDomElement element = XklExportHelpers::brushToElement(brush, mDoc);
        EXPECT_EQ(element.tagName(), "Brush");
        EXPECT_EQ(element.attribute("collection"), brush->getCollectionName());
        EXPECT_EQ(element.attribute("name"), brush->getBrushName());
        // Compares pointers: reading gives back the loaded wrapper itself, not an equal copy.
        EXPECT_EQ(XklExportHelpers::brushFromElement(element), brush);
    }
}

TEST_F(BrushElementTest, NoBrushAndUnknownBrushesGiveNull)
{
    const QDomElement none = XklExportHelpers::brushToElement(nullptr, mDoc);
    // attribute() gives an empty string for a missing attribute too, so hasAttribute is needed to
    // show that both are written.
    EXPECT_TRUE(none.hasAttribute("collection"));
    EXPECT_EQ(none.attribute("collection"), "");
    EXPECT_TRUE(none.hasAttribute("name"));
    EXPECT_EQ(none.attribute("name"), "");
    EXPECT_EQ(XklExportHelpers::brushFromElement(none), nullptr);

    QDomElement element = mDoc.createElement("Brush");
    // Both names are loaded, but Extra has only Pen, so the pair must match within one collection.
    element.setAttribute("collection", "Extra");
    element.setAttribute("name", "Ink");
    EXPECT_EQ(XklExportHelpers::brushFromElement(element), nullptr);
    // Collection names are compared with case, so classic does not find Classic.
    element.setAttribute("collection", "classic");
    element.setAttribute("name", "Pen");
    EXPECT_EQ(XklExportHelpers::brushFromElement(element), nullptr);
    // Missing attributes read as empty names.
    EXPECT_EQ(XklExportHelpers::brushFromElement(mDoc.createElement("Brush")), nullptr);
}
