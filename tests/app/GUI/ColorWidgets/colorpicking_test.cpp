/*
 * Checks the widgets for picking, saving and editing colours by sending them events or setting
 * their values directly. Hooks in ModalHooks replace the grab of the screen and the popup menu, so
 * their answers are known beforehand. The picker goes away through a deletion posted for later,
 * which the tests have to deliver themselves. Bookmarks are kept in the document, which outlives a
 * test, so they are removed after each test that adds them.
 */
#include "GUI/ColorWidgets/colorpickingwidget.h"
#include "GUI/ColorWidgets/colorvaluerect.h"
#include "GUI/ColorWidgets/paintcolorwidget.h"
#include "GUI/ColorWidgets/savedcolorbutton.h"
#include "GUI/ColorWidgets/savedcolorswidget.h"
#include "document.h"
#include "modalhooks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// deleteLater() posts an event that is otherwise handled on a return to the event loop, which
// these tests do not run. A null receiver means the events of all objects.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void sendPress(QWidget* widget, const QPoint& pos, const Qt::MouseButton button)
{
    QMouseEvent event(QEvent::MouseButtonPress, pos, widget->mapToGlobal(pos), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A grabbed screen of four quarters: red, green, blue and white.
QImage quarters()
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // The upper half is red left of x = 20 and green from there on, so (5, 5) is red and (30, 5)
    // is green. The lower right quarter keeps the white of the fill.
    for (int y = 0; y < 20; y++) {
        for (int x = 0; x < 40; x++)
            image.setPixelColor(x, y, x < 20 ? Qt::red : Qt::green);
    }
    for (int y = 20; y < 40; y++) {
        for (int x = 0; x < 20; x++)
            image.setPixelColor(x, y, Qt::blue);
    }
    return image;
}

class PickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hook is shared by the process, so the one found here is kept for TearDown to put
        // back.
        mOld = ModalHooks::sSetScreenGrabHook([](QScreen*) { return quarters(); });
    }
    void TearDown() override
    {
        ModalHooks::sSetScreenGrabHook(mOld);
        runDeferredDeletes();
    }
    ModalHooks::ScreenGrabHook mOld;
};

TEST_F(PickerTest, AClickBeforeAnyMovePicksThePixelUnderIt)
{
    const struct
    {
        QPoint pos;
        QColor color;
    } cases[] = {{{5, 5}, Qt::red}, {{30, 5}, Qt::green}, {{5, 30}, Qt::blue}};
    for (const auto& c : cases) {
        // There is no delete here: the picker goes away by itself after the click, and the
        // QPointer turns null to show it.
        QPointer<ColorPickingWidget> picker = new ColorPickingWidget(nullptr);
        QSignalSpy selected(picker.data(), &ColorPickingWidget::colorSelected);
        sendPress(picker, c.pos, Qt::LeftButton);
        ASSERT_EQ(selected.count(), 1);
        EXPECT_EQ(selected.first().at(0).value<QColor>(), c.color);
        runDeferredDeletes();
        EXPECT_TRUE(picker.isNull());
    }
}

