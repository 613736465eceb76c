/*
 * Drops files on a group and checks where the imported boxes land, that one undo takes a drop
 * back, and how failing files are reported. Each test makes empty files in a temporary folder,
 * hands their URLs to the group's drop calls and reads back the group's names, top first. The
 * fixture finishes its own setup action before a test drops anything, so that undo takes back the
 * drop alone.
 */
#include "Boxes/containerbox.h"

#include "actions.h"
#include "canvas.h"
#include "document.h"
#include "importhandler.h"
#include "support/kelotest.h"
#include "testbox.h"

#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Files with the suffix "tst" import as boxes named after them; "bad" fails.
class TestImporter : public kImporter
{
public:
    // Neither method looks at the disk: the suffix alone decides, so the message expected for a
    // removed file has to come from the code that calls the importer.
    bool supports(const QFileInfo& info) const override { return info.suffix() == "tst"; }
    qsptr<kBoxOrSound> import(const QFileInfo& info, Canvas*) const override
    {
        if (info.baseName() == "bad")
            RuntimeThrow("cannot read " + info.fileName());
        return SelfRef::sCreate<TestBox>(info.baseName());
    }
};

class FileDrops : public ::testing::Test
{
protected:
    FileDrops()
    {
        scene = document.createNewScene();
        group = SelfRef::sCreate<ContainerBox>(kBoxType::group);
        scene->addContained(group);
        // each goes on top
        for (const char* name : {"two", "one"})
            group->addContained(SelfRef::sCreate<TestBox>(name));
        importers.addImporter(std::make_shared<TestImporter>());
        // undo sets close on visible scenes
        document.addVisibleScene(scene);
        // Closes the undo set that holds the two boxes, so that undo() in a test goes back to "one
        // two" and not to an empty group.
        document.actionFinished();
        kelotest::clearShownMessages();
    }

    // Returns the fixture's one QMimeData, which the next call fills anew, so a test works with
    // one drop at a time and must not delete the pointer.
    QMimeData* files(const QStringList& names)
    {
        QList<QUrl> urls;
        for (const QString& name : names) {
            const QString path = dir.path() + "/" + name + ".tst";
            QFile(path).open(QIODevice::WriteOnly);
            urls << QUrl::fromLocalFile(path);
        }
        data.setUrls(urls);
        return &data;
    }
    QStringList names() const
    {
        QStringList result;
        for (const auto& obj : group->getContained())
            result << obj->prp_getName();
        return result;
    }

    Document document;
    Actions actions{document};
    ImportHandler importers;
    Canvas* scene = nullptr;
    qsptr<ContainerBox> group;
    QTemporaryDir dir;
    QMimeData data;
};

TEST_F(FileDrops, FilesLandWhereTheyAreDropped)
{
    // The count leaves out the contained boxes, so it is also the row of the topmost one: rows + 1
    // is the gap between "one" and "two", and rows + 7 is past the end and means the bottom.
    const int rows = group->ca_getNumberOfChildren();
    const struct
    {
        const char* where;
        // -1: on the container's own row
        int row;
        QStringList names;
    } cases[] = {
        {"on the container's row", -1, {"new", "one", "two"}},
        {"between the contained rows", rows + 1, {"one", "new", "two"}},
        {"below the last row", rows + 7, {"one", "two", "new"}},
        {"on a property row", 1, {"new", "one", "two"}},
    };
    for (const auto& c : cases) {
        QMimeData* const drop = files({"new"});
        if (c.row < 0) {
            EXPECT_TRUE(group->SWT_dropSupport(drop)) << c.where;
            EXPECT_TRUE(group->SWT_drop(drop)) << c.where;
        } else {
            EXPECT_TRUE(group->SWT_dropIntoSupport(c.row, drop)) << c.where;
            EXPECT_TRUE(group->SWT_dropInto(c.row, drop)) << c.where;
        }
        EXPECT_EQ(names().join(' ').toStdString(), c.names.join(' ').toStdString()) << c.where;
        scene->undo();
        EXPECT_EQ(names().join(' ').toStdString(), "one two") << c.where;
    }
}

TEST_F(FileDrops, AFailingFileIsReportedOnceAndTheOthersImport)
{
    const int rows = group->ca_getNumberOfChildren();
    // The failing file takes up no place: "first" and "third" land side by side between "one" and
    // "two", and the drop still returns true.
    EXPECT_TRUE(group->SWT_dropInto(rows + 1, files({"first", "bad", "third"})));
    EXPECT_EQ(names().join(' ').toStdString(), "one first third two");
    ASSERT_EQ(kelotest::shownMessages().count(), 1);
    EXPECT_TRUE(kelotest::shownMessages().first().text.contains("cannot read bad.tst"));

    // a file gone since the drag began fails the same way
    kelotest::clearShownMessages();
    QMimeData* const drop = files({"last"});
    QFile::remove(dir.path() + "/last.tst");
    EXPECT_TRUE(group->SWT_dropInto(rows, drop));
    EXPECT_EQ(kelotest::shownMessages().count(), 1);
}

} // namespace
