/*
 * Builds a three-tab panel and keeps it in step with the document's current box, while sending
 * edits to the whole selection. One target, fill or stroke, decides which remembered values the
 * getters, setters and controls work on. Reading runs from setCurrentBox through the two value
 * loaders into setFillTarget or setStrokeTarget, which refresh the controls. Writing runs from a
 * button or editor signal to the active scene, and ends with actionFinished on the document. The
 * constructor builds the tabs first, since the wiring and the starting state use their widgets.
 */
#include "fillstrokesettings.h"

#include "Animators/brushsettingsanimator.h"
#include "Animators/gradient.h"
#include "Animators/outlinesettingsanimator.h"
#include "Animators/paintsettingsanimator.h"
#include "Animators/qrealaction.h"
#include "Animators/sceneboundgradient.h"
#include "Boxes/pathbox.h"
#include "GUI/BrushWidgets/brushselectionwidget.h"
#include "GUI/ColorWidgets/colorsettingswidget.h"
#include "GUI/GradientWidgets/displayedgradientswidget.h"
#include "GUI/GradientWidgets/gradientwidget.h"
#include "GUI/brushlabel.h"
#include "GUI/namedcontainer.h"
#include "GUI/qrealanimatorvalueslider.h"
#include "GUI/reported.h"
#include "GUI/segment1deditor.h"
#include "Paint/brushescontext.h"
#include "Paint/simplebrushwrapper.h"
#include "Private/ksettings.h"
#include "actions.h"
#include "canvas.h"
#include "document.h"
#include "exceptions.h"
#include "uihelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>

// The button starts as a child of the panel and moves to the widget whose layout later takes it.
// Being checkable, it flips its own state on a click, so the handlers set the checked state of its
// whole group again afterwards.
QPushButton* FillStrokeSettingsWidget::newButton(const QString& text, const QString& icon,
                                                 const char* const objectName)
{
    const auto button = new QPushButton(QIcon(kSettings::sIconsDir() + icon), text, this);
    button->setObjectName(objectName);
    button->setCheckable(true);
    return button;
}

// The row has no parent when returned, so the caller must add it to a layout or set it on a
// widget, which then owns it. Only then do the widgets in it get their final parent.
static QHBoxLayout* buttonRow(const QList<QWidget*>& widgets)
{
    const auto row = new QHBoxLayout;
    row->setSpacing(0);
    for (const auto widget : widgets)
        row->addWidget(widget);
    return row;
}

