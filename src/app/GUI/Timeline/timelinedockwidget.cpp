/*
 * Builds the tool bar above the timeline and the render queue, and keeps it in step with the
 * document and the render handler. Button handlers write to the document or call the handler;
 * signals from those two come back to slots that set button states, so the preview buttons follow
 * the reported preview state. The canvas mode decides which groups of tool bar entries are
 * visible, and one of the two panels below the bar is shown at a time. Keys passed to
 * processKeyPress reach the same actions as the buttons. The render handler may be null, which
 * leaves previews and the queue unavailable.
 */
#include "timelinedockwidget.h"

#include "GUI/BrushWidgets/brushselectionwidget.h"
#include "GUI/RenderQueue/renderwidget.h"
#include "GUI/actionbutton.h"
#include "GUI/brushlabel.h"
#include "GUI/editablecombobox.h"
#include "GUI/kkeyfilter.h"
#include "GUI/qdoubleslider.h"
#include "GUI/switchbutton.h"
#include "Paint/brushcontexedwrapper.h"
#include "Render/renderhandler.h"
#include "canvas.h"
#include "document.h"
#include "modalhooks.h"
#include "sizesetter.h"
#include "uiglobals.h"
#include "uihelpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString dockText(const char* const text)
{
    // The context is fixed to the class name, so free functions and members look their texts up in
    // the same place.
    return QCoreApplication::translate("TimelineDockWidget", text);
}

// a transparent entry keeping neighbours apart
QAction* addSpacer(QToolBar* const toolBar)
{
    // The action is returned so that a caller can put it in a group that is hidden with the canvas
    // mode.
    QAction* const spacer = toolBar->addAction("     ");
    if (QWidget* const button = toolBar->widgetForAction(spacer))
        button->setObjectName("emptyToolButton");
    return spacer;
}

SwitchButton* newSwitch(const QStringList& pictures, const QString& toolTip, QWidget* const parent)
{
    // The order of the pictures gives the state numbers: with {"play", "pause"} state 0 shows
    // toolbarButtons/play.png and state 1 shows toolbarButtons/pause.png. Handlers and setState
    // calls rely on that order.
    const auto button = new SwitchButton(toolTip, parent);
    for (const QString& picture : pictures)
        button->addState("toolbarButtons/" + picture + ".png");
    return button;
}

// The fraction a typed or chosen resolution text gives, or a negative value for a text
// that is no number: that changes nothing.
qreal resolutionFraction(QString text)
{
    // Works on its own copy of the text: "75 %" becomes "75" and gives 0.75.
    text.remove(" %");
    bool ok = false;
    const qreal percent = text.toDouble(&ok);
    if (!ok || !std::isfinite(percent))
        return -1;
    // Results stay between 0.01 and 2: "250 %" gives 2.0 and "0 %" gives 0.01, so a valid number
    // never yields the negative value that means no change.
    if (percent > 200)
        return 2.0;
    if (percent < 1)
        return 0.01;
    return percent / 100;
}

} // namespace

