#ifndef TIMELINEWIDGET_H
#define TIMELINEWIDGET_H

#include "framerange.h"
#include "swt_rulescollection.h"

#include <QWidget>

class Canvas;
class Document;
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
// menu and the hosting pane's corner menu) and the state it saves with the layout. Until
// the tree list, keys view and frame bars exist, the pane keeps their filter and frame
// values as set or read, and the area below the top row is empty.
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
    const SWT_RulesCollection& getRules() const { return mRules; }

    void setViewedFrameRange(const FrameRange& range);
    const FrameRange& getViewedFrameRange() const { return mViewedRange; }
    int getFrame() const { return mFrame; }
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
    int listId() const { return mListId; }
    SceneChooser* sceneChooser() const { return mSceneChooser; }
    QLineEdit* searchField() const { return mSearch; }
    QMenu* settingsMenu() const { return mSettingsMenu; }

signals:
    void typeChanged(SWT_Type type);
    void targetChanged(SWT_Target target);
    void boxRuleChanged(SWT_BoxRule rule);

private:
    void setupSettingsMenu();
    void updateResetEnabled();
    void applyRead(int frame, const FrameRange& viewed, const QString& search);

    Document& mDocument;
    Canvas* mCurrentScene = nullptr;
    const int mListId;
    SWT_RulesCollection mRules;
    int mListScrollPos = 0;
    int mFrame = 0;
    FrameRange mViewedRange{0, 200};
    SceneChooser* mSceneChooser;
    QLineEdit* mSearch;
    QMenu* mSettingsMenu = nullptr;
    QAction* mResetAction = nullptr;
};

#endif // TIMELINEWIDGET_H