QWidget* FillStrokeSettingsWidget::buildFillStrokeTab()
{
    auto& b = mButtons;
    // The table starts out filled with null pointers, so a button must be created here before
    // buttonRow can take it.
    b[fill] = newButton("Fill", "/properties_fill.png", "leftButton");
    b[stroke] = newButton("Stroke", "/properties_stroke_paint.png", "rightButton");
    for (const Button target : {fill, stroke})
        b[target]->setFocusPolicy(Qt::NoFocus);
    b[none] = newButton("None", "/fill_none.png", "leftButton");
    b[flat] = newButton("Flat", "/fill_flat.png", "middleButton");
    b[gradient] = newButton("Gradient", "/fill_gradient.png", "rightButton");
    b[brush] = newButton("Brush", "/fill_brush.png", "middleButton");
    b[linear] = newButton("Linear", "/fill_gradient.png", "leftButton");
    // Matches the linear default of both remembered gradient types, before any box is loaded.
    b[linear]->setChecked(true);
    b[radial] = newButton("Radial", "/fill_gradient_radial.png", "rightButton");
    b[joinBevel] = newButton("", "/joinBevel.png", "leftButton");
    b[joinMiter] = newButton("", "/joinMiter.png", "middleButton");
    b[joinRound] = newButton("", "/joinRound.png", "rightButton");
    b[capFlat] = newButton("", "/capFlat.png", "leftButton");
    b[capSquare] = newButton("", "/capSquare.png", "middleButton");
    b[capRound] = newButton("", "/capRound.png", "rightButton");

    mGradientTypeWidget = new QWidget(this);
    const auto typeRow = buttonRow({b[linear], b[radial]});
    typeRow->setContentsMargins(0, 0, 0, 0);
    mGradientTypeWidget->setLayout(typeRow);

    mStrokeSettingsWidget = new QWidget(this);
    const auto strokeLayout = new QVBoxLayout(mStrokeSettingsWidget);
    const auto widthRow = new QHBoxLayout;
    // This is the same context that setStrokeBrush later searches, so the label is given entries
    // from its own context.
    mBrushLabel = new BrushLabel(BrushSelectionWidget::sOutlineContext.get());
    mBrushLabel->setToolTip(gSingleLineTooltip("Current Brush"));
    widthRow->addWidget(mBrushLabel, 0, Qt::AlignTop);
    widthRow->addWidget(new QLabel("Width:", this), 0, Qt::AlignRight | Qt::AlignBottom);
    mLineWidthSpin = new QrealAnimatorValueSlider(0, 1000, 0.5, this);
    widthRow->addWidget(mLineWidthSpin, 0, Qt::AlignRight | Qt::AlignBottom);
    strokeLayout->addLayout(widthRow);
    // Join and cap get a container of their own so that brush paint can hide both rows while the
    // width stays in view.
    mStrokeJoinCapWidget = new QWidget(this);
    const auto joinCapLayout = new QVBoxLayout(mStrokeJoinCapWidget);
    const auto joinRow =
        buttonRow({new QLabel("Join:", this), b[joinBevel], b[joinMiter], b[joinRound]});
    const auto capRow =
        buttonRow({new QLabel("Cap:", this), b[capFlat], b[capSquare], b[capRound]});
    joinCapLayout->addLayout(joinRow);
    joinCapLayout->addLayout(capRow);
    strokeLayout->addWidget(mStrokeJoinCapWidget);

    mGradientWidget = new GradientWidget(this);
    mColorSettingsWidget = new ColorSettingsWidget(this);
    // editFinished closes the action on the document, while editChanging, wired below, asks only
    // for a scene update while the edit is still going on. The colour, width and gradient editors
    // follow the same split.
    connect(mColorSettingsWidget, &ColorSettingsWidget::editFinished, &mDocument,
            &Document::actionFinished);
    connect(mLineWidthSpin, &QDoubleSlider::editFinished, &mDocument, &Document::actionFinished);
    connect(mGradientWidget, &GradientWidget::editFinished, &mDocument, &Document::actionFinished);
    connect(mColorSettingsWidget, &ColorSettingsWidget::editChanging, &mDocument,
            &Document::updateScenes);
    connect(mLineWidthSpin, &QDoubleSlider::editChanging, &mDocument, &Document::updateScenes);
    connect(mGradientWidget, &GradientWidget::editChanging, &mDocument, &Document::updateScenes);

    const auto content = new QWidget(this);
    const auto layout = new QVBoxLayout(content);
    layout->setAlignment(Qt::AlignTop);
    layout->addLayout(buttonRow({b[fill], b[stroke]}));
    layout->addLayout(buttonRow({b[none], b[flat], b[brush], b[gradient]}));
    layout->addWidget(mGradientTypeWidget);
    layout->addWidget(mStrokeSettingsWidget);
    layout->addWidget(mGradientWidget);
    layout->addWidget(mColorSettingsWidget);
    layout->addStretch(1);
    // The scroll area takes ownership of the content and, being resizable, fits it to the space at
    // hand, so scroll bars appear only when the controls need more room.
    const auto scroll = new QScrollArea(this);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    return scroll;
}

QWidget* FillStrokeSettingsWidget::buildCurvesTab()
{
    const auto content = new QWidget(this);
    const auto layout = new QVBoxLayout(content);
    // The array order fixes the meaning of each index in mCurveEditors: 0 width, 1 pressure, 2
    // spacing, 3 time. The constructor and setBrushSettings rely on it, so a reorder must be made
    // in all three places. The number is the editor's upper bound: spacing runs from 0 to 50 and
    // time from 0 to 2.
    const struct
    {
        const char* name;
        qreal max;
    } curves[] = {{"width", 1}, {"pressure", 1}, {"spacing", 50}, {"time", 2}};
    for (int i = 0; i < 4; i++) {
        mCurveEditors[i] = new Segment1DEditor(0, curves[i].max, this);
        layout->addWidget(new NamedContainer(curves[i].name, mCurveEditors[i], true, content));
    }
    const auto scroll = new QScrollArea(this);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    return scroll;
}

