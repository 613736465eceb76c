/*
 * Builds a tool bar whose buttons call the keys view. Local helpers in the constructor make a
 * button from an icon, a tooltip and a pointer to a KeysView method, and connect it on the spot.
 * The bar keeps no state or button pointers of its own; what a button changes is held by the view.
 */
#include "animationdockwidget.h"

#include "GUI/actionbutton.h"
#include "GUI/switchbutton.h"
#include "keysview.h"
#include "sizesetter.h"
#include "uihelpers.h"

#include <QCoreApplication>
#include <QPainter>
#include <QStyleOption>

namespace {

// One push button: the icon's file name without folder or extension, the tooltip, and the method
// run on a press.
struct Command
{
    const char* icon;
    const char* toolTip;
    void (KeysView::*command)();
};

} // namespace

AnimationDockWidget::AnimationDockWidget(QWidget* const parent, KeysView* const keysView)
    : QToolBar(parent)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    kSizesUI::widget.add(this, [this](const int size) {
        // A widget size of 20 gives icons of 25 pixels.
        const int icon = qRound(size * 1.25);
        setIconSize(QSize(icon, icon));
    });
    // The class has no Q_OBJECT, so tr() would look the texts up under QToolBar; the context is
    // named here instead.
    const auto text = [](const char* const tip) {
        return QCoreApplication::translate("AnimationDockWidget", tip);
    };
    const auto button = [&](const Command& c) {
        const auto b =
            new ActionButton(QString("toolbarButtons/") + c.icon + ".png", text(c.toolTip), this);
        // Acts when the mouse button goes down, not when it is released.
        connect(b, &ButtonBase::pressed, keysView, c.command);
        addWidget(b);
    };
    const auto twoStates = [&](const char* icon0, const char* icon1, const char* tip,
                               void (KeysView::*set)(bool)) {
        const auto s = SwitchButton::sCreate2Switch(QString("toolbarButtons/") + icon0 + ".png",
                                                    QString("toolbarButtons/") + icon1 + ".png",
                                                    gSingleLineTooltip(text(tip)), this);
        // The method pointer is captured by value because the helper's parameters are gone when
        // the switch is toggled. With the view as context, the connection ends when the view is
        // destroyed.
        connect(s, &SwitchButton::toggled, keysView,
                [keysView, set](const int state) { (keysView->*set)(state != 0); });
        addWidget(s);
    };
    button({"segmentLine", "Make Segment Line", &KeysView::graphMakeSegmentsLinearAction});
    button({"segmentCurve", "Make Segment Curve", &KeysView::graphMakeSegmentsSmoothAction});
    addSeparator();
    button({"nodeSymmetric", "Symmetric Nodes", &KeysView::graphSetSymmetricCtrlAction});
    button({"nodeSmooth", "Smooth Nodes", &KeysView::graphSetSmoothCtrlAction});
    button({"nodeCorner", "Corner Nodes", &KeysView::graphSetCornerCtrlAction});
    addSeparator();
    button({"zoom", "Fit Vertical", &KeysView::graphResetValueScaleAndMinShownAction});
    // State 0 passes false, meaning the lines are not disabled, so the checked icon comes first;
    // the switch below has its unchecked icon first.
    twoStates("horizontalLinesChecked", "horizontalLinesUnchecked", "Show/Hide Value Lines",
              &KeysView::graphSetValueLinesDisabled);
    addSeparator();
    twoStates("onlySelectedVisibleUnchecked", "onlySelectedVisibleChecked",
              "View Only Selected Objects' Properties", &KeysView::graphSetOnlySelectedVisible);
    setStyleSheet("QToolBar {padding: 10px;margin-bottom: -1px;border: 3px solid rgb(25, 25, "
                  "25);}");
}

void AnimationDockWidget::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter p(this);
    // PE_Widget is the primitive through which a style sheet draws a widget's background and
    // border.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);
}
