#include "Animators/coloranimator.h"
#include "Animators/qrealanimator.h"
#include "coloranimatorbutton.h"
#include "colorsetting.h"
#include "kwidgets.h"
#include "pixmapactionbutton.h"
#include "sizesetter.h"

#include "support/kelotest.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// Colour editors that only note what they were asked for.
struct RecordingWidgets : kWidgets
{
    // Keeps the setter so that a test can play the editor's part later. The returned widget is a
    // bare child of the given parent and is deleted with it.
    QWidget* colorWidget(QWidget* parent, const QColor& color, QObject*,
                         const std::function<void(const ColorSetting&)>& setter) override
    {
        plainColors << color;
        lastSetter = setter;
        return new QWidget(parent);
    }
    QWidget* colorWidget(QWidget* parent, ColorAnimator* target) override
    {
        targets << target;
        return new QWidget(parent);
    }

    QList<QColor> plainColors;
    QList<ColorAnimator*> targets;
    std::function<void(const ColorSetting&)> lastSetter;
};

// Restores the interface widget size the buttons follow.
class ActionButtons : public ::testing::Test
{
protected:
    ActionButtons() { kSizesUI::widget.set(20); }
    ~ActionButtons() override { kSizesUI::widget.set(mOldSize); }

private:
    // Initialised before the constructor body runs, so it reads the size in force before 20 is
    // set.
    const int mOldSize = kSizesUI::widget.get();
};

QImage renderedOn(QWidget& widget, const QColor& ground)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(ground);
    // With DrawChildren alone the widget's window background is left out, so the ground colour
    // stays wherever the button paints nothing.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

void press(QWidget& widget)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(2, 2), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

TEST_F(ActionButtons, EveryButtonFollowsTheWidgetSize)
{
    BoxesListActionButton plain;
    PixmapActionButton pixmap;
    ColorAnimatorButton swatch(Qt::red);
    for (QWidget* const button : QList<QWidget*>{&plain, &pixmap, &swatch})
        EXPECT_EQ(button->size(), QSize(20, 20));
    // Changed while the buttons exist: they have to follow a later change too, not just read the
    // size once. Equal minimum and maximum sizes keep a layout from stretching them.
    kSizesUI::widget.set(26);
    for (QWidget* const button : QList<QWidget*>{&plain, &pixmap, &swatch}) {
        EXPECT_EQ(button->minimumSize(), QSize(26, 26));
        EXPECT_EQ(button->maximumSize(), QSize(26, 26));
    }
}

TEST_F(ActionButtons, AnyPressIsReportedAndTaken)
{
    BoxesListActionButton button;
    int presses = 0;
    QObject::connect(&button, &BoxesListActionButton::pressed, [&presses]() { presses++; });
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(2, 2), Qt::MiddleButton, Qt::MiddleButton,
                      Qt::NoModifier);
    // Events start out accepted. Clearing the flag first means the last check cannot pass on that
    // starting value.
    event.ignore();
    QApplication::sendEvent(&button, &event);
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(event.isAccepted());
}

TEST_F(ActionButtons, PixmapButtonDrawsWhatItsFunctionGivesUnscaled)
{
    PixmapActionButton button;
    EXPECT_EQ(renderedOn(button, Qt::blue).pixel(5, 5), QColor(Qt::blue).rgba());

    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::green);
    // The lambda holds this pointer by reference, so a later assignment changes what the button
    // draws without setting the function again. Null stands for nothing to draw.
    const QPixmap* given = nullptr;
    button.setPixmapFunction([&given]() { return given; });
    EXPECT_EQ(renderedOn(button, Qt::blue).pixel(5, 5), QColor(Qt::blue).rgba());

    given = &pixmap;
    const QImage drawn = renderedOn(button, Qt::blue);
    // The 8 by 8 pixmap covers pixels 0 to 7 of the 20 pixel button. Pixel (8, 8) is the first one
    // outside it and would turn green if the pixmap were stretched to fit.
    EXPECT_EQ(drawn.pixel(0, 0), QColor(Qt::green).rgba());
    EXPECT_EQ(drawn.pixel(7, 7), QColor(Qt::green).rgba());
    EXPECT_EQ(drawn.pixel(8, 8), QColor(Qt::blue).rgba());
}

