#ifndef TIMELINEDOCKWIDGET_H
#define TIMELINEDOCKWIDGET_H

#include "canvasmode.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>

class ActionButton;
class BrushContexedWrapper;
class BrushLabel;
class Canvas;
class Document;
class EditableComboBox;
class QAction;
class QDoubleSlider;
class QKeyEvent;
class QLabel;
class QStackedWidget;
class QToolBar;
class RenderHandler;
class RenderQueue;
class RenderWidget;
class SwitchButton;
class TriggerLabel;
enum class PaintMode : int;

// The "Timeline" dock's content: a toolbar of preview transport, resolution and the tool
// modes' settings over the timeline panes or the render queue. It also owns the preview
// and frame-stepping keys, which the main window offers it before any view. The window
// answers its requests: the two docks' switches and the chosen preview resolution.
class TimelineDockWidget : public QWidget
{
    Q_OBJECT
public:
    // timelineStack holds the timeline panes; the render queue is the one the window owns
    TimelineDockWidget(Document& document, QStackedWidget* timelineStack, RenderQueue* renderQueue,
                       QWidget* parent);

    // true when the key was used
    bool processKeyPress(QKeyEvent* event);
    // shows the scene's preview resolution without setting it again
    void updateSettingsForCurrentCanvas(Canvas* scene);
    void clearAll();
    RenderWidget* getRenderWidget() const { return mRenderWidget; }

    void updateButtonsVisibility(CanvasMode mode);
    void setBrush(BrushContexedWrapper* brush);
    void setBrushColor(const QColor& color);

    // the parts tests drive and look at
    QToolBar* toolBar() const { return mToolBar; }
    EditableComboBox* resolutionCombo() const { return mResolutionComboBox; }
    ActionButton* playFromBeginningButton() const { return mPlayFromBeginningButton; }
    SwitchButton* playButton() const { return mPlayButton; }
    ActionButton* stopButton() const { return mStopButton; }
    SwitchButton* loopButton() const { return mLoopButton; }
    SwitchButton* pivotButton() const { return mLocalPivot; }
    SwitchButton* nodeVisibilityButton() const { return mNodeVisibility; }
    SwitchButton* onionButton() const { return mOnion; }
    SwitchButton* paintModeButton(PaintMode mode) const;
    SwitchButton* fittingButton() const { return mDecimateButton; }
    QDoubleSlider* maxErrorField() const { return mMaxErrorSlider; }
    QDoubleSlider* smoothField() const { return mSmoothSlider; }
    QLabel* brushSizeLabel() const { return mBrushSizeLabel; }
    TriggerLabel* colorLabel() const { return mColorLabel; }
    BrushLabel* brushLabel() const { return mBrushLabel; }
    QAction* timelineAction() const { return mTimelineAction; }
    QAction* renderAction() const { return mRenderAction; }
    // the toolbar entries of the groups the tool mode shows and hides
    QAction* pivotEntry() const { return mLocalPivotAct; }
    QAction* nodeVisibilityEntry() const { return mNodeVisibilityAct; }
    const QList<QAction*>& paintEntries() const { return mPaintEntries; }
    const QList<QAction*>& fittingEntries() const { return mFittingEntries; }

signals:
    void paintBrushDockToggleRequested();
    void fillStrokeDockToggleRequested();
    // a fraction of the full size, above 0
    void resolutionRequested(qreal fraction);

private:
    void buildToolBar();
    void addPaintModeButton(PaintMode mode, const QString& picture, const QString& toolTip);
    QAction* addLabelledField(const QString& name, QDoubleSlider* slider);
    void setResolutionText(const QString& text);
    void connectResolution();
    void disconnectResolution();
    void setActiveScene(Canvas* scene);
    // a preview and a render to a file never run together: no preview starts while a file
    // renders
    bool previewAllowed() const;
    void outputRenderingChanged(bool rendering);
    void showTimeline();
    void showRenderQueue();
    void openColorMenu(const QPoint& globalPos);
    void previewFinished();
    void previewBeingRendered();
    void previewBeingPlayed();
    void previewPaused();
    // the play button's look and press for one preview state
    void setTransport(bool stopped, int playState, const QString& toolTip,
                      void (RenderHandler::*press)());
    void updatePaintModeButtons(PaintMode mode);
    void frameOfNeighbourKey(bool next);

    Document& mDocument;
    QStackedWidget* const mTimelineLayout;
    QPointer<RenderHandler> mRenderHandler;

    QToolBar* mToolBar = nullptr;
    EditableComboBox* mResolutionComboBox = nullptr;
    QMetaObject::Connection mResolutionConnection;
    ActionButton* mPlayFromBeginningButton = nullptr;
    SwitchButton* mPlayButton = nullptr;
    QMetaObject::Connection mPlayConnection;
    ActionButton* mStopButton = nullptr;
    SwitchButton* mLoopButton = nullptr;
    SwitchButton* mLocalPivot = nullptr;
    QAction* mLocalPivotAct = nullptr;
    SwitchButton* mNodeVisibility = nullptr;
    QAction* mNodeVisibilityAct = nullptr;
    BrushLabel* mBrushLabel = nullptr;
    TriggerLabel* mColorLabel = nullptr;
    QLabel* mBrushSizeLabel = nullptr;
    SwitchButton* mOnion = nullptr;
    std::array<SwitchButton*, 6> mPaintModeButtons{};
    SwitchButton* mDecimateButton = nullptr;
    QDoubleSlider* mMaxErrorSlider = nullptr;
    QDoubleSlider* mSmoothSlider = nullptr;
    QList<QAction*> mPaintEntries;
    QList<QAction*> mFittingEntries;
    QAction* mTimelineAction = nullptr;
    QAction* mRenderAction = nullptr;
    RenderWidget* mRenderWidget = nullptr;
};

#endif // TIMELINEDOCKWIDGET_H