FillStrokeSettingsWidget::FillStrokeSettingsWidget(Document& document, QWidget* const parent)
    : QTabWidget(parent), mDocument(document)
{
    addTab(buildFillStrokeTab(), "Fill and Stroke");
    // Stays null when there is no outline brush context at construction, since nothing creates the
    // selector later. Code that uses it must test it first.
    mBrushSelectionWidget =
        BrushSelectionWidget::sOutlineContext
            ? new BrushSelectionWidget(*BrushSelectionWidget::sOutlineContext, this)
            : nullptr;
    // An empty page takes the place of a missing selector, so that Stroke Brush keeps index 1,
    // where a click on the brush label leads, and Stroke Curves keeps index 2.
    addTab(mBrushSelectionWidget ? static_cast<QWidget*>(mBrushSelectionWidget) : new QWidget(this),
           "Stroke Brush");
    addTab(buildCurvesTab(), "Stroke Curves");
    setTabPosition(QTabWidget::South);

    // Rereads the current box whenever the document reports a change of paint settings. Without a
    // scene the panel is given null, which unbinds the width and curve editors.
    connect(&document, &Document::selectedPaintSettingsChanged, this, [this] {
        const auto scene = activeScene();
        setCurrentBox(scene ? scene->getCurrentBox() : nullptr);
    });
    // a failed handler still ends its action
    const auto released = [this](const Button which, const std::function<void()>& handler) {
        // The handler is copied into the connection because the reference it came in by ends with
        // the constructor. On success a handler closes its own action, except for the fill and
        // stroke switches, which only change the view.
        connect(mButtons[which], &QPushButton::released, this, [this, handler] {
            if (!gReported(handler))
                finishAction();
        });
    };
    released(none, [this] { setPaintTypeFromButton(PaintType::none); });
    released(flat, [this] { setPaintTypeFromButton(PaintType::flat); });
    released(gradient, [this] { setPaintTypeFromButton(PaintType::gradient); });
    released(brush, [this] { setPaintTypeFromButton(PaintType::brush); });
    connect(mBrushLabel, &TriggerLabel::triggered, this, [this] { setCurrentIndex(1); });
    const struct
    {
        Button button;
        std::function<void()> set;
    } styles[] = {
        {capFlat, [this] { setCapStyle(kStrokeStyle::Cap::butt); }},
        {capSquare, [this] { setCapStyle(kStrokeStyle::Cap::square); }},
        {capRound, [this] { setCapStyle(kStrokeStyle::Cap::round); }},
        {joinBevel, [this] { setJoinStyle(kStrokeStyle::Join::bevel); }},
        {joinMiter, [this] { setJoinStyle(kStrokeStyle::Join::miter); }},
        {joinRound, [this] { setJoinStyle(kStrokeStyle::Join::round); }},
    };
    for (const auto& style : styles) {
        // Relies on the order of Button, where caps come before joins: capRound is 10, so capFlat
        // at 8 gives true and joinBevel at 11 gives false.
        const bool cap = style.button <= capRound;
        // style is captured by value, as the table and the loop variable are gone by the time a
        // button is pressed. Its setter must run first, because the apply call sends the style
        // that the setter recorded.
        released(style.button, [this, style, cap] {
            style.set();
            if (cap)
                applyCapStyleToSelected();
            else
                applyJoinStyleToSelected();
            finishAction();
        });
    }
    // This is tried once. Without an Actions instance at this moment, the width field's edits are
    // not forwarded to the actions.
    if (const auto actions = Actions::sInstance)
        connectWidthField(actions);
    released(fill, [this] { setFillTarget(); });
    released(stroke, [this] { setStrokeTarget(); });
    connect(mColorSettingsWidget, &ColorSettingsWidget::colorSettingSignal, this,
            &FillStrokeSettingsWidget::colorSettingReceived);
    released(linear, [this] {
        setGradientType(GradientType::linear);
        finishAction();
    });
    released(radial, [this] {
        setGradientType(GradientType::radial);
        finishAction();
    });
    if (mBrushSelectionWidget) {
        connect(mBrushSelectionWidget, &BrushSelectionWidget::brushTriggered, this,
                &FillStrokeSettingsWidget::strokeBrushChosen);
    }
    // Pairs each editor with the canvas call for the same curve, following the index order set in
    // buildCurvesTab.
    connectCurveEditor(mCurveEditors[0], &Canvas::applyStrokeBrushWidthActionToSelected);
    connectCurveEditor(mCurveEditors[1], &Canvas::applyStrokeBrushPressureActionToSelected);
    connectCurveEditor(mCurveEditors[2], &Canvas::applyStrokeBrushSpacingActionToSelected);
    connectCurveEditor(mCurveEditors[3], &Canvas::applyStrokeBrushTimeActionToSelected);

    // The starting state is fill with paint type none, so setFillTarget also hides the colour and
    // gradient editors. The cap and join setters only mark buttons here and change no box.
    mGradientTypeWidget->hide();
    mBrushLabel->hide();
    setFillTarget();
    setCapStyle(kStrokeStyle::Cap::round);
    setJoinStyle(kStrokeStyle::Join::round);
}

