#include "core/Animators/recordhelpers.h"
#include "core/Animators/streamtable.h"
#include "core/Animators/testanimators.h"
#include "testbox.h"
#include "testeffects.h"

#include "Animators/customproperties.h"
#include "Animators/qrealanimator.h"
#include "BlendEffects/blendeffectcollection.h"
#include "Timeline/durationrectangle.h"

#include <gtest/gtest.h>

namespace {

TEST(BoundingBox, DocumentAndWriteIds)
{
    auto a = SelfRef::sCreate<TestBox>("a");
    auto b = SelfRef::sCreate<TestBox>("b");
    auto c = SelfRef::sCreate<TestBox>("c");
    const int n = a->getDocumentId();
    EXPECT_EQ(b->getDocumentId(), n + 1);
    EXPECT_EQ(c->getDocumentId(), n + 2);
    EXPECT_EQ(BoundingBox::sGetBoxByDocumentId(n + 1), b.get());
    b.reset();
    EXPECT_EQ(BoundingBox::sGetBoxByDocumentId(n + 1), nullptr);

    // ids of a save run from 0 in the order boxes are first referred to
    EXPECT_EQ(c->getWriteId(), 0);
    EXPECT_EQ(a->getWriteId(), 1);
    EXPECT_EQ(c->getWriteId(), 0);
    BoundingBox::sClearWriteBoxes();
    EXPECT_EQ(a->getWriteId(), 0);
    // a box gone during a save is forgotten by the save
    auto gone = SelfRef::sCreate<TestBox>("gone");
    EXPECT_EQ(gone->getWriteId(), 1);
    gone.reset();
    BoundingBox::sClearWriteBoxes();
}

TEST(BoundingBox, CustomPropertiesAreAHiddenChildShownUndoably)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto box = SelfRef::sCreate<TestBox>();
    scene->ca_addChild(box);
    scene->newUndoRedoSet();
    const auto props = box->getCustomProperties();
    EXPECT_EQ(box->ca_getChildAt(0), props);
    EXPECT_FALSE(props->SWT_isVisible());
    box->setCustomPropertiesVisible(false);
    EXPECT_FALSE(scene->newUndoRedoSet());
    box->setCustomPropertiesVisible(true);
    EXPECT_TRUE(scene->newUndoRedoSet());
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Custom Properties");
    scene->undo();
    EXPECT_FALSE(props->SWT_isVisible());
}

TEST(BoundingBox, BinaryRecordWithRangeAndProperties)
{
    TestBox src("source");
    src.getCustomProperties()->addPropertyOfType<QrealAnimator>("gain")->setCurrentBaseValue(3);
    src.createDurationRectangle();
    src.getDurationRectangle()->setValues({4, -2, 30});
    const auto data = tabled::write([&](kWriteStream& dst) { src.writeBoundingBox(dst); });
    BoundingBox::sClearWriteBoxes();

    TestBox dst("other");
    tabled::read(data, [&](kReadStream& s) {
        dst.readBoundingBox(s);
        EXPECT_EQ(s.getBoxByReadId(0), &dst);
    });
    EXPECT_EQ(dst.prp_getName(), "source");
    ASSERT_TRUE(dst.hasDurationRectangle());
    EXPECT_TRUE(dst.getDurationRectangle()->getValues() == src.getDurationRectangle()->getValues());
    ASSERT_EQ(dst.getCustomProperties()->ca_getNumberOfChildren(), 1);
    EXPECT_DOUBLE_EQ(
        dst.getCustomProperties()->ca_getChildAt<QrealAnimator>(0)->getCurrentBaseValue(), 3);
}

// A box whose own data follows the object record, as every box kind's does.
class BoxWithData : public TestBox
{
public:
    using TestBox::TestBox;
    void prp_writeProperty_impl(kWriteStream& dst) const override
    {
        TestBox::prp_writeProperty_impl(dst);
        dst << fData;
    }
    void prp_readProperty_impl(kReadStream& src) override
    {
        TestBox::prp_readProperty_impl(src);
        src >> fData;
    }
    int fData = 0;
};

QByteArray streamed(const std::function<void(kWriteStream&)>& writer)
{
    return records::write(writer);
}

