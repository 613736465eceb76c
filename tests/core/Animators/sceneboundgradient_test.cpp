/*
 * Exercises gradients created through a Canvas: their ids, undo steps, frame shift, parent, and
 * binary and XML lists. Each test gets a fresh scene from the fixture. The storage tests write
 * that scene's list and read it into a second Canvas, where a gradient is found by the read-write
 * id it was given during writing. That id is -1 before writing and returns to -1 once cleared.
 */
#include "recordhelpers.h"
#include "streamtable.h"
#include "testanimators.h"

#include "Animators/qrealanimator.h"
#include "Animators/sceneboundgradient.h"
#include "Private/Tasks/simpletask.h"
#include "ReadWrite/filefooter.h"

#include <gtest/gtest.h>

namespace {

struct SceneGradientFixture : public ::testing::Test
{
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
};

TEST_F(SceneGradientFixture, DocumentIdsCountAcrossScenesAndReadWriteIdsStartUnset)
{
    const auto other = SelfRef::sCreate<Canvas>();
    const auto a = scene->createNewGradient();
    const auto b = other->createNewGradient();
    const auto c = scene->createNewGradient();
    // The counter is shared by both scenes, so a, b and c get n, n + 1 and n + 2. Comparing with a
    // keeps the test independent of gradients made earlier in the process.
    EXPECT_EQ(b->getDocumentId(), a->getDocumentId() + 1);
    EXPECT_EQ(c->getDocumentId(), a->getDocumentId() + 2);
    for (const auto gradient : {a, b, c}) {
        EXPECT_EQ(gradient->getReadWriteId(), -1);
        EXPECT_EQ(gradient->prp_getTotalFrameShift(), 0);
    }
    EXPECT_EQ(scene->getGradientWithDocumentId(c->getDocumentId()), c);
    // The lookup covers the scene's own gradients only, although b's id lies between two of them.
    EXPECT_EQ(scene->getGradientWithDocumentId(b->getDocumentId()), nullptr);
}

TEST_F(SceneGradientFixture, CreateAndRemoveAreUndoStepsAndRemovalIsAnnounced)
{
    // Each call closes the step gathered so far, so the undo text read afterwards names just the
    // action in between.
    scene->newUndoRedoSet();
    const auto gradient = scene->createNewGradient();
    scene->newUndoRedoSet();
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Create Gradient");
    // a gradient no box uses still records its edits in its scene
    gradient->addColor(Qt::red);
    scene->newUndoRedoSet();
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Insert color");

    int removedSignals = 0;
    QObject::connect(gradient, &Gradient::removed, [&]() { removedSignals++; });
    scene->removeGradient(gradient->ref<SceneBoundGradient>());
    scene->newUndoRedoSet();
    EXPECT_EQ(removedSignals, 1);
    EXPECT_TRUE(scene->getGradients().isEmpty());
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Remove Gradient");
    // One undo takes back the whole removal and puts the gradient in the scene's list again.
    scene->undo();
    EXPECT_EQ(scene->getGradients().count(), 1);
}

TEST_F(SceneGradientFixture, InheritedFrameShiftIsIgnored)
{
    const auto gradient = scene->createNewGradient();
    gradient->addColor(Qt::red);
    const auto stop = gradient->ca_getChildAt<ColorAnimator>(0);
    stop->anim_setRecording(true);
    scene->anim_setAbsFrame(5);
    stop->anim_saveCurrentValueAsKey();
    // The scene still stands on frame 5, where the key was just saved, so with recording on the
    // blue goes into that key.
    stop->setColor(Qt::blue);
    scene->anim_setAbsFrame(0);

    const auto parent = SelfRef::sCreate<StaticComplexAnimator>("shifted");
    scene->ca_addChild(parent);
    // If the gradient followed this shift, its total shift would be 10 and its key would leave
    // scene frame 5.
    parent->prp_setInheritedFrameShift(10, scene.get());
    parent->ca_addChild(gradient->ref<SceneBoundGradient>());
    EXPECT_EQ(gradient->prp_getTotalFrameShift(), 0);
    EXPECT_EQ(gradient->prp_getInheritedFrameShift(), 0);
    // the key stays on scene frame 5, and the parent shows it there
    EXPECT_TRUE(gradient->anim_getKeyAtRelFrame(5));
    EXPECT_EQ(gradient->getQGradientStops(5.).first().second, QColor(Qt::blue));
    // The parent does follow the shift, so scene frame 5 has to be converted to its relative frame
    // before asking for the key.
    EXPECT_TRUE(parent->anim_getKeyAtRelFrame(parent->prp_absFrameToRelFrame(5)));
}

TEST_F(SceneGradientFixture, LetGoByItsUserTheGradientHangsUnderItsScene)
{
    const auto gradient = scene->createNewGradient();
    const auto user = SelfRef::sCreate<StaticComplexAnimator>("user");
    scene->ca_addChild(user);
    user->ca_addChild(gradient->ref<SceneBoundGradient>());
    EXPECT_EQ(gradient->getParent(), user.get());
    user->ca_removeChild(gradient->ref<SceneBoundGradient>());
    // Removal from the user hands the gradient back to the scene, not to a null parent.
    EXPECT_EQ(gradient->getParent(), scene.get());
    EXPECT_EQ(gradient->getParentScene(), scene.get());
}

TEST_F(SceneGradientFixture, BinaryListWritesIdsThenRecordsAndReadsThemBack)
{
    // Creation order decides the ids: red is written as 0 and green as 1.
    for (const auto& color : {QColor(Qt::red), QColor(Qt::green)})
        scene->createNewGradient()->addColor(color);
    const auto data = tabled::write([&](kWriteStream& dst) { scene->writeGradients(dst); });
    EXPECT_EQ(scene->getGradients().at(1)->getReadWriteId(), 1);
    records::Bytes head;
    // The stream opens with the count, 2, and then the id of the first gradient, 0.
    head << qint32(2) << qint32(0);
    EXPECT_TRUE(data.startsWith(head.fData));

    const auto read = SelfRef::sCreate<Canvas>();
    tabled::read(data, [&](kReadStream& src) { read->readGradients(src); });
    ASSERT_EQ(read->getGradients().count(), 2);
    EXPECT_EQ(read->getGradientWithRWId(1)->getFirstQGradientStopQColor(), QColor(Qt::green));
    // Reading must leave nothing to undo, although it creates gradients and colours.
    EXPECT_EQ(read->getUndoRedoStack()->undoSetCount(), 0);

    scene->clearGradientRWIds();
    read->clearGradientRWIds();
    // Pending tasks are run before the ids are checked, so a clearing that waits in the queue has
    // taken effect.
    SimpleTask::sProcessAll();
    for (const auto& canvas : {scene, read}) {
        for (const auto& gradient : canvas->getGradients())
            EXPECT_EQ(gradient->getReadWriteId(), -1);
    }
}

TEST_F(SceneGradientFixture, XmlListLeavesOutGradientsWithoutStops)
{
    scene->createNewGradient()->addColor(Qt::red);
    scene->createNewGradient();
    scene->createNewGradient()->addColor(Qt::blue);
    records::XmlContext xml;
    const auto ele = scene->writeGradientsXKL(xml.exporter());
    EXPECT_EQ(ele.tagName(), "Gradients");
    QStringList ids;
    for (auto g = ele.firstChildElement(); !g.isNull(); g = g.nextSiblingElement())
        ids << g.tagName() + g.attribute("id");
    // The gradient without stops gets no element but still uses up id 1, so the last one keeps id
    // 2.
    EXPECT_EQ(ids, (QStringList{"Gradient0", "Gradient2"}));

    const auto read = SelfRef::sCreate<Canvas>();
    read->readGradientsXKL(ele, xml.importer());
    ASSERT_EQ(read->getGradients().count(), 2);
    // Two gradients were read, yet the last answers to 2: the id comes from the file and is not an
    // index into the list.
    EXPECT_EQ(read->getGradientWithRWId(2)->getFirstQGradientStopQColor(), QColor(Qt::blue));
}

} // namespace