// The order matters here: the tool bar has to exist before the transport, brush and colour slots
// run, since they use its buttons and its height. The handler is read once and kept, so it has to
// be in place before this widget is made if previews are to work.
TimelineDockWidget::TimelineDockWidget(Document& document, QStackedWidget* const timelineStack,
                                       RenderQueue* const renderQueue, QWidget* const parent)
    : QWidget(parent), mDocument(document), mTimelineLayout(timelineStack),
      mRenderHandler(RenderHandler::sInstance)
{
    if (mRenderHandler) {
        connect(mRenderHandler, &RenderHandler::previewFinished, this,
                &TimelineDockWidget::previewFinished);
        connect(mRenderHandler, &RenderHandler::previewBeingPlayed, this,
                &TimelineDockWidget::previewBeingPlayed);
        connect(mRenderHandler, &RenderHandler::previewBeingRendered, this,
                &TimelineDockWidget::previewBeingRendered);
        connect(mRenderHandler, &RenderHandler::previewPaused, this,
                &TimelineDockWidget::previewPaused);
        connect(mRenderHandler, &RenderHandler::outputRenderingChanged, this,
                &TimelineDockWidget::outputRenderingChanged);
    }
    connect(&mDocument, &Document::canvasModeSet, this,
            &TimelineDockWidget::updateButtonsVisibility);

    setFocusPolicy(Qt::NoFocus);
    // The minimum follows the interface size: a size of 20 asks for at least 200 by 200 pixels.
    kSizesUI::widget.add(this, [this](const int size) { setMinimumSize(10 * size, 10 * size); });
    const auto layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    buildToolBar();
    layout->addWidget(mToolBar);

    mPlayFromBeginningButton->setEnabled(false);
    mPlayButton->setEnabled(false);
    mStopButton->setEnabled(false);
    mRenderWidget = new RenderWidget(this, renderQueue);
    connect(&mDocument, &Document::activeSceneSet, this, &TimelineDockWidget::setActiveScene);
    layout->addWidget(mTimelineLayout);
    layout->addWidget(mRenderWidget);
    mRenderWidget->hide();

    // Puts the play button into its stopped state and makes its first press connection; until then
    // a press of it starts nothing.
    previewFinished();
    connect(&mDocument, &Document::activeSceneSet, this,
            &TimelineDockWidget::updateSettingsForCurrentCanvas);
    connect(&mDocument, &Document::brushChanged, this, &TimelineDockWidget::setBrush);
    connect(&mDocument, &Document::brushColorChanged, this, &TimelineDockWidget::setBrushColor);
    connect(&mDocument, &Document::brushSizeChanged, this, [this](const float size) {
        // The signal carries the natural logarithm of the size shown, so 0 is displayed as 1.00
        // and 2 as 7.39.
        mBrushSizeLabel->setText(QString("%1").arg(std::exp(qreal(size)), 0, 'f', 2));
    });
    connect(&mDocument, &Document::paintModeChanged, this,
            &TimelineDockWidget::updatePaintModeButtons);
    // Fills both labels with a starting value, as they are otherwise set only when the document
    // reports a change.
    setBrush(nullptr);
    setBrushColor(Qt::black);
    // without a handler nothing previews and nothing renders the queue
    if (!mRenderHandler) {
        mPlayFromBeginningButton->setEnabled(false);
        mRenderAction->setEnabled(false);
    }
}