TEST_F(ActionButtons, SwatchShowsTheColourWithAHoverOutlineInside)
{
    ColorAnimatorButton swatch(QColor(10, 200, 30));
    QImage drawn = renderedOn(swatch, Qt::black);
    EXPECT_EQ(drawn.pixel(10, 10), QColor(10, 200, 30).rgba());
    // At size 20 the corners are pixels 0 and 19. Finding the outline on both shows that it is not
    // cut off at the right and bottom edges.
    EXPECT_EQ(drawn.pixel(0, 0), QColor(Qt::white).rgba());
    EXPECT_EQ(drawn.pixel(19, 19), QColor(Qt::white).rgba());

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&swatch, &enter);
    EXPECT_EQ(renderedOn(swatch, Qt::black).pixel(19, 19), QColor(Qt::red).rgba());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&swatch, &leave);
    EXPECT_EQ(renderedOn(swatch, Qt::black).pixel(0, 19), QColor(Qt::white).rgba());
}

TEST_F(ActionButtons, BoundSwatchShowsItsAnimatorUntilItGoes)
{
    auto animator = SelfRef::sCreate<ColorAnimator>();
    animator->setColor(QColor(0, 0, 255));
    ColorAnimatorButton swatch(animator.get());
    // While an animator is bound its colour wins, but the plain colour is still stored and shows
    // again once the animator is gone.
    swatch.setColor(Qt::yellow);
    EXPECT_EQ(swatch.color(), QColor(0, 0, 255));
    animator.reset();
    EXPECT_EQ(swatch.color(), QColor(Qt::yellow));
    swatch.setColorTarget(nullptr);
    EXPECT_EQ(swatch.color(), QColor(Qt::yellow));
}

// counts the paints the swatch receives while shown
struct PaintCounter : QObject
{
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            paints++;
        // False lets the event go on to the swatch, which therefore still paints.
        return false;
    }
    int paints = 0;
};

TEST_F(ActionButtons, OnlyTheThreeColourChannelsRepaintTheSwatch)
{
    const auto animator = SelfRef::sCreate<ColorAnimator>();
    ColorAnimatorButton swatch(animator.get());
    PaintCounter counter;
    swatch.installEventFilter(&counter);
    swatch.show();
    ASSERT_TRUE(kelotest::waitUntil([&]() { return counter.paints > 0; }));
    // Handles what is left over from showing the swatch, so that those paints are not counted
    // against the first channel.
    QApplication::processEvents();

    const struct
    {
        QrealAnimator* channel;
        bool repaints;
    } cases[] = {{animator->getAlphaAnimator(), false},
                 {animator->getVal1Animator(), true},
                 {animator->getVal2Animator(), true},
                 {animator->getVal3Animator(), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel->prp_getName().toStdString());
        counter.paints = 0;
        // Jumps to the other side of 0.5 so that the value really changes: 1 becomes 0.2, and 0.3
        // becomes 0.8.
        c.channel->setCurrentBaseValue(c.channel->getCurrentBaseValue() > 0.5 ? 0.2 : 0.8);
        if (c.repaints) {
            EXPECT_TRUE(kelotest::waitUntil([&]() { return counter.paints > 0; }, 2000));
        } else {
            // give a pending repaint every chance to arrive
            for (int i = 0; i < 20; i++)
                QApplication::processEvents();
            EXPECT_EQ(counter.paints, 0);
        }
    }
}

TEST_F(ActionButtons, EachPressOpensItsOwnColourEditor)
{
    // Not handed to the swatch, yet the presses below are expected to reach it. It has to exist
    // before the first press.
    RecordingWidgets widgets;
    ColorAnimatorButton swatch(QColor(1, 2, 3));
    press(swatch);
    press(swatch);
    const QList<QDialog*> dialogs = swatch.findChildren<QDialog*>();
    ASSERT_EQ(dialogs.count(), 2);
    for (QDialog* const dialog : dialogs) {
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->isModal());
        EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    }
    EXPECT_EQ(widgets.plainColors, (QList<QColor>{QColor(1, 2, 3), QColor(1, 2, 3)}));

    // the unbound editor's colours become the swatch's plain colour
    widgets.lastSetter(
        ColorSetting(ColorMode::hsv, ColorParameter::all, 0, 1, 1, 0.5, ColorSettingType::apply));
    // Built as HSV because QColor compares the colour model along with the components; the same
    // half-transparent red given as RGB would not be equal.
    QColor expected;
    expected.setHsvF(0, 1, 1, 0.5);
    EXPECT_EQ(swatch.color(), expected);

    const auto animator = SelfRef::sCreate<ColorAnimator>();
    swatch.setColorTarget(animator.get());
    press(swatch);
    EXPECT_EQ(widgets.targets, QList<ColorAnimator*>{animator.get()});
    // Three dialogs are still open here. The animator is declared after the swatch and so is
    // destroyed first; deleting the dialogs now keeps the bound editor from outliving it.
    qDeleteAll(swatch.findChildren<QDialog*>());
}

} // namespace
