/*
 * Builds the main tool bar and keeps it in step with the canvas mode. Two tables describe the mode
 * and node buttons; setupToolBar creates widgets from them, and connectToolBarActions uses the
 * same indexes to wire them to Actions, so it must run second. onCanvasModeSet reads the mode from
 * the document, marks its button, shows only the tools that belong to it and swaps the content of
 * the fill and stroke dock. The position of a mode button must equal the numeric value of its
 * CanvasMode.
 */
#include "mainwindow.h"

#include "GUI/ColorWidgets/paintcolorwidget.h"
#include "GUI/actionbutton.h"
#include "GUI/centralwidget.h"
#include "GUI/closesignalingdockwidget.h"
#include "GUI/fontswidget.h"
#include "GUI/switchbutton.h"
#include "actions.h"
#include "document.h"
#include "fillstrokesettings.h"
#include "layouthandler.h"
#include "sizesetter.h"
#include "uihelpers.h"

#include <QCoreApplication>
#include <QToolBar>
#include <QToolButton>

namespace {

// The tables hold the source texts; they are translated when a button is built.
QString toolBarText(const char* const text)
{
    return QCoreApplication::translate("MainWindow", text, "ToolBar");
}

struct ModeButton
{
    const char* text;
    // Only goes into the tool tip; this table does not bind the key.
    const char* key;
    const char* picture; // "toolbarButtons/<picture>Unchecked.png" and "...Checked.png"
    void (Actions::*setMode)();
};

// in mode order
const ModeButton sModeButtons[] = {
    {"Object Mode", "F1", "boxTransform", &Actions::setMovePathMode},
    {"Point Mode", "F2", "pointTransform", &Actions::setMovePointMode},
    {"Add Path Mode", "F3", "pathCreate", &Actions::setAddPointMode},
    {"Draw Path Mode", "F4", "drawPath", &Actions::setDrawPathMode},
    {"Paint Mode", "F5", "paint", &Actions::setPaintMode},
    {"Add Circle Mode", "F6", "circleCreate", &Actions::setCircleMode},
    {"Add Rectangle Mode", "F7", "rectCreate", &Actions::setRectangleMode},
    {"Add Text Mode", "F8", "textCreate", &Actions::setTextMode},
    {"Add Null Object Mode", "F9", "nullCreate", &Actions::setNullMode},
    {"Pick Mode", "F10", "pick", &Actions::setPickPaintSettingsMode},
};

struct NodeButton
{
    // File name without folder and extension: "nodeMerge" becomes "toolbarButtons/nodeMerge.png".
    const char* icon;
    const char* text;
    // the segment buttons show one-line tool tips
    bool oneLine;
    // These functions are const, unlike the mode setters, so the pointer type differs from the one
    // in ModeButton.
    void (Actions::*command)() const;
};

// in toolbar order; a separator follows the fourth and the seventh
const NodeButton sNodeButtons[] = {
    {"nodeConnect", "Connect Nodes", false, &Actions::connectPointsSlot},
    {"nodeDisconnect", "Disconnect Nodes", false, &Actions::disconnectPointsSlot},
    {"nodeMerge", "Merge Nodes", false, &Actions::mergePointsSlot},
    {"nodeNew", "New Node", false, &Actions::subdivideSegments},
    {"nodeSymmetric", "Symmetric Nodes", false, &Actions::makePointCtrlsSymmetric},
    {"nodeSmooth", "Smooth Nodes", false, &Actions::makePointCtrlsSmooth},
    {"nodeCorner", "Corner Nodes", false, &Actions::makePointCtrlsCorner},
    {"segmentLine", "Make Segment Line", true, &Actions::makeSegmentLine},
    {"segmentCurve", "Make Segment Curve", true, &Actions::makeSegmentCurve},
};

// a transparent entry that keeps the layout chooser apart from its neighbours
void addSpacer(QToolBar* const toolBar)
{
    QAction* const spacer = toolBar->addAction("     ");
    // The tool bar creates a button for the action; its object name lets a style sheet pick out
    // just the spacers.
    if (QWidget* const button = toolBar->widgetForAction(spacer))
        button->setObjectName("emptyToolButton");
}

} // namespace

