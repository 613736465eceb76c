/*
 * Checks a boolean that greys its child animators when it is switched off, using a small container
 * with two children. One test follows the value through a canvas's undo stack, where signals, undo
 * text and the children's state have to move together. The other two send the value through a
 * binary record and an XML element and read it into fresh containers, which need no scene.
 */
#include "recordhelpers.h"
#include "testanimators.h"

#include "Animators/boolpropertycontainer.h"
#include "Animators/qrealanimator.h"

#include <gtest/gtest.h>

namespace {

class Switched : public BoolPropertyContainer
{
public:
    Switched() : BoolPropertyContainer("length inc")
    {
        // The children are built by their member initialisers before the constructor body runs, so
        // ca_addChild gets finished animators.
        ca_addChild(length);
        ca_addChild(step);
    }
    qsptr<QrealAnimator> length = SelfRef::sCreate<QrealAnimator>("length");
    qsptr<QrealAnimator> step = SelfRef::sCreate<QrealAnimator>("step");
    // This is not the opposite of childrenEnabled: with one child greyed both return false, so a
    // half-switched group fails either check.
    bool childrenDisabled() const { return length->SWT_isDisabled() && step->SWT_isDisabled(); }
    bool childrenEnabled() const { return !length->SWT_isDisabled() && !step->SWT_isDisabled(); }
};

class SwitchFixture : public ::testing::Test
{
protected:
    SwitchFixture()
    {
        scene->ca_addChild(group);
        // Closes the set holding whatever adding the group recorded, so a test's first
        // newUndoRedoSet answers for its own changes.
        scene->newUndoRedoSet();
    }
    qsptr<Canvas> scene = SelfRef::sCreate<Canvas>();
    qsptr<Switched> group = SelfRef::sCreate<Switched>();
};

TEST_F(SwitchFixture, SwitchingIsAnUndoStepThatGreysTheChildren)
{
    QList<bool> spy;
    QObject::connect(group.get(), &BoolPropertyContainer::valueChanged,
                     [&spy](bool value) { spy << value; });
    group->setValue(false);
    EXPECT_FALSE(scene->newUndoRedoSet());
    EXPECT_EQ(spy.count(), 0);
    // A new group is off, yet its children are not greyed: greying comes with a change of value.
    EXPECT_TRUE(group->childrenEnabled());

    group->setValue(true);
    EXPECT_TRUE(scene->newUndoRedoSet());
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Enable Property");
    EXPECT_TRUE(group->childrenEnabled());
    group->setValue(false);
    EXPECT_TRUE(scene->newUndoRedoSet());
    EXPECT_EQ(scene->getUndoRedoStack()->undoText(), "Undo Disable Property");
    EXPECT_TRUE(group->childrenDisabled());
    EXPECT_EQ(spy.count(), 2);

    scene->undo();
    EXPECT_TRUE(group->getValue());
    EXPECT_TRUE(group->childrenEnabled());
    scene->undo();
    EXPECT_FALSE(group->getValue());
    EXPECT_TRUE(group->childrenDisabled());
    // Undo announces its changes too: two sets and two undos give four signals.
    EXPECT_EQ(spy, QList<bool>({true, false, true, false}));
}

TEST(BoolPropertyContainer, BinaryRecordHoldsTheValueBeforeTheChildren)
{
    Switched src;
    src.setValue(true);
    src.step->setCurrentBaseValue(4);
    const auto data =
        kelotest::written([&](kWriteStream& dst) { src.prp_writeProperty_impl(dst); });
    EXPECT_EQ(data.at(0), char(1));
    Switched dst;
    kelotest::readFrom(data, FileFooter::sCurrentVersion,
                       [&](kReadStream& s) { dst.prp_readProperty_impl(s); });
    EXPECT_TRUE(dst.getValue());
    EXPECT_DOUBLE_EQ(dst.step->getCurrentBaseValue(), 4);
    EXPECT_TRUE(dst.childrenEnabled());

    // an equal stored value leaves the children as they are
    Switched same;
    // Only one child is greyed by hand, so a read that greyed or freed both would show.
    same.length->SWT_setDisabled(true);
    const auto off =
        kelotest::written([&](kWriteStream& d) { Switched().prp_writeProperty_impl(d); });
    kelotest::readFrom(off, FileFooter::sCurrentVersion,
                       [&](kReadStream& s) { same.prp_readProperty_impl(s); });
    EXPECT_TRUE(same.length->SWT_isDisabled());
    EXPECT_FALSE(same.step->SWT_isDisabled());
}

TEST(BoolPropertyContainer, XmlCheckedIsCaseSensitive)
{
    records::XmlContext ctx;
    Switched src;
    src.setValue(true);
    const auto ele = src.prp_writePropertyXKL(ctx.exporter());
    EXPECT_EQ(ele.attribute("checked"), "true");

    struct Case
    {
        const char* checked;
        bool on;
    };
    const Case cases[] = {{"true", true}, {"True", false}, {"false", false}, {nullptr, false}};
    for (const auto& c : cases) {
        // Each case needs its own clone, because copies of a QDomElement share one node.
        auto copy = ele.cloneNode().toElement();
        if (c.checked)
            copy.setAttribute("checked", c.checked);
        else
            copy.removeAttribute("checked");
        Switched dst;
        dst.prp_readPropertyXKL(copy, ctx.importer());
        EXPECT_EQ(dst.getValue(), c.on) << (c.checked ? c.checked : "(none)");
    }
}

} // namespace
