/*
 * Checks links to groups, which hold one inner link for each box of the target and keep that
 * mirror in step as the target changes. The fixture builds a scene with a group of a, b and c, and
 * mirrored() turns a link's contents into target names that can be compared with the group's
 * order. Further tests cover retargeting, the change between group and layer, refused drops and
 * loops. The last part writes a small tree in the binary and the zipped XML format and expects the
 * mirror to be there again after reading.
 */
#include "binaryroundtrip.h"
#include "deferredreports.h"
#include "testbox.h"

#include "Animators/boxtargetproperty.h"
#include "Boxes/internallinkbox.h"
#include "Boxes/internallinkgroupbox.h"
#include "Boxes/nullobject.h"
#include "Private/Tasks/simpletask.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "ReadWrite/runtimeidtowriteid.h"
#include "XML/xklreadboxeshandler.h"
#include "XML/xklzipfilesaver.h"
#include "canvas.h"
#include "kmimedata.h"
#include "support/kelotest.h"
#include "zipfileloader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class GroupLinkFixture : public ::testing::Test
{
protected:
    GroupLinkFixture()
    {
        scene->newUndoRedoSet();
        kelotest::clearShownMessages();
        group = add(scene.get(), SelfRef::sCreate<ContainerBox>("Group", kBoxType::group));
        for (const auto name : {"a", "b", "c"})
            add(group.get(), SelfRef::sCreate<TestBox>(name));
    }

    // Appends at the end, so the order of the add calls is the order the mirror is compared
    // against.
    template <class T> static qsptr<T> add(ContainerBox* target, const qsptr<T>& obj)
    {
        target->insertContained(target->getContained().count(), obj);
        return obj;
    }
    InternalLinkGroupBox* linkTo(ContainerBox* target)
    {
        // The scene keeps the link alive after the local strong pointer is gone, so returning a
        // plain pointer is fine.
        const auto link = add(scene.get(), target->createLink(false));
        return static_cast<InternalLinkGroupBox*>(link.get());
    }
    // the names of the boxes the link's inner links show, in order
    static QStringList mirrored(const ContainerBox* link)
    {
        QStringList names;
        for (const auto box : link->getContainedBoxes()) {
            EXPECT_TRUE(box->isLink());
            const auto target = box->getLinkTarget();
            // An inner link without a target gives "-", which keeps its place in the list visible
            // where a skipped entry would shift the rest.
            names << (target ? target->prp_getName() : QString("-"));
        }
        return names;
    }

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<ContainerBox> group;
};

TEST_F(GroupLinkFixture, InnerLinksMirrorTheTargetsInsertionsRemovalsAndMoves)
{
    const auto link = linkTo(group.get());
    EXPECT_EQ(link->getBoxType(), kBoxType::internalLinkGroup);
    EXPECT_EQ(link->prp_getName(), "Group Link 0");
    EXPECT_EQ(mirrored(link), (QStringList{"a", "b", "c"}));
    for (const auto box : link->getContainedBoxes())
        EXPECT_TRUE(static_cast<InternalLinkBox*>(box)->isInnerLink());

    group->insertContained(1, SelfRef::sCreate<TestBox>("new"));
    EXPECT_EQ(mirrored(link), (QStringList{"a", "new", "b", "c"}));
    // Index 2 is b at this point, because "new" was put in before it.
    group->removeContainedFromList(2);
    EXPECT_EQ(mirrored(link), (QStringList{"a", "new", "c"}));
    // The target index counts in the list after the move: a leaves index 0 and ends at index 2,
    // behind new and c.
    group->moveContainedInList(0, 2);
    EXPECT_EQ(mirrored(link), (QStringList{"new", "c", "a"}));

    // a linked group inside the group gets a group link of its own
    const auto sub = add(group.get(), SelfRef::sCreate<ContainerBox>("sub", kBoxType::group));
    // Added after the inner group link already exists, so the change has to travel through a
    // nested mirror.
    add(sub.get(), SelfRef::sCreate<TestBox>("deep"));
    const auto innerGroup = link->getContainedBoxes().last()->toContainerBox();
    ASSERT_TRUE(innerGroup && innerGroup->isLink());
    EXPECT_EQ(mirrored(innerGroup), QStringList{"deep"});
}