// A width edit is forwarded as a start, its set values, and then a finish or a cancel. With
// actions as the context object, Qt drops these connections when it is destroyed, so the captured
// pointer is not used after that.
void FillStrokeSettingsWidget::connectWidthField(Actions* const actions)
{
    connect(mLineWidthSpin, &QDoubleSlider::editingStarted, actions,
            [actions] { actions->strokeWidthAction(QrealAction::sMakeStart()); });
    connect(mLineWidthSpin, &QDoubleSlider::valueEdited, actions, [actions](const qreal value) {
        actions->strokeWidthAction(QrealAction::sMakeSet(value));
    });
    connect(mLineWidthSpin, &QDoubleSlider::editingFinished, actions,
            [actions] { actions->strokeWidthAction(QrealAction::sMakeFinish()); });
    connect(mLineWidthSpin, &QDoubleSlider::editingCanceled, actions,
            [actions] { actions->strokeWidthAction(QrealAction::sMakeCancel()); });
}

// Passes one editor's start, set, finish and cancel to the canvas method given as apply. The scene
// is looked up at each event, so a change of scene needs no rewiring, and without a scene the
// event is dropped.
void FillStrokeSettingsWidget::connectCurveEditor(
    Segment1DEditor* const editor, void (Canvas::*apply)(const ValueAction<qCubicSegment1D>&))
{
    using SegAction = ValueAction<qCubicSegment1D>;
    // send is a local, so the connections below each hold their own copy of it.
    const auto send = [this, apply](const SegAction& action) {
        gReported([&] {
            if (const auto scene = activeScene())
                (scene->*apply)(action);
        });
        // Runs after every event, not just the finish, and also after a failure inside gReported.
        finishAction();
    };
    connect(editor, &Segment1DEditor::editingStarted, this,
            [send] { send(SegAction::sMakeStart()); });
    connect(editor, &Segment1DEditor::segmentEdited, this,
            [send](const qCubicSegment1D& curve) { send(SegAction::sMakeSet(curve)); });
    connect(editor, &Segment1DEditor::editingFinished, this,
            [send] { send(SegAction::sMakeFinish()); });
    connect(editor, &Segment1DEditor::editingCanceled, this,
            [send] { send(SegAction::sMakeCancel()); });
}

Canvas* FillStrokeSettingsWidget::activeScene() const
{
    return mDocument.getActiveScene();
}

void FillStrokeSettingsWidget::finishAction()
{
    mDocument.actionFinished();
}

// Resets the gradient editor alone and does not touch the remembered values or the link to the
// current box.
void FillStrokeSettingsWidget::clearAll()
{
    mGradientWidget->clearAll();
}

// the target's values

PaintType FillStrokeSettingsWidget::getCurrentPaintType() const
{
    // A target other than FILL counts as the stroke. The accessors below make the same choice, so
    // a value is read from the side it was stored on.
    return mTarget == PaintSetting::FILL ? mFillPaintType : mStrokePaintType;
}

void FillStrokeSettingsWidget::setCurrentPaintType(const PaintType type)
{
    (mTarget == PaintSetting::FILL ? mFillPaintType : mStrokePaintType) = type;
}

Gradient* FillStrokeSettingsWidget::getCurrentGradient() const
{
    // A QPointer turns null when its gradient is destroyed, so this can give null even after one
    // was chosen. paintTypeSet then looks for another.
    return mTarget == PaintSetting::FILL ? mFillGradient : mStrokeGradient;
}

void FillStrokeSettingsWidget::setCurrentGradient(Gradient* const gradient)
{
    (mTarget == PaintSetting::FILL ? mFillGradient : mStrokeGradient) = gradient;
}

GradientType FillStrokeSettingsWidget::getCurrentGradientType() const
{
    return mTarget == PaintSetting::FILL ? mFillGradientType : mStrokeGradientType;
}