void TimelineDockWidget::buildToolBar()
{
    mToolBar = new QToolBar(this);
    mToolBar->setMovable(false);
    // Integer arithmetic, multiplied first to lose less: a size of 22 gives 110 / 4 = 27, where 22
    // / 4 * 5 would give 25.
    const int icon = (5 * kSizesUI::widget.get()) / 4;
    mToolBar->setIconSize(QSize(icon, icon));

    mToolBar->addSeparator();
    QAction* const resolutionLabel = mToolBar->addAction(dockText("Resolution:"));
    resolutionLabel->setToolTip(gSingleLineTooltip(dockText("Preview resolution")));
    if (QWidget* const button = mToolBar->widgetForAction(resolutionLabel))
        button->setObjectName("inactiveToolButton");
    mResolutionComboBox = new EditableComboBox(this);
    mResolutionComboBox->addItems({"100 %", "75 %", "50 %", "25 %"});
    // The mask wants a first digit from 1 to 9 and allows two more, so typing can reach 999 %;
    // resolutionFraction brings that down to 200 %.
    mResolutionComboBox->lineEdit()->setInputMask("D00 %");
    mResolutionComboBox->setCurrentText("100 %");
    if (kKeyFilter* const filter = kKeyFilter::sNumberFilter())
        mResolutionComboBox->installEventFilter(filter);
    // A typed value is used without being added to the list of choices.
    mResolutionComboBox->setInsertPolicy(QComboBox::NoInsert);
    mResolutionComboBox->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    // Connected only after the starting text is set, so building the bar requests no resolution.
    connectResolution();
    mToolBar->addWidget(mResolutionComboBox);
    mToolBar->addSeparator();

    mPlayFromBeginningButton =
        new ActionButton("toolbarButtons/preview.png",
                         gSingleLineTooltip(dockText("Play From the Beginning")), this);
    connect(mPlayFromBeginningButton, &ButtonBase::pressed, this, [this]() {
        Canvas* const scene = mDocument.getActiveScene();
        if (!scene || !mRenderHandler)
            return;
        // The frame is moved to the start of the scene's range before the preview is requested,
        // which is all that sets this button apart from a plain render.
        scene->anim_setAbsFrame(scene->getFrameRange().min);
        mRenderHandler->renderPreview();
    });
    mToolBar->addWidget(mPlayFromBeginningButton);
    mPlayButton =
        newSwitch({"play", "pause"}, gSingleLineTooltip(dockText("Render Preview"), "Space"), this);
    mToolBar->addWidget(mPlayButton);
    mStopButton = new ActionButton("toolbarButtons/stop.png",
                                   gSingleLineTooltip(dockText("Stop Preview"), "Esc"), this);
    connect(mStopButton, &ButtonBase::pressed, this, [this]() {
        if (mRenderHandler)
            mRenderHandler->interruptPreview();
    });
    mToolBar->addWidget(mStopButton);
    mToolBar->addSeparator();

    mLoopButton =
        newSwitch({"loopUnchecked", "loopChecked"}, gSingleLineTooltip(dockText("Loop")), this);
    connect(mLoopButton, &SwitchButton::toggled, this, [this](const int state) {
        if (mRenderHandler)
            mRenderHandler->setLoop(state != 0);
    });
    mToolBar->addWidget(mLoopButton);
    addSpacer(mToolBar);

    mLocalPivot = newSwitch({"pivotGlobal", "pivotLocal"},
                            gSingleLineTooltip(dockText("Pivot Global / Local"), "P"), this);
    // Set before the connection below, so taking over the document's value does not run the
    // handler and its pivot updates.
    mLocalPivot->setState(mDocument.localPivot ? 1 : 0);
    connect(mLocalPivot, &SwitchButton::toggled, this, [this](const int state) {
        mDocument.localPivot = state != 0;
        // The flag belongs to the document, so the pivots of all its scenes are brought up to
        // date, not just the active one's.
        for (const auto& scene : mDocument.getScenes())
            scene->updatePivot();
        mDocument.actionFinished();
    });
    mLocalPivotAct = mToolBar->addWidget(mLocalPivot);
    mNodeVisibility =
        newSwitch({"dissolvedAndNormalNodes", "dissolvedNodesOnly", "normalNodesOnly"},
                  gSingleLineTooltip(dockText("Node visibility"), "N"), this);
    connect(mNodeVisibility, &SwitchButton::toggled, this, [this](const int state) {
        // The state number is cast straight to the enum, so the pictures above have to stay in the
        // order of the NodeVisibility values.
        mDocument.nodeVisibility = NodeVisibility(state);
        mDocument.actionFinished();
    });
    mNodeVisibilityAct = mToolBar->addWidget(mNodeVisibility);

    const auto brushAndColor = new QWidget(this);
    brushAndColor->setContentsMargins(0, 0, 0, 0);
    const auto brushAndColorLayout = new QHBoxLayout(brushAndColor);
    brushAndColorLayout->setSpacing(0);
    brushAndColorLayout->setContentsMargins(0, 0, 0, 0);
    // Made without a parent; adding it to the layout below gives it to brushAndColor, which then
    // owns it.
    mBrushLabel = new BrushLabel(BrushSelectionWidget::sPaintContext.get());
    mBrushLabel->setToolTip(gSingleLineTooltip(dockText("Current Brush"), "B"));
    connect(mBrushLabel, &TriggerLabel::triggered, this,
            &TimelineDockWidget::paintBrushDockToggleRequested);
    mColorLabel = new TriggerLabel(this);
    mColorLabel->setObjectName("colorLabel");
    mColorLabel->setToolTip(gSingleLineTooltip(dockText("Current Color"), "E"));
    connect(mColorLabel, &TriggerLabel::triggered, this,
            &TimelineDockWidget::fillStrokeDockToggleRequested);
    connect(mColorLabel, &TriggerLabel::requestContextMenu, this,
            &TimelineDockWidget::openColorMenu);
    brushAndColorLayout->addWidget(mBrushLabel);
    brushAndColorLayout->addWidget(mColorLabel);
    // The action is kept rather than the widget, because a widget in a QToolBar is shown and
    // hidden through its action. updateButtonsVisibility walks this list.
    mPaintEntries << mToolBar->addWidget(brushAndColor);
    addSpacer(mToolBar);

    const auto decBrush =
        new ActionButton("toolbarButtons/brush-.png",
                         gSingleLineTooltip(dockText("Decrease Brush Size"), "Q"), this);
    connect(decBrush, &ButtonBase::pressed, &mDocument, &Document::decBrushRadius);
    mPaintEntries << mToolBar->addWidget(decBrush);
    mBrushSizeLabel = new QLabel("0", this);
    mBrushSizeLabel->setAlignment(Qt::AlignCenter);
    kSizesUI::widget.add(mBrushSizeLabel,
                         [this](const int size) { mBrushSizeLabel->setFixedWidth(2 * size); });
    mPaintEntries << mToolBar->addWidget(mBrushSizeLabel);
    const auto incBrush =
        new ActionButton("toolbarButtons/brush+.png",
                         gSingleLineTooltip(dockText("Increase Brush Size"), "W"), this);
    connect(incBrush, &ButtonBase::pressed, &mDocument, &Document::incBrushRadius);
    mPaintEntries << mToolBar->addWidget(incBrush);
    addSpacer(mToolBar);

    mOnion = newSwitch({"onionEnabled", "onionDisabled"},
                       gSingleLineTooltip(dockText("Onion Skin")), this);
    // The states run opposite to the flag: 0 is visible and 1 is disabled, hence the state != 0
    // passed to setOnionDisabled.
    mOnion->setState(mDocument.isOnionVisible() ? 0 : 1);
    connect(mOnion, &SwitchButton::toggled, &mDocument,
            [this](const int state) { mDocument.setOnionDisabled(state != 0); });
    mPaintEntries << mToolBar->addWidget(mOnion);
    mPaintEntries << addSpacer(mToolBar);

    addPaintModeButton(PaintMode::normal, "paint", gSingleLineTooltip(dockText("Paint"), "B"));
    addPaintModeButton(PaintMode::erase, "erase", gSingleLineTooltip(dockText("Erase"), "E"));
    addPaintModeButton(PaintMode::lockAlpha, "lockAlpha",
                       gSingleLineTooltip(dockText("Lock Alpha")));
    addPaintModeButton(PaintMode::colorize, "colorize", gSingleLineTooltip(dockText("Colorize")));
    mPaintEntries << mToolBar->addSeparator();
    addPaintModeButton(PaintMode::move, "paintMove", gSingleLineTooltip(dockText("Move")));
    addPaintModeButton(PaintMode::crop, "paintCrop", gSingleLineTooltip(dockText("Crop")));

    mDecimateButton = newSwitch({"drawPathAutoUnchecked", "drawPathAutoChecked"},
                                gSingleLineTooltip(dockText("Manual/Automatic Fitting")), this);
    // starts automatic; the document's flag is not written by construction
    mDecimateButton->click();
    mFittingEntries << mToolBar->addWidget(mDecimateButton);
    mMaxErrorSlider = new QDoubleSlider(1, 200, 1, this);
    mMaxErrorSlider->setNumberDecimals(0);
    mMaxErrorSlider->setValue(mDocument.drawPathMaxError);
    // The document receives whole numbers: a slider value of 12.7 is stored as 12.
    connect(mMaxErrorSlider, &QDoubleSlider::valueEdited, this,
            [this](const qreal value) { mDocument.drawPathMaxError = std::floor(value); });
    // Connected after the click above, which is what keeps that click from reaching
    // drawPathManual. From here on state 0 means manual fitting, where the max error slider is
    // disabled.
    connect(mDecimateButton, &SwitchButton::toggled, this, [this](const int state) {
        mDocument.drawPathManual = state == 0;
        mMaxErrorSlider->setEnabled(state != 0);
    });
    mFittingEntries << addLabelledField(dockText("max error"), mMaxErrorSlider);
    mSmoothSlider = new QDoubleSlider(1, 200, 1, this);
    mSmoothSlider->setNumberDecimals(0);
    mSmoothSlider->setValue(mDocument.drawPathSmooth);
    connect(mSmoothSlider, &QDoubleSlider::valueEdited, this,
            [this](const qreal value) { mDocument.drawPathSmooth = int(std::floor(value)); });
    mFittingEntries << addLabelledField(dockText("smooth"), mSmoothSlider);

    const auto stretch = new QWidget(this);
    stretch->setObjectName("transparentWidget");
    // Takes up the free width, which pushes the Timeline and Render entries to the far end of the
    // bar.
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    mToolBar->addWidget(stretch);
    mToolBar->addSeparator();

    mTimelineAction = mToolBar->addAction(dockText("Timeline"));
    mTimelineAction->setObjectName("customToolButton");
    mTimelineAction->setCheckable(true);
    mTimelineAction->setChecked(true);
    // Uses triggered, not toggled: setChecked does not emit triggered, so each of the two slots
    // can uncheck the other entry without calling the other slot.
    connect(mTimelineAction, &QAction::triggered, this, &TimelineDockWidget::showTimeline);
    mRenderAction = mToolBar->addAction(dockText("Render"));
    mRenderAction->setObjectName("customToolButton");
    mRenderAction->setCheckable(true);
    mRenderAction->setChecked(false);
    connect(mRenderAction, &QAction::triggered, this, &TimelineDockWidget::showRenderQueue);
    mToolBar->addSeparator();
}