TEST(BoundingBox, BinaryRecordIsExact)
{
    BoxWithData box("named");
    box.fData = 77;
    box.setLocked(true);
    box.createDurationRectangle();
    box.getDurationRectangle()->setValues({2, -1, 12});
    box.setBlendModeSk(kBlendMode::kMultiply);
    const auto referredFirst = SelfRef::sCreate<TestBox>();
    EXPECT_EQ(referredFirst->getWriteId(), 0);

    QByteArray expected;
    for (const auto& child : box.ca_getChildren())
        expected += streamed([&](kWriteStream& s) { child->prp_writeProperty(s); });
    expected += streamed([&](kWriteStream& s) {
        s << true << true << true << -1 << 12 << 2 << QString("named") << 77;
        box.SWT_writeAbstraction(s);
        s << 1 << qint32(kBlendMode::kMultiply);
    });
    EXPECT_EQ(streamed([&](kWriteStream& s) { box.writeBoundingBox(s); }), expected);
    EXPECT_EQ(streamed([&](kWriteStream& s) { box.writeIdentifier(s); }),
              (records::Bytes() << qint32(kBoxType::rectangle)).fData);
    BoundingBox::sClearWriteBoxes();
    EXPECT_EQ(box.getWriteId(), 0);
    BoundingBox::sClearWriteBoxes();
}

// Up to version 9 the name followed the whole object record, each box kind's own
// data included, and no tree-view state was stored.
TEST(BoundingBox, Version9RecordsCarryTheNameAfterTheBoxData)
{
    // each number of a version-9 file: no keys, its value and an unused text
    BoxWithData fresh;
    QByteArray children;
    fresh.ca_execOnDescendants([&](Property* prop) {
        if (const auto value = qobject_cast<QrealAnimator*>(prop)) {
            children += streamed(
                [&](kWriteStream& s) { s << 0 << value->getCurrentBaseValue() << QString(); });
        }
    });
    const auto record = children + streamed([](kWriteStream& s) {
                            s << true << false << false << 31 << QString("old name") << 4
                              << qint32(kBlendMode::kScreen);
                        });
    BoxWithData read;
    records::read(record, 9, [&](kReadStream& s) {
        read.readBoundingBox(s);
        EXPECT_TRUE(s.device()->atEnd());
        EXPECT_EQ(s.getBoxByReadId(4), &read);
    });
    EXPECT_EQ(read.prp_getName(), "old name");
    EXPECT_EQ(read.fData, 31);
    EXPECT_EQ(read.getBlendMode(), kBlendMode::kScreen);
}

TEST(BoundingBox, UndoNamesSayWhatTheStepDoes)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto box = SelfRef::sCreate<TestBox>();
    const auto effect = SelfRef::sCreate<TestBlendEffect>();
    scene->ca_addChild(box);
    box->getBlendEffectCollection()->addChild(effect);
    scene->newUndoRedoSet();
    const auto state = [&]() {
        return QString("%1 %2 %3 %4")
            .arg(box->isVisible())
            .arg(effect->isVisible())
            .arg(int(box->getBlendMode()))
            .arg(box->blendEffectsEnabled());
    };
    struct Step
    {
        QString name;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"Hide", [&]() { box->hide(); }},
        {"Show", [&]() { box->show(); }},
        {"Hide Effect", [&]() { effect->setVisible(false); }},
        {"Show Effect", [&]() { effect->switchVisible(); }},
        {"Set Blend Mode", [&]() { box->setBlendModeSk(kBlendMode::kDarken); }},
        {"Blend Effects", [&]() { box->setBlendEffectsVisible(true); }},
    };
    QStringList states{state()};
    for (const auto& step : steps) {
        step.act();
        // a second call with the same value records nothing
        step.act();
        EXPECT_TRUE(scene->newUndoRedoSet()) << step.name;
        EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo " + step.name);
        states << state();
    }
    for (int i = int(std::size(steps)) - 1; i >= 0; i--) {
        scene->undo();
        EXPECT_EQ(state(), states.at(i)) << steps[i].name;
        EXPECT_EQ(scene->getUndoRedoStack()->redoText(), "Redo " + steps[i].name);
    }
    for (int i = 0; i < int(std::size(steps)); i++) {
        scene->redo();
        EXPECT_EQ(state(), states.at(i + 1)) << steps[i].name;
    }
}

TEST(BoundingBox, LockingTakesTheBoxOutOfTheSelection)
{
    const auto scene = SelfRef::sCreate<Canvas>();
    const auto box = SelfRef::sCreate<TestBox>();
    scene->ca_addChild(box);
    scene->newUndoRedoSet();
    scene->addBoxToSelection(box.get());
    box->lock();
    EXPECT_TRUE(scene->getSelectedBoxes().isEmpty());
    EXPECT_FALSE(scene->newUndoRedoSet());
    scene->addBoxToSelection(box.get());
    box->unlock();
    EXPECT_TRUE(scene->getSelectedBoxes().isEmpty());
}

} // namespace