void FillStrokeSettingsWidget::setCurrentGradientType(const GradientType type)
{
    (mTarget == PaintSetting::FILL ? mFillGradientType : mStrokeGradientType) = type;
}

ColorAnimator* FillStrokeSettingsWidget::getCurrentColorAnimator() const
{
    return mTarget == PaintSetting::FILL ? mFillColorAnimator : mStrokeColorAnimator;
}

// showing

void FillStrokeSettingsWidget::setFillTarget()
{
    // The target is set first because the calls below read and write values through it. Brush
    // paint is offered for the stroke alone, so its button is hidden here.
    mTarget = PaintSetting::FILL;
    mButtons[brush]->hide();
    mButtons[fill]->setChecked(true);
    mButtons[stroke]->setChecked(false);
    mStrokeSettingsWidget->hide();
    updateAfterTargetChanged();
    // Not a repeat: the update inside the show methods ran before the gradient editor was given
    // this target's gradient, so in gradient mode it could bind the colour of the gradient shown
    // before.
    updateColorAnimator();
}

void FillStrokeSettingsWidget::setStrokeTarget()
{
    // OUTLINE must be in place before updateAfterTargetChanged, as the show methods change the
    // join and cap rows only for this target.
    mTarget = PaintSetting::OUTLINE;
    mButtons[brush]->show();
    mButtons[stroke]->setChecked(true);
    mButtons[fill]->setChecked(false);
    mStrokeSettingsWidget->show();
    updateAfterTargetChanged();
    updateColorAnimator();
}

// Marks the one button that matches and clears the other three. A value outside the four types
// leaves them all unmarked.
void FillStrokeSettingsWidget::checkPaintTypeButton(const PaintType type)
{
    mButtons[none]->setChecked(type == PaintType::none);
    mButtons[flat]->setChecked(type == PaintType::flat);
    mButtons[gradient]->setChecked(type == PaintType::gradient);
    mButtons[brush]->setChecked(type == PaintType::brush);
}

void FillStrokeSettingsWidget::updateAfterTargetChanged()
{
    showControlsForPaintType(getCurrentPaintType());
    // Read only after the controls are shown, because a stored value that matches no case is
    // replaced on the way. A stored 7, say, reaches the default branch, showGradientControls
    // writes gradient, and the gradient steps below then run.
    const PaintType type = getCurrentPaintType();
    checkPaintTypeButton(type);
    if (type == PaintType::gradient) {
        mGradientWidget->setCurrentGradient(getCurrentGradient());
        mButtons[linear]->setChecked(getCurrentGradientType() == GradientType::linear);
        mButtons[radial]->setChecked(getCurrentGradientType() == GradientType::radial);
    }
}

void FillStrokeSettingsWidget::showControlsForPaintType(const PaintType type)
{
    switch (type) {
    case PaintType::none:
        showNoneControls();
        break;
    case PaintType::flat:
        showFlatControls();
        break;
    case PaintType::brush:
        showBrushControls();
        break;
    // a stored value outside the four reads as a gradient
    default:
        showGradientControls();
        break;
    }
}

void FillStrokeSettingsWidget::setTabBarShown(const bool shown)
{
    tabBar()->setVisible(shown);
    // Going back to the first page keeps the user from being left on the brush or curves page with
    // no tab bar to leave it by.
    if (!shown)
        setCurrentIndex(0);
}

void FillStrokeSettingsWidget::showNoneControls()
{
    // The type is stored before updateColorAnimator, which reads it back to choose the colour
    // editor's target. The join and cap rows are left as they were, and setPaintTypeFromButton
    // sees to them.
    setCurrentPaintType(PaintType::none);
    mBrushLabel->hide();
    mColorSettingsWidget->hide();
    mGradientWidget->hide();
    mGradientTypeWidget->hide();
    setTabBarShown(false);
    updateColorAnimator();
}

void FillStrokeSettingsWidget::showFlatControls()
{
    setCurrentPaintType(PaintType::flat);
    mBrushLabel->hide();
    mColorSettingsWidget->show();
    mGradientWidget->hide();
    mGradientTypeWidget->hide();
    setTabBarShown(false);
    if (mTarget == PaintSetting::OUTLINE)
        mStrokeJoinCapWidget->show();
    // In flat mode the colour editor belongs to the target's own colour, so a stop picked in the
    // gradient editor must no longer take it over.
    disconnectGradientWidget();
    updateColorAnimator();
}