TEST_F(PickerTest, AnyOtherWayOutPicksNothing)
{
    const struct
    {
        const char* what;
        std::function<void(QWidget*)> leave;
        bool closes;
    } cases[] = {
        {"right click",
         [](QWidget* w) {
             sendPress(w, {5, 5}, Qt::RightButton);
         },
         true},
        {"a key",
         [](QWidget* w) {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(w, &key);
         },
         true},
        {"a repeated key",
         [](QWidget* w) {
             // The last argument marks an automatic repeat, such as comes from a key still held
             // down from before the picker opened.
             QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", true);
             QApplication::sendEvent(w, &key);
         },
         false},
        {"middle click",
         [](QWidget* w) {
             sendPress(w, {5, 5}, Qt::MiddleButton);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<ColorPickingWidget> picker = new ColorPickingWidget(nullptr);
        QSignalSpy selected(picker.data(), &ColorPickingWidget::colorSelected);
        // the swatch follows the pointer
        QMouseEvent move(QEvent::MouseMove, QPointF(30, 30), QPointF(30, 30), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(picker, &move);
        // (30, 30) lies in the white quarter. The picker thus holds a colour before it is left,
        // and still none may be sent.
        EXPECT_EQ(picker->pickedColor(), QColor(Qt::white));
        c.leave(picker);
        runDeferredDeletes();
        EXPECT_EQ(picker.isNull(), c.closes);
        EXPECT_EQ(selected.count(), 0);
        // Frees the picker in the cases that leave it open; in the others the pointer is null and
        // the delete does nothing.
        delete picker.data();
    }
}

class SavedColorsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        while (!document().getColorBookmarks().isEmpty())
            document().removeBookmarkColor(document().getColorBookmarks().first());
        runDeferredDeletes();
    }
    static Document& document() { return *Document::sInstance; }
};

TEST_F(SavedColorsTest, FollowsTheBookmarksAndMarksEqualColours)
{
    const QColor half(255, 0, 0, 128);
    document().addBookmarkColor(Qt::red);
    QWidget parent;
    const auto saved = new SavedColorsWidget(&parent);
    // isHidden() is asked instead of isVisible(), which would be false throughout because the
    // parent is never shown.
    EXPECT_FALSE(saved->isHidden());
    ASSERT_EQ(saved->buttons().count(), 1);
    document().addBookmarkColor(half);
    ASSERT_EQ(saved->buttons().count(), 2);
    // equal RGB, different alpha: a different colour
    saved->setColor(Qt::red);
    EXPECT_TRUE(saved->buttons().at(0)->isSelected());
    EXPECT_FALSE(saved->buttons().at(1)->isSelected());
    // two buttons of one colour are both marked
    saved->addColor(half);
    saved->setColor(half);
    EXPECT_FALSE(saved->buttons().at(0)->isSelected());
    EXPECT_TRUE(saved->buttons().at(1)->isSelected());
    EXPECT_TRUE(saved->buttons().at(2)->isSelected());
    QSignalSpy chosen(saved, &SavedColorsWidget::colorSet);
    sendPress(saved->buttons().at(0), {2, 2}, Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().at(0).value<QColor>(), QColor(Qt::red));

    // Answers in place of the menu by choosing its first entry, which removes the colour; an empty
    // menu would give null.
    const auto old = ModalHooks::sSetMenuHook(
        [](QMenu* menu, const QPoint&) { return menu->actions().value(0); });
    const auto restore = qScopeGuard([old] { ModalHooks::sSetMenuHook(old); });
    sendPress(saved->buttons().at(0), {2, 2}, Qt::RightButton);
    runDeferredDeletes();
    EXPECT_EQ(document().getColorBookmarks(), QList<QColor>({half}));
    // The two left are both half, one from the bookmark and one that addColor made without a
    // bookmark. That is why the widget and the document are each told to remove it.
    ASSERT_EQ(saved->buttons().count(), 2);
    saved->removeColor(half);
    document().removeBookmarkColor(half);
    EXPECT_TRUE(saved->buttons().isEmpty());
    EXPECT_TRUE(saved->isHidden());
    document().addBookmarkColor(Qt::blue);
    EXPECT_FALSE(saved->isHidden());
}

TEST(PaintColorWidget, GreyShowsHueZeroWhileTheColourKeepsItsHue)
{
    PaintColorWidget editor;
    QSignalSpy changed(&editor, &PaintColorWidget::colorChanged);
    editor.setDisplayedColor(QColor::fromRgbF(0.5, 0.5, 0.5, 0.25));
    EXPECT_EQ(editor.strip(ColorParameter::hue)->value(), 0);
    // QColor gives -1 as the hue of a grey. The strip keeps that as its hue and shows 0 as its
    // value.
    EXPECT_EQ(editor.strip(ColorParameter::hue)->hue(), -1);
    EXPECT_NEAR(editor.strip(ColorParameter::alpha)->value(), 0.25, 1e-3);
    EXPECT_EQ(changed.count(), 0);
    // a strip change makes the colour from every strip's value
    editor.strip(ColorParameter::hsvSaturation)->setValueAndEmitValueChanged(1);
    ASSERT_EQ(changed.count(), 1);
    const QColor made = changed.first().at(0).value<QColor>();
    // Hue 0, saturation 1 and value 0.5 make (0.5, 0, 0), with the alpha of 0.25 carried over.
    EXPECT_NEAR(made.redF(), 0.5, 1e-3);
    EXPECT_NEAR(made.greenF(), 0, 1e-3);
    EXPECT_NEAR(made.alphaF(), 0.25, 1e-3);
}

} // namespace