void MainWindow::setupToolBar()
{
    mToolBar = new QToolBar(QCoreApplication::translate("MainWindow", "Toolbar"), this);
    mToolBar->setMovable(false);
    kSizesUI::button.add(mToolBar,
                         [this](const int size) { mToolBar->setIconSize(QSize(size, size)); });
    mToolBar->addSeparator();

    // The bound is the size of the member array, so the table needs at least that many rows.
    for (int mode = 0; mode < int(mModeButtons.size()); mode++) {
        const ModeButton& b = sModeButtons[mode];
        const QString picture = QString("toolbarButtons/") + b.picture;
        mModeButtons[mode] =
            SwitchButton::sCreate2Switch(picture + "Unchecked.png", picture + "Checked.png",
                                         gSingleLineTooltip(toolBarText(b.text), b.key), this);
        mToolBar->addWidget(mModeButtons[mode]);
        // Separators follow the fourth button, Draw Path Mode, and the eighth, Add Text Mode.
        if (mode == 3 || mode == 7)
            mToolBar->addSeparator();
    }
    // Happens before connectToolBarActions wires the buttons, so this click does not reach
    // Actions; the document gets its mode at the end of this function.
    mModeButtons[0]->click();

    addSpacer(mToolBar);
    // The layout handler must already exist, as its combo box is placed here.
    mToolBar->addWidget(mLayoutHandler->comboWidget());
    addSpacer(mToolBar);

    for (int i = 0; i < int(mNodeButtons.size()); i++) {
        const NodeButton& b = sNodeButtons[i];
        const QString text = toolBarText(b.text);
        mNodeButtons[i] = new ActionButton(QString("toolbarButtons/") + b.icon + ".png",
                                           b.oneLine ? gSingleLineTooltip(text) : text, this);
        // Keeps the action rather than the button, because a widget in a tool bar is shown and
        // hidden through its action. The separators go into the same list so that they disappear
        // with the node buttons.
        mNodeEntries << mToolBar->addWidget(mNodeButtons[i]);
        if (i == 3 || i == 6)
            mNodeEntries << mToolBar->addSeparator();
    }

    mFontsWidget = new FontsWidget(this);
    mFontsEntry = mToolBar->addWidget(mFontsWidget);

    mNewEmptyFrameButton =
        new ActionButton("toolbarButtons/newEmpty.png",
                         gSingleLineTooltip(toolBarText("New Empty Frame"), "N"), this);
    mNewEmptyFrameEntry = mToolBar->addWidget(mNewEmptyFrameButton);

    // The bar is twice the widget size high, so a size of 20 gives 40 pixels.
    kSizesUI::widget.add(mToolBar, [this](const int size) { mToolBar->setFixedHeight(2 * size); });
    addToolBar(mToolBar);
    // Comes last because onCanvasModeSet works on the buttons and entries created above.
    mDocument.setCanvasMode(CanvasMode::boxTransform);
}

void MainWindow::connectToolBarActions()
{
    for (int mode = 0; mode < int(mModeButtons.size()); mode++) {
        // Copied out of the table so that the lambda captures the function pointer by value and
        // not the loop index.
        const auto setMode = sModeButtons[mode].setMode;
        connect(mModeButtons[mode], &ButtonBase::pressed, this,
                [&actions = mActions, setMode]() { (actions.*setMode)(); });
    }
    for (int i = 0; i < int(mNodeButtons.size()); i++) {
        const auto command = sNodeButtons[i].command;
        connect(mNodeButtons[i], &ButtonBase::pressed, this,
                [&actions = mActions, command]() { (actions.*command)(); });
    }
    // The fonts widget only reports changes; each signal is passed to the matching setter of
    // Actions.
    connect(mFontsWidget, &FontsWidget::fontSizeChanged, this,
            [this](const qreal size) { mActions.setFontSize(size); });
    connect(mFontsWidget, &FontsWidget::fontFamilyAndStyleChanged, this,
            [this](const QString& family, const kFontStyle& style) {
                mActions.setFontFamilyAndStyle(family, style);
            });
    connect(mFontsWidget, &FontsWidget::textAlignmentChanged, this,
            [this](const Qt::Alignment alignment) { mActions.setTextAlignment(alignment); });
    connect(mFontsWidget, &FontsWidget::textVAlignmentChanged, this,
            [this](const Qt::Alignment alignment) { mActions.setTextVAlignment(alignment); });
    connect(mNewEmptyFrameButton, &ButtonBase::pressed, this,
            [this]() { mActions.newEmptyPaintFrame(); });
}

void MainWindow::onCanvasModeSet(CanvasMode)
{
    // the document's mode, whatever the signal carried
    const CanvasMode mode = mDocument.getCanvasMode();
    // The central widget may not have been created yet.
    if (mCentralWidget)
        mCentralWidget->setCanvasMode(mode);
    // Compares the button index with the mode value, so exactly the matching button shows its
    // checked picture.
    for (int i = 0; i < int(mModeButtons.size()); i++)
        mModeButtons[i]->setState(i == int(mode) ? 1 : 0);
    mFontsEntry->setVisible(mode == CanvasMode::boxTransform);
    for (QAction* const entry : mNodeEntries)
        entry->setVisible(mode == CanvasMode::pointTransform);
    mNewEmptyFrameEntry->setVisible(mode == CanvasMode::paint);
    // The casts give both branches the common type that the conditional operator needs.
    QWidget* const shown = mode == CanvasMode::paint ? static_cast<QWidget*>(mPaintColorWidget)
                                                     : static_cast<QWidget*>(mFillStrokeSettings);
    QWidget* const old = mFillStrokeSettingsDock->widget();
    // Does nothing if the wanted widget has not been created or is already in the dock, for
    // example when switching between two modes other than paint.
    if (shown && old != shown) {
        // the dock lets go of its old content without hiding it; the window keeps
        // it
        if (old) {
            old->hide();
            old->setParent(this);
        }
        mFillStrokeSettingsDock->setWidget(shown);
        // A widget swapped out earlier was hidden above, and setWidget does not show it again.
        shown->show();
    }
}