TEST_F(GroupLinkFixture, RetargetingRebuildsTheMirrorAndNoTargetLeavesItEmpty)
{
    const auto link = linkTo(group.get());
    const auto other = add(scene.get(), SelfRef::sCreate<ContainerBox>("Other", kBoxType::group));
    add(other.get(), SelfRef::sCreate<TestBox>("x"));
    // A QPointer turns null when its object is deleted, so the later check shows that the old
    // inner links are destroyed and not just taken out of the list.
    const QPointer<BoundingBox> oldInner = link->getContainedBoxes().first();
    link->getBoxTargetProperty()->setTargetAction(other.get());
    EXPECT_EQ(mirrored(link), QStringList{"x"});
    EXPECT_TRUE(oldInner.isNull());
    EXPECT_EQ(link->prp_getName(), "Other Link 0");

    link->getBoxTargetProperty()->setTargetAction(nullptr);
    EXPECT_TRUE(link->getContained().isEmpty());
    EXPECT_EQ(link->prp_getName(), "Empty Link 0");
    // only containers can be linked as groups
    const auto box = add(scene.get(), SelfRef::sCreate<TestBox>("plain"));
    EXPECT_FALSE(link->getBoxTargetProperty()->acceptsTarget(box.get()));
}

TEST_F(GroupLinkFixture, LinksFollowTheirTargetBetweenGroupAndLayer)
{
    const auto link = linkTo(group.get());
    // Links to the link and not to the group, so a change of the group has to pass through two
    // steps to reach it.
    const auto chained =
        static_cast<InternalLinkGroupBox*>(add(scene.get(), link->createLink(false)).get());
    EXPECT_EQ(chained->getLinkTarget(), link);
    // The group starts as a plain group, so the sequence covers both directions. It ends promoted,
    // which the hardware check after the loop depends on.
    for (const bool layer : {true, false, true}) {
        SCOPED_TRACE(layer ? "promoted" : "demoted");
        if (layer)
            group->promoteToLayer();
        else
            group->demoteToGroup();
        EXPECT_EQ(link->isLayer(), layer);
        EXPECT_EQ(chained->isLayer(), layer);
        // a link keeps its own kind
        EXPECT_EQ(link->getBoxType(), kBoxType::internalLinkGroup);
    }
    EXPECT_EQ(link->hardwareSupport(), HardwareSupport::gpuPreffered);
}

TEST_F(GroupLinkFixture, NothingDropsIntoALinkAndItsInnerLinksAreNoRows)
{
    const auto link = linkTo(group.get());
    const auto loose = add(scene.get(), SelfRef::sCreate<TestBox>("loose"));
    kMimeData data(QList<QObject*>{loose.get()});
    EXPECT_FALSE(link->SWT_dropIntoSupport(link->ca_getNumberOfChildren(), &data));
    EXPECT_FALSE(link->SWT_dropInto(link->ca_getNumberOfChildren(), &data));
    EXPECT_FALSE(link->SWT_dropSupport(&data));
    // A refused drop must leave the dragged box where it was, still a child of the scene.
    EXPECT_EQ(loose->getParentGroup(), scene.get());
}