void TimelineDockWidget::addPaintModeButton(const PaintMode mode, const QString& picture,
                                            const QString& toolTip)
{
    // State 0 is the checked picture here, the reverse of the loop and fitting switches.
    SwitchButton* const button =
        newSwitch({picture + "Checked", picture + "Unchecked"}, toolTip, this);
    button->setState(mode == PaintMode::normal ? 0 : 1);
    // the checked member of the group cannot be unchecked by a click
    connect(button, &SwitchButton::toggled, this, [this, button, mode](const int state) {
        // State 1 means the button was checked when clicked, so it is put back and the mode stays.
        // State 0 means it was just chosen: the document gets the mode, and its paintModeChanged
        // signal leads to updatePaintModeButtons, which unchecks the rest.
        if (state != 0)
            button->setState(0);
        else
            mDocument.setPaintMode(mode);
    });
    // The mode's number is the index, and updatePaintModeButtons uses each slot without a null
    // check, so every slot needs a button before that signal can arrive.
    mPaintModeButtons[size_t(mode)] = button;
    mPaintEntries << mToolBar->addWidget(button);
}

QAction* TimelineDockWidget::addLabelledField(const QString& name, QDoubleSlider* const slider)
{
    // While the slider is being changed the scenes are only updated; the document's action is
    // finished once, at the end of the edit.
    connect(slider, &QDoubleSlider::editFinished, &mDocument, &Document::actionFinished);
    connect(slider, &QDoubleSlider::editChanging, &mDocument, &Document::updateScenes);
    const auto field = new QWidget(this);
    field->setObjectName("transparentWidget");
    const auto layout = new QHBoxLayout(field);
    layout->addWidget(new QLabel(name + ": ", field));
    // The layout moves the slider from its first parent to field, so hiding the returned action
    // hides the label and the slider together.
    layout->addWidget(slider);
    return mToolBar->addWidget(field);
}