void FillStrokeSettingsWidget::showGradientControls()
{
    setCurrentPaintType(PaintType::gradient);
    mBrushLabel->hide();
    mColorSettingsWidget->show();
    mGradientWidget->show();
    mGradientTypeWidget->show();
    setTabBarShown(false);
    if (mTarget == PaintSetting::OUTLINE)
        mStrokeJoinCapWidget->show();
    connectGradientWidget();
    updateColorAnimator();
}

void FillStrokeSettingsWidget::showBrushControls()
{
    setCurrentPaintType(PaintType::brush);
    mBrushLabel->show();
    mColorSettingsWidget->show();
    mGradientWidget->hide();
    mGradientTypeWidget->hide();
    // The brush and curves pages matter only for brush paint, so this is the one mode that shows
    // the tab bar.
    setTabBarShown(true);
    if (mTarget == PaintSetting::OUTLINE)
        mStrokeJoinCapWidget->hide();
    disconnectGradientWidget();
    updateColorAnimator();
}

void FillStrokeSettingsWidget::connectGradientWidget()
{
    // Clearing first keeps a single set of connections when gradient mode is shown while already
    // on, as when the Gradient button is pressed twice. A second set would run setGradient twice
    // for one choice.
    mGradientConn.clear();
    mGradientConn << connect(mGradientWidget, &GradientWidget::selectedColorChanged,
                             mColorSettingsWidget, &ColorSettingsWidget::setTarget);
    mGradientConn << connect(mGradientWidget, &GradientWidget::triggered, this,
                             &FillStrokeSettingsWidget::setGradient);
}

void FillStrokeSettingsWidget::disconnectGradientWidget()
{
    mGradientConn.clear();
}

// Binds the colour editor to what the current mode paints with: nothing for none, the target's own
// animator for flat and brush, and the colour current in the gradient editor otherwise.
void FillStrokeSettingsWidget::updateColorAnimator()
{
    switch (getCurrentPaintType()) {
    case PaintType::none:
        mColorSettingsWidget->setTarget(nullptr);
        break;
    case PaintType::flat:
    case PaintType::brush:
        mColorSettingsWidget->setTarget(getCurrentColorAnimator());
        break;
    default:
        mColorSettingsWidget->setTarget(mGradientWidget->getCurrentColorAnimator());
        break;
    }
}

// following the current box

void FillStrokeSettingsWidget::setCurrentBox(BoundingBox* const box)
{
    // Fill and stroke are loaded together whichever is on show, so a later switch of target needs
    // no new look at the box.
    if (box)
        setFillAndStrokeSettings(box->getFillSettings(), box->getStrokeSettings());
    else
        setFillAndStrokeSettings(nullptr, nullptr);
    mCurrentBox = box;
    // The link to the previous box goes before a new one is made, so its brush changes no longer
    // reach the panel. qobject_cast gives null for a null box and for one that is not a PathBox,
    // and these get no link.
    mBoxConn.clear();
    if (const auto pathBox = qobject_cast<PathBox*>(box)) {
        mBoxConn << connect(pathBox, &PathBox::brushChanged, this,
                            &FillStrokeSettingsWidget::setStrokeBrush);
    }
}

// Inside this method the parameters fill and stroke hide the Button values of the same names.
void FillStrokeSettingsWidget::setFillAndStrokeSettings(PaintSettingsAnimator* const fill,
                                                        OutlineSettingsAnimator* const stroke)
{
    setFillValuesFromFillSettings(fill);
    setStrokeValuesFromStrokeSettings(stroke);
    // Setting the target it already has refreshes the controls from the values just loaded.
    if (mTarget == PaintSetting::OUTLINE)
        setStrokeTarget();
    else
        setFillTarget();
}

void FillStrokeSettingsWidget::setFillValuesFromFillSettings(PaintSettingsAnimator* const fill)
{
    // Only the animator is dropped. Paint type, gradient type and gradient keep their last values,
    // so the panel stays in its mode.
    if (!fill) {
        mFillColorAnimator = nullptr;
        return;
    }
    mFillGradientType = fill->getGradientType();
    mFillColor = fill->getColor();
    mFillColorAnimator = fill->getColorAnimator();
    mFillGradient = fill->getGradient();
    mFillPaintType = fill->getPaintType();
}

