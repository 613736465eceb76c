/*
 * Exercises a property that points at another box, using a scene with an owner, two candidate
 * boxes of different types and a group. Targets arrive by drop, by user action, by plain setting,
 * by undo and by reading records, and the tests check which are accepted and which changes can be
 * undone. Two paths finish late: a target leaving the scene is let go only when
 * SimpleTask::sProcessAll runs, and a link read from binary or XML data is resolved once the read
 * is over.
 */
#include "core/Boxes/testbox.h"
#include "recordhelpers.h"
#include "streamtable.h"
#include "testanimators.h"

#include "Animators/boxtargetproperty.h"
#include "Animators/qrealanimator.h"
#include "Private/Tasks/simpletask.h"
#include "kmimedata.h"

#include <gtest/gtest.h>

namespace {

// a box that links to another, in a scene with two more boxes and a group
class LinkFixture : public ::testing::Test
{
protected:
    LinkFixture()
    {
        owner->ca_addChild(link);
        scene->ca_addChild(owner);
        scene->ca_addChild(target);
        scene->ca_addChild(other);
        scene->ca_addChild(group);
        scene->newUndoRedoSet();
        QObject::connect(link.get(), &BoxTargetProperty::targetSet,
                         [this](BoundingBox* box) { targetsSet << box; });
    }
    // Runs what is still queued while the scene and boxes exist, since members are destroyed only
    // after this body.
    ~LinkFixture() override { SimpleTask::sProcessAll(); }

    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<TestBox> owner = SelfRef::sCreate<TestBox>("owner");
    qsptr<TestBox> target = SelfRef::sCreate<TestBox>("target");
    qsptr<OtherTestBox> other = SelfRef::sCreate<OtherTestBox>("other");
    qsptr<StaticComplexAnimator> group = SelfRef::sCreate<StaticComplexAnimator>("group");
    qsptr<BoxTargetProperty> link = SelfRef::sCreate<BoxTargetProperty>("target");
    QList<BoundingBox*> targetsSet;
};

TEST_F(LinkFixture, DropsAcceptOneValidBoxThatIsNotTheOwner)
{
    const auto property = SelfRef::sCreate<QrealAnimator>("not a box");
    struct Case
    {
        const char* what;
        QList<QObject*> objects;
        bool withValidator;
        bool accepted;
    };
    const Case cases[] = {
        {"one box", {target.get()}, false, true},
        {"one box among other objects", {property.get(), target.get()}, false, true},
        {"two boxes", {target.get(), other.get()}, false, false},
        {"the owner", {owner.get()}, false, false},
        {"no box", {property.get()}, false, false},
        {"box of the wanted kind", {other.get()}, true, true},
        {"box of another kind", {target.get()}, true, false},
    };
    for (const auto& c : cases) {
        // The validator stays on the link once set, so the cases that need it come last.
        if (c.withValidator)
            link->setValidator<OtherTestBox>();
        kMimeData data(c.objects);
        EXPECT_EQ(link->SWT_dropSupport(&data), c.accepted) << c.what;
        EXPECT_EQ(link->SWT_drop(&data), c.accepted) << c.what;
        EXPECT_EQ(link->getTarget() != nullptr, c.accepted) << c.what;
        // Empties the link between cases, so a refused drop leaves null instead of the previous
        // case's box.
        link->setTarget(nullptr);
    }
    QMimeData plain;
    EXPECT_FALSE(link->SWT_dropSupport(&plain));

    // a link not inside any box takes every box
    BoxTargetProperty loose("loose");
    // The same box was refused above because link is its child; loose has no owner to compare
    // with.
    kMimeData ownerData({owner.get()});
    EXPECT_TRUE(loose.SWT_dropSupport(&ownerData));
}

TEST_F(LinkFixture, UserChoiceRefusesWhatDropsRefuse)
{
    link->setValidator<OtherTestBox>();
    // The owner is a plain TestBox as well, so here the validator would refuse it on its type
    // alone.
    for (BoundingBox* const refused :
         {static_cast<BoundingBox*>(target.get()), static_cast<BoundingBox*>(owner.get())}) {
        link->setTargetAction(refused);
        EXPECT_EQ(link->getTarget(), nullptr) << refused->prp_getName().toStdString();
        EXPECT_FALSE(scene->newUndoRedoSet());
    }
    link->setTargetAction(other.get());
    EXPECT_EQ(link->getTarget(), other.get());
}

TEST_F(LinkFixture, SettingIsOneUndoStepAndTheSameTargetRecordsNothing)
{
    QList<std::pair<BoundingBox*, BoundingBox*>> started;
    QObject::connect(
        link.get(), &BoxTargetProperty::setActionStarted,
        [&started](BoundingBox* a, BoundingBox* b) { started << std::make_pair(a, b); });
    // The link is already empty, so choosing null is no change and opens no undo step.
    link->setTargetAction(nullptr);
    EXPECT_FALSE(scene->newUndoRedoSet());
    link->setTargetAction(target.get());
    EXPECT_TRUE(scene->newUndoRedoSet());
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Set Box Target");
    link->setTargetAction(target.get());
    EXPECT_FALSE(scene->newUndoRedoSet());
    // Of the three choices only the middle one changed the target, so one action started and one
    // target was announced.
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(targetsSet, QList<BoundingBox*>({target.get()}));

    link->setTargetAction(other.get());
    scene->newUndoRedoSet();
    scene->undo();
    EXPECT_EQ(link->getTarget(), target.get());
    scene->redo();
    EXPECT_EQ(link->getTarget(), other.get());
}

TEST_F(LinkFixture, UndoAfterTheOldTargetIsGoneSetsNone)
{
    auto doomed = SelfRef::sCreate<TestBox>("doomed");
    scene->ca_addChild(doomed);
    link->setTarget(doomed.get());
    scene->newUndoRedoSet();
    link->setTargetAction(target.get());
    scene->newUndoRedoSet();
    // Both the scene's and the test's references have to go before the undo, or the old target
    // would still be alive to return to.
    scene->ca_removeChild(doomed);
    doomed.reset();
    scene->undo();
    EXPECT_EQ(link->getTarget(), nullptr);
    scene->redo();
    EXPECT_EQ(link->getTarget(), target.get());
}

TEST_F(LinkFixture, LeavingTheSceneClearsOnceDeferredCallsRun)
{
    link->setTarget(target.get());
    // moving within the scene keeps the link
    scene->ca_removeChild(target);
    // The target goes out and back in before the queued calls run, so by then it is in the scene
    // again, now through the group.
    group->ca_addChild(target);
    SimpleTask::sProcessAll();
    EXPECT_EQ(link->getTarget(), target.get());

    group->ca_removeChild(target);
    EXPECT_EQ(link->getTarget(), target.get());
    SimpleTask::sProcessAll();
    EXPECT_EQ(link->getTarget(), nullptr);
    EXPECT_TRUE(scene->newUndoRedoSet());
    // Clearing counts as a recorded change, so undo points the link at the target again.
    scene->undo();
    EXPECT_EQ(link->getTarget(), target.get());

    // a destroyed target reads as none at once
    auto temp = SelfRef::sCreate<TestBox>("temp");
    link->setTarget(temp.get());
    // This drops the last reference held here; the link must not keep the box alive, and no queued
    // call is needed.
    temp.reset();
    EXPECT_EQ(link->getTarget(), nullptr);
}

TEST_F(LinkFixture, BinaryLinksResolveAfterTheRead)
{
    link->setTarget(target.get());
    const auto data = tabled::write([&](kWriteStream& dst) {
        target->writeBoundingBox(dst);
        link->prp_writeProperty(dst);
    });
    BoundingBox::sClearWriteBoxes();

    // the box read in the same file wins over the live one with the document id
    TestBox readBox("target");
    BoxTargetProperty readLink("target");
    tabled::read(data, [&](kReadStream& src) {
        readBox.readBoundingBox(src);
        readLink.prp_readProperty(src);
        EXPECT_EQ(readLink.getTarget(), nullptr); // not before the read is over
    });
    EXPECT_EQ(readLink.getTarget(), &readBox);

    struct Case
    {
        bool ownBytes; // the clipboard's or a duplicate's, not a file's
        int writeId;
        int documentId;
        BoundingBox* expected;
    };
    // Write id 5 matches no box in these reads, so own bytes fall back to the document id: the
    // target's id finds it and -7 finds nothing, giving null. For a file the fallback is not used.
    // With -1 for both ids the link is left alone.
    const Case cases[] = {
        {true, -1, target->getDocumentId(), target.get()}, // pasted: found by document id
        {true, 5, target->getDocumentId(), target.get()},  // write id unknown in this read
        {true, 5, -7, nullptr},
        {true, -1, -1, other.get()}, // no link stored: the target stays
        // a file's document ids are another process's numbers: they name nothing here
        {false, -1, target->getDocumentId(), nullptr},
        {false, 5, target->getDocumentId(), nullptr},
        {false, -1, -1, other.get()},
    };
    for (const auto& c : cases) {
        BoxTargetProperty fromIds("ids");
        // Starting from other tells a link that was cleared from one that was left as it was.
        fromIds.setTarget(other.get());
        const auto ids =
            tabled::write([&](kWriteStream& dst) { dst << c.writeId << c.documentId; });
        const auto reader = [&](kReadStream& src) { fromIds.prp_readProperty_impl(src); };
        if (c.ownBytes)
            kReadStream::sReadTabled(ids, reader);
        else
            tabled::read(ids, reader);
        EXPECT_EQ(fromIds.getTarget(), c.expected)
            << c.ownBytes << " " << c.writeId << " " << c.documentId;
    }
}

TEST_F(LinkFixture, XmlLinksResolveAfterTheRead)
{
    records::XmlContext ctx;
    link->setTarget(target.get());
    const auto boxEle = target->prp_writePropertyXKL(ctx.exporter());
    const auto linkEle = link->prp_writePropertyXKL(ctx.exporter());
    EXPECT_EQ(linkEle.tagName(), "ObjectLink");
    EXPECT_EQ(linkEle.attribute("targetId"), boxEle.attribute("id"));
    BoundingBox::sClearWriteBoxes();

    TestBox readBox("target");
    BoxTargetProperty readLink("target");
    BoxTargetProperty unresolved("unresolved");
    unresolved.setTarget(other.get());
    {
        // The end of this block destroys the importer and then the handler, and the links are
        // settled by the time it closes; reading the link before its box shows that the order in
        // the data does not matter.
        XklReadBoxesHandler handler;
        XklImporter importer(handler, ctx.fLoader, ctx.fIds, "");
        readLink.prp_readPropertyXKL(linkEle, importer);
        readBox.prp_readPropertyXKL(boxEle, importer);
        auto missing = linkEle.cloneNode().toElement();
        missing.setAttribute("targetId", 99);
        unresolved.prp_readPropertyXKL(missing, importer);
        EXPECT_EQ(readLink.getTarget(), nullptr);
    }
    EXPECT_EQ(readLink.getTarget(), &readBox);
    EXPECT_EQ(unresolved.getTarget(), other.get()); // a box not found leaves the link

    auto broken = linkEle.cloneNode().toElement();
    broken.removeAttribute("targetId");
    // A missing id is an error, unlike an id that names no box.
    EXPECT_THROW(readLink.prp_readPropertyXKL(broken, ctx.importer()), std::exception);
}

} // namespace