SwitchButton* TimelineDockWidget::paintModeButton(const PaintMode mode) const
{
    return mPaintModeButtons.at(size_t(mode));
}

void TimelineDockWidget::updatePaintModeButtons(const PaintMode mode)
{
    for (size_t i = 0; i < mPaintModeButtons.size(); i++)
        mPaintModeButtons[i]->setState(int(i) == int(mode) ? 0 : 1);
}

void TimelineDockWidget::connectResolution()
{
    // The connection is stored so that disconnectResolution can remove exactly this one and leave
    // the combo box's other connections in place.
    mResolutionConnection = connect(mResolutionComboBox, &QComboBox::currentTextChanged, this,
                                    &TimelineDockWidget::setResolutionText);
}

void TimelineDockWidget::disconnectResolution()
{
    disconnect(mResolutionConnection);
}

void TimelineDockWidget::setResolutionText(const QString& text)
{
    const qreal fraction = resolutionFraction(text);
    // A negative fraction marks a text that is no number, and nothing is requested for it.
    if (fraction > 0)
        emit resolutionRequested(fraction);
}

void TimelineDockWidget::updateSettingsForCurrentCanvas(Canvas* const scene)
{
    // Without a scene the box keeps the text it had.
    if (!scene)
        return;
    // The text is about to be set from the scene, not by the user. Left connected, the change
    // would come back through setResolutionText as a request for a resolution the scene already
    // has. A resolution of 0.75 is written as "75 %".
    disconnectResolution();
    mResolutionComboBox->setCurrentText(QString::number(scene->getResolution() * 100, 'g', 6) +
                                        " %");
    connectResolution();
}

bool TimelineDockWidget::previewAllowed() const
{
    // Previews are held back while output is being rendered, and are impossible without a handler.
    return mRenderHandler && !mRenderHandler->outputRendering();
}

