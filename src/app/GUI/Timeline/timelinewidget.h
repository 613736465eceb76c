#ifndef TIMELINEWIDGET_H
#define TIMELINEWIDGET_H

#include "framerange.h"
#include "swt_rulescollection.h"

#include <QWidget>

class AnimationDockWidget;
class BoxScrollWidget;
class Canvas;
class ChangeWidthWidget;
class Document;
class FrameScrollBar;
class KeysView;
class ScrollArea;
class FakeMenuBar;
class kReadStream;
class kWriteStream;
class QAction;
class QDomDocument;
class QDomElement;
class QGridLayout;
class QLineEdit;
class QMenu;
class RuntimeIdToWriteId;
class SceneChooser;
class XklReadBoxesHandler;

// One timeline pane: its top row (scene chooser with "Active", search field, the filter
// menu and the hosting pane's corner menu), the object tree list beside the keys view between
// the current-frame bar and the viewed-range bar, and the state it saves with the layout.
// Filters, frame and viewed range live in the list and the bars; the pane reads them back.
class TimelineWidget : public QWidget
{
    Q_OBJECT
public:
    // menu goes at the right end of the top row
    TimelineWidget(Document& document, QWidget* menu, QWidget* parent = nullptr);

    Canvas* getCurrentScene() const { return mCurrentScene; }
    void setCurrentScene(Canvas* scene);

    // each emits its signal, also for an unchanged value
    void setBoxRule(SWT_BoxRule rule);
    void setType(SWT_Type type);
    // a target outside the three kinds leaves the filter as it was
    void setTarget(SWT_Target target);
    SWT_RulesCollection getRules() const;

    // the range bar's viewed range, the frame bar's whole range and the keys view's range
    void setViewedFrameRange(const FrameRange& range);
    FrameRange getViewedFrameRange() const;
    int getFrame() const;
    void setCanvasFrameRange(const FrameRange& range);
    void setBoxesListWidth(int width);
    // the keys view's graph and the graph's commands; not saved
    void setGraphEnabled(bool enabled);
    QString getSearchText() const;

    // The pane's record in the layouts of a project. Before the record, the tree list's
    // id joins the stream's widget ids, so that rows saved later find this pane.
    void writeState(kWriteStream& dst);
    // The scene is shown once the whole project is read.
    void readState(kReadStream& src);
    void writeStateXKL(QDomElement& element, QDomDocument& doc, RuntimeIdToWriteId& ids);
    void readStateXKL(XklReadBoxesHandler& handler, const QDomElement& element,
                      RuntimeIdToWriteId& ids);

    // the id the tree list registers its rows under
    int listId() const;
    BoxScrollWidget* boxesList() const { return mBoxesList; }
    ScrollArea* boxesListArea() const { return mBoxesListScrollArea; }
    KeysView* keysView() const { return mKeysView; }
    FrameScrollBar* frameScrollBar() const { return mFrameScrollBar; }
    FrameScrollBar* frameRangeScrollBar() const { return mFrameRangeScrollBar; }
    ChangeWidthWidget* widthHandle() const { return mWidthHandle; }
    SceneChooser* sceneChooser() const { return mSceneChooser; }
    QLineEdit* searchField() const { return mSearch; }
    QMenu* settingsMenu() const { return mSettingsMenu; }
    QAction* graphAction() const { return mGraphAction; }
    AnimationDockWidget* animationDock() const { return mAnimationDock; }

signals:
    void typeChanged(SWT_Type type);
    void targetChanged(SWT_Target target);
    void boxRuleChanged(SWT_BoxRule rule);

private:
    void setupSettingsMenu();
    void updateResetEnabled();
    void applyRead(int frame, const FrameRange& viewed, const QString& search);
    void buildList(Document& document, QGridLayout* grid);
    void buildKeysColumn(QGridLayout* grid);
    void syncVerticalScroll(int value);

    Document& mDocument;
    Canvas* mCurrentScene = nullptr;
    QWidget* mTopLeft = nullptr;
    ScrollArea* mBoxesListScrollArea = nullptr;
    BoxScrollWidget* mBoxesList = nullptr;
    KeysView* mKeysView = nullptr;
    FrameScrollBar* mFrameScrollBar = nullptr;
    FrameScrollBar* mFrameRangeScrollBar = nullptr;
    ChangeWidthWidget* mWidthHandle = nullptr;
    SceneChooser* mSceneChooser;
    QLineEdit* mSearch;
    QMenu* mSettingsMenu = nullptr;
    QAction* mResetAction = nullptr;
    QAction* mGraphAction = nullptr;
    AnimationDockWidget* mAnimationDock = nullptr;
};

#endif // TIMELINEWIDGET_H