TEST_F(GroupLinkFixture, LoopsAreRefusedOrMirroredAsEmptyPlaces)
{
    const auto link = linkTo(group.get());
    // the link inside its own target: refused by choice
    const auto inside = add(group.get(), SelfRef::sCreate<InternalLinkGroupBox>(nullptr, false));
    EXPECT_FALSE(inside->getBoxTargetProperty()->acceptsTarget(group.get()));
    EXPECT_FALSE(inside->getBoxTargetProperty()->acceptsTarget(scene.get()));
    // setLinkTarget makes the same check as the chooser, so the target stays null; the plain
    // setTarget further down does not.
    inside->setLinkTarget(group.get());
    EXPECT_EQ(inside->getLinkTarget(), nullptr);
    // moved in later: the place that would hold the link stays empty
    group->insertContained(0, link->ref<InternalLinkGroupBox>());
    EXPECT_EQ(link->getParentGroup(), group.get());
    // The mirror keeps an empty place for the link itself, so the indexes of both lists still
    // match and later changes by index hit the right inner link.
    ASSERT_EQ(link->getContainedBoxesCount(), group->getContainedBoxesCount());
    EXPECT_EQ(link->getContainedBoxes().first()->getLinkTarget(), nullptr);
    // Both calls go through the contents and have to come back despite the loop.
    link->prp_getIdenticalRelRange(0);
    link->anim_setAbsFrame(3);
    // a file may close it too
    inside->getBoxTargetProperty()->setTarget(group.get());
    EXPECT_EQ(inside->getContainedBoxesCount(), group->getContainedBoxesCount());
    EXPECT_EQ(deferredReports().count(), 1);
}

} // namespace

namespace {

// A layer holding a group of two null objects and a link to the group.
qsptr<ContainerBox> linkedTree()
{
    const auto root = SelfRef::sCreate<ContainerBox>("root", kBoxType::layer);
    const auto group = SelfRef::sCreate<ContainerBox>("Group", kBoxType::group);
    root->addContained(group);
    for (const auto name : {"a", "b"}) {
        const auto box = SelfRef::sCreate<NullObject>();
        box->prp_setName(name);
        // Inserting at the current count keeps the order a, b.
        group->insertContained(group->getContained().count(), box);
    }
    // Index 1 puts the link behind the group. The expectations below take the group as the first
    // box and the link as the last.
    root->insertContained(1, group->createLink(false));
    return root;
}

void expectMirrorOfGroup(const ContainerBox& root)
{
    // The assertions leave just this helper when they fail, and they guard the pointers and
    // indexes used after them.
    ASSERT_EQ(root.getContainedBoxesCount(), 2);
    const auto group = root.getContainedBoxes().first()->toContainerBox();
    const auto link = dynamic_cast<InternalLinkGroupBox*>(root.getContainedBoxes().last());
    ASSERT_TRUE(group && link);
    EXPECT_EQ(link->getLinkTarget(), group);
    ASSERT_EQ(link->getContainedBoxesCount(), 2);
    // Compares by index: each inner link must point at the box in the same place of the group that
    // was read, so the targets belong to the new tree and not to the written one.
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(link->getContainedBoxes().at(i)->getLinkTarget(),
                  group->getContainedBoxes().at(i));
}

TEST(GroupLinkRecords, ContentsComeBackFromTheTargetInBothFormats)
{
    const auto root = linkedTree();
    {
        SCOPED_TRACE("binary");
        const auto read = binaryRoundTrip(*root);
        expectMirrorOfGroup(*read);
    }
    {
        SCOPED_TRACE("zipped XML");
        QTemporaryDir dir;
        const QString file = dir.filePath("links.xkl");
        {
            // The write ids and the saver live in their own block, and close() finishes the
            // archive before the loader opens the same path.
            RuntimeIdToWriteId ids;
            const auto saver = std::make_shared<XklZipFileSaver>();
            saver->setPath(file);
            root->writeBoxOrSoundXKL(saver, ids, "scene/");
            saver->close();
        }
        // Writing leaves entries in a static list, so it is cleared before the same tree is read
        // back.
        BoundingBox::sClearWriteBoxes();
        const auto read = SelfRef::sCreate<ContainerBox>(kBoxType::layer);
        {
            ZipFileLoader loader;
            loader.setZipPath(file);
            // A separate id map for reading, so nothing recorded during the write can help to find
            // the targets.
            RuntimeIdToWriteId ids;
            XklReadBoxesHandler handler;
            read->readBoxOrSoundXKL(handler, loader, "scene/", ids);
        }
        // Checked after the handler and the loader are gone, so the links must hold their targets
        // without them.
        expectMirrorOfGroup(*read);
    }
}

} // namespace