void TimelineDockWidget::outputRenderingChanged(const bool rendering)
{
    const bool enabled = !rendering && mDocument.getActiveScene() && mRenderHandler;
    mPlayFromBeginningButton->setEnabled(enabled);
    mPlayButton->setEnabled(enabled);
}

void TimelineDockWidget::setActiveScene(Canvas* const scene)
{
    const bool enabled = scene && previewAllowed();
    mPlayFromBeginningButton->setEnabled(enabled);
    mPlayButton->setEnabled(enabled);
    mStopButton->setEnabled(enabled);
}

void TimelineDockWidget::clearAll()
{
    mRenderWidget->clearRenderQueue();
}

// Hidden while it holds the keyboard focus, a panel hands it to the next widget that takes
// Tab focus, which may be a field; the keys go back to the window and the document instead.
static void hideKeepingKeys(QWidget* const panel)
{
    QWidget* const focus = QApplication::focusWidget();
    // Has to happen before the hide, as by the time hide returns Qt may already have passed the
    // focus on.
    if (focus && panel->isAncestorOf(focus))
        focus->clearFocus();
    panel->hide();
}

void TimelineDockWidget::showTimeline()
{
    mTimelineAction->setDisabled(true);
    // Becomes available again only with a handler, which keeps the state the constructor set when
    // there is none.
    mRenderAction->setEnabled(mRenderHandler);
    mRenderAction->setChecked(false);
    hideKeepingKeys(mRenderWidget);
    mTimelineLayout->show();
}

void TimelineDockWidget::showRenderQueue()
{
    mTimelineAction->setDisabled(false);
    mTimelineAction->setChecked(false);
    // The click that led here has already checked the entry; disabling it stops a second click
    // from unchecking it while its panel is shown.
    mRenderAction->setDisabled(true);
    hideKeepingKeys(mTimelineLayout);
    mRenderWidget->show();
}

void TimelineDockWidget::updateButtonsVisibility(const CanvasMode mode)
{
    // The pivot switch is shown for both transform modes, node visibility for points only. The
    // paint and fitting groups each belong to one mode, so in any other mode both are hidden.
    mLocalPivotAct->setVisible(mode == CanvasMode::boxTransform ||
                               mode == CanvasMode::pointTransform);
    mNodeVisibilityAct->setVisible(mode == CanvasMode::pointTransform);
    for (QAction* const entry : mPaintEntries)
        entry->setVisible(mode == CanvasMode::paint);
    for (QAction* const entry : mFittingEntries)
        entry->setVisible(mode == CanvasMode::drawPath);
}

void TimelineDockWidget::setTransport(const bool stopped, const int playState,
                                      const QString& toolTip, void (RenderHandler::*press)())
{
    // A stopped preview is not enough: while output is rendering the button stays disabled until
    // outputRenderingChanged enables it.
    mPlayFromBeginningButton->setEnabled(stopped && previewAllowed());
    mStopButton->setEnabled(!stopped);
    mPlayButton->setState(playState);
    mPlayButton->setToolTip(gSingleLineTooltip(toolTip, "Space"));
    // The play button does something different in each preview state, so the previous connection
    // is dropped first. Otherwise connections would pile up, and one press after rendering had
    // begun would call both renderPreview and playPreview. On the first call there is no
    // connection yet, and disconnecting an empty one does nothing.
    disconnect(mPlayConnection);
    mPlayConnection = connect(mPlayButton, &ButtonBase::pressed, this, [this, press]() {
        if (mRenderHandler)
            (mRenderHandler->*press)();
    });
}

void TimelineDockWidget::previewFinished()
{
    setTransport(true, 0, dockText("Render Preview"), &RenderHandler::renderPreview);
}

void TimelineDockWidget::previewBeingRendered()
{
    // The button shows the play picture while rendering, and pressing it then asks for playback
    // instead of a new render.
    setTransport(false, 0, dockText("Play Preview"), &RenderHandler::playPreview);
}

void TimelineDockWidget::previewBeingPlayed()
{
    setTransport(false, 1, dockText("Pause Preview"), &RenderHandler::pausePreview);
}

void TimelineDockWidget::previewPaused()
{
    setTransport(false, 0, dockText("Resume Preview"), &RenderHandler::resumePreview);
}