void FillStrokeSettingsWidget::setStrokeValuesFromStrokeSettings(
    OutlineSettingsAnimator* const stroke)
{
    // Without stroke settings the curve editors and the width field lose their targets and the
    // colour animator is dropped, so they stop editing the previous box. Brush, paint type, cap
    // and join stay as last shown.
    if (!stroke) {
        setBrushSettings(nullptr);
        mStrokeColorAnimator = nullptr;
        mLineWidthSpin->setTarget(nullptr);
        return;
    }
    mStrokeGradientType = stroke->getGradientType();
    mStrokeColor = stroke->getColor();
    mStrokeColorAnimator = stroke->getColorAnimator();
    mStrokeGradient = stroke->getGradient();
    setBrushSettings(stroke->getBrushSettings());
    mStrokePaintType = stroke->getPaintType();
    mLineWidthSpin->setTarget(stroke->getLineWidthAnimator());
    setCapStyle(stroke->getCapStyle());
    setJoinStyle(stroke->getJoinStyle());
}

void FillStrokeSettingsWidget::setBrushSettings(BrushSettingsAnimator* const settings)
{
    if (!settings) {
        for (const auto editor : mCurveEditors)
            editor->setTarget(nullptr);
        return;
    }
    setStrokeBrush(settings->getBrush());
    mCurveEditors[0]->setTarget(settings->getWidthAnimator());
    mCurveEditors[1]->setTarget(settings->getPressureAnimator());
    mCurveEditors[2]->setTarget(settings->getSpacingAnimator());
    mCurveEditors[3]->setTarget(settings->getTimeAnimator());
}

void FillStrokeSettingsWidget::setStrokeBrush(SimpleBrushWrapper* const brush)
{
    const auto context = BrushSelectionWidget::sOutlineContext;
    // A missing context or brush gives a null entry, which the label then receives. A non-null
    // entry implies a context, so the call on context below needs no test of its own.
    const auto entry = context && brush ? context->brushWrapper(brush) : nullptr;
    mBrushLabel->setBrush(entry);
    // An entry that is already selected is left alone, so showing the same brush again does not
    // select it anew.
    if (entry && !entry->selected())
        context->setSelectedWrapper(brush);
}

// Records the style and marks its button without writing to the scene, so loading a box can use it
// to show that box's cap. The selection changes only through applyCapStyleToSelected. setJoinStyle
// follows the same rule.
void FillStrokeSettingsWidget::setCapStyle(const kStrokeStyle::Cap cap)
{
    mCurrentCapStyle = cap;
    mButtons[capFlat]->setChecked(cap == kStrokeStyle::Cap::butt);
    mButtons[capSquare]->setChecked(cap == kStrokeStyle::Cap::square);
    mButtons[capRound]->setChecked(cap == kStrokeStyle::Cap::round);
}

void FillStrokeSettingsWidget::setJoinStyle(const kStrokeStyle::Join join)
{
    mCurrentJoinStyle = join;
    mButtons[joinBevel]->setChecked(join == kStrokeStyle::Join::bevel);
    mButtons[joinMiter]->setChecked(join == kStrokeStyle::Join::miter);
    mButtons[joinRound]->setChecked(join == kStrokeStyle::Join::round);
}

// applying to the selection

void FillStrokeSettingsWidget::applyToSelected(const PaintSettingsApplier& applier)
{
    // With no active scene the settings are dropped without an error.
    if (const auto scene = activeScene())
        scene->applyPaintSettingToSelected(applier);
}

void FillStrokeSettingsWidget::paintTypeSet(const PaintType type)
{
    // The range is tested before anything changes. From a button the throw ends in the gReported
    // wrapper, while a direct caller of this public method receives it.
    const int code = static_cast<int>(type);
    if (code < 0 || code > 3)
        RuntimeThrow("Invalid fill type.");
    if (type == PaintType::gradient) {
        // A gradient chosen earlier for this target is kept. The editor must receive it before
        // showGradientControls, whose colour update reads the editor's current colour.
        if (!getCurrentGradient())
            setCurrentGradient(gradientToStartWith());
        mGradientWidget->setCurrentGradient(getCurrentGradient());
        showGradientControls();
    } else {
        showControlsForPaintType(type);
    }
    const auto target = PaintSetting::Target(mTarget);
    // The gradient and its type travel with the paint type, so the selected boxes get the gradient
    // shown here and not one they held before. The list holds three settings for gradient and one
    // for the other types.
    PaintSettingsApplier applier;
    if (getCurrentPaintType() == PaintType::gradient) {
        applier << std::make_shared<GradientPaintSetting>(target, getCurrentGradient());
        applier << std::make_shared<GradientTypePaintSetting>(target, getCurrentGradientType());
    }
    applier << std::make_shared<PaintTypePaintSetting>(target, getCurrentPaintType());
    applyToSelected(applier);
    finishAction();
}

Gradient* FillStrokeSettingsWidget::gradientToStartWith()
{
    Canvas* const scene = activeScene();
    if (!scene)
        return nullptr;
    if (!scene->getGradients().isEmpty())
        return scene->getGradients().first().get();
    return DisplayedGradientsWidget::sCreateNewGradient(*scene);
}

void FillStrokeSettingsWidget::setPaintTypeFromButton(const PaintType type)
{
    // showNoneControls does not touch the join and cap rows, so a change from brush to none needs
    // this line to bring them back.
    if (mTarget == PaintSetting::OUTLINE)
        mStrokeJoinCapWidget->setVisible(type != PaintType::brush);
    // paintTypeSet leaves the four buttons alone, so they are marked here. This also undoes the
    // flip when the button of the active type is pressed again.
    checkPaintTypeButton(type);
    paintTypeSet(type);
}

// Writes gradient as the paint type outright, without asking the remembered one, so a call turns
// the selected boxes to gradient paint.
void FillStrokeSettingsWidget::applyGradient()
{
    const auto target = PaintSetting::Target(mTarget);
    PaintSettingsApplier applier;
    applier << std::make_shared<GradientPaintSetting>(target, getCurrentGradient());
    applier << std::make_shared<GradientTypePaintSetting>(target, getCurrentGradientType());
    applier << std::make_shared<PaintTypePaintSetting>(target, PaintType::gradient);
    applyToSelected(applier);
}

void FillStrokeSettingsWidget::setGradient(Gradient* const gradient)
{
    // The choice is remembered before applyGradient, which reads it back. This slot is connected
    // directly to the gradient editor, so it reports failures and ends the action itself.
    gReported([&] {
        setCurrentGradient(gradient);
        applyGradient();
    });
    finishAction();
}

// Leaves the action open: the Linear and Radial handlers call finishAction after it, and their
// wrapper does so if it throws.
void FillStrokeSettingsWidget::setGradientType(const GradientType type)
{
    setCurrentGradientType(type);
    mButtons[linear]->setChecked(type == GradientType::linear);
    mButtons[radial]->setChecked(type == GradientType::radial);
    applyGradient();
}

void FillStrokeSettingsWidget::colorSettingReceived(const ColorSetting& setting)
{
    // in gradient mode the editor is bound to the stop itself
    if (!activeScene() || getCurrentPaintType() == PaintType::gradient)
        return;
    // The editor is bound to one box's animator, so this is what carries the colour change to the
    // rest of the selection.
    PaintSettingsApplier applier;
    applier << std::make_shared<ColorPaintSetting>(PaintSetting::Target(mTarget), setting);
    applyToSelected(applier);
}

// Sends the recorded style, so setCapStyle must have run before it.
void FillStrokeSettingsWidget::applyCapStyleToSelected()
{
    if (const auto scene = activeScene())
        scene->setSelectedCapStyle(mCurrentCapStyle);
}

void FillStrokeSettingsWidget::applyJoinStyleToSelected()
{
    if (const auto scene = activeScene())
        scene->setSelectedJoinStyle(mCurrentJoinStyle);
}

void FillStrokeSettingsWidget::applyStrokeBrushToSelected(SimpleBrushWrapper* const brush)
{
    if (const auto scene = activeScene())
        scene->setSelectedStrokeBrush(brush);
}

void FillStrokeSettingsWidget::strokeBrushChosen(BrushContexedWrapper* const entry)
{
    // A null entry is passed on as a null brush to the document, the label and the selection.
    // finishAction stays outside the guarded block so that it runs even when one of these steps
    // fails and skips the rest.
    gReported([&] {
        SimpleBrushWrapper* const brush = entry ? entry->getSimpleBrush() : nullptr;
        mDocument.setOutlineBrush(brush);
        setStrokeBrush(brush);
        applyStrokeBrushToSelected(brush);
    });
    finishAction();
}