void TimelineDockWidget::setBrush(BrushContexedWrapper* const brush)
{
    // The label is sized from the bar's current height: 30 gives a square of 29. The lower limit
    // of 1 keeps the size positive for a bar that has no height yet.
    const int h = mToolBar->height();
    mBrushLabel->setContentsMargins(1, 1, 1, 0);
    mBrushLabel->setFixedSize(qMax(1, h - 1), qMax(1, h - 1));
    mBrushLabel->setBrush(brush);
}

void TimelineDockWidget::setBrushColor(const QColor& color)
{
    // At least 1, because a pixmap with a side of 0 is null and could be neither filled nor
    // painted on.
    const int side = qMax(1, mToolBar->height() - 2);
    QPixmap pixmap(side, side);
    if (color.alpha() == 255) {
        pixmap.fill(color);
    } else {
        QPainter p(&pixmap);
        if (ALPHA_MESH_PIX)
            p.drawTiledPixmap(pixmap.rect(), *ALPHA_MESH_PIX);
        else
            pixmap.fill(Qt::white);
        // Painted over the background instead of replacing it, so a translucent colour lets the
        // mesh show through.
        p.fillRect(pixmap.rect(), color);
    }
    mColorLabel->setPixmap(pixmap);
}

void TimelineDockWidget::openColorMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    QAction* const bookmark = menu.addAction(dockText("Bookmark"));
    // The menu runs through the hook, and a result other than the bookmark action leaves the
    // document as it was.
    if (ModalHooks::sExecMenu(&menu, globalPos) == bookmark)
        mDocument.addBookmarkColor(mDocument.getBrushColor());
}

void TimelineDockWidget::frameOfNeighbourKey(const bool next)
{
    // The scene is used without a null check, so callers have to make sure that one is active, as
    // processKeyPress does for Up and Down.
    Canvas* const scene = mDocument.getActiveScene();
    const int frame = mDocument.getActiveSceneFrame();
    int found = frame;
    // The search writes the key's frame to found and reports whether there was one; with no key in
    // that direction the current frame stays.
    if (next ? scene->anim_nextRelFrameWithKey(frame, found)
             : scene->anim_prevRelFrameWithKey(frame, found))
        mDocument.setActiveSceneFrame(found);
}

bool TimelineDockWidget::processKeyPress(QKeyEvent* const event)
{
    // Returns true when the key was used and false when the caller may offer it elsewhere.
    const int key = event->key();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool alt = event->modifiers() & Qt::AltModifier;
    using State = RenderHandler::PreviewState;
    switch (key) {
    case Qt::Key_Space: {
        if (!mRenderHandler)
            return false;
        // taken, and nothing starts
        if (mRenderHandler->outputRendering())
            return true;
        // Makes the same choice as the play button's current connection, but reads the state from
        // the handler at the time of the press.
        switch (mRenderHandler->previewState()) {
        case State::stopped:
            mRenderHandler->renderPreview();
            break;
        case State::rendering:
            mRenderHandler->playPreview();
            break;
        case State::playing:
            mRenderHandler->pausePreview();
            break;
        case State::paused:
            mRenderHandler->resumePreview();
            break;
        }
        return true;
    }
    case Qt::Key_Escape:
        // With the preview already stopped there is nothing to interrupt, so Escape is left for
        // other uses.
        if (!mRenderHandler || mRenderHandler->previewState() == State::stopped)
            return false;
        mRenderHandler->interruptPreview();
        return true;
    case Qt::Key_Left:
        if (ctrl)
            return false;
        mDocument.decActiveSceneFrame();
        return true;
    case Qt::Key_Right:
        if (ctrl)
            return false;
        mDocument.incActiveSceneFrame();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The scene check also guards frameOfNeighbourKey, which needs one.
        if (ctrl || !mDocument.getActiveScene())
            return false;
        // Up goes to the next key and Down to the previous one.
        frameOfNeighbourKey(key == Qt::Key_Up);
        return true;
    case Qt::Key_P:
        if (ctrl || alt)
            return false;
        // Clicks the button instead of setting the flag, so the picture, the document and the
        // scenes' pivots change together.
        mLocalPivot->click();
        return true;
    case Qt::Key_N:
        // Accepted only in the mode that shows the button, so the setting cannot change while its
        // switch is hidden.
        if (ctrl || alt || mDocument.getCanvasMode() != CanvasMode::pointTransform)
            return false;
        mNodeVisibility->click();
        return true;
    default:
        return false;
    }
}
