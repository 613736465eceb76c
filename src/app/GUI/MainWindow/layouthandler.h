#ifndef LAYOUTHANDLER_H
#define LAYOUTHANDLER_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <QStringList>

#include <memory>

class Canvas;
class CanvasBaseWrapperNode;
class Document;
class EditableComboBox;
class kReadStream;
class kWriteStream;
class LayoutReadGuard;
struct ProjectFileHooks;
class QDomDocument;
class QPushButton;
class QWidget;
class RuntimeIdToWriteId;
class TimelineBaseWrapperNode;
class XklReadBoxesHandler;

// One named workspace layout: a canvas side and a timeline side. A scene layout belongs
// to its scene; a custom layout has none. The roots belong to the stacks that show them.
struct LayoutData
{
    LayoutData(const QString& name, Canvas* scene) : fName(name), fScene(scene) {}

    QString fName;
    Canvas* fScene;
    CanvasBaseWrapperNode* fCanvas = nullptr;
    TimelineBaseWrapperNode* fTimeline = nullptr;
};

// The workspace's named layouts: custom ones first (the user's "+" and "x"), then one per
// scene, newest scene first. The list index is also the index in the combo box and in
// both stacks. The main window places comboWidget() in its tool bar, canvasStack() in
// its central area and timelineStack() in the timeline dock, calls clear() when it closes
// a project, and reads and writes the layouts with the project: write() and read() in a
// ".kl" after the scene settings records (the scenes must exist before read()), and the
// document of "UI/layouts.xml" in a ".xkl" with writeXKL() and readXKL().
class LayoutHandler : public QObject
{
    Q_OBJECT
public:
    // the combo widget becomes a child of parent; the stacks have none until placed
    LayoutHandler(Document& document, QWidget* parent);
    ~LayoutHandler() override;

    QWidget* comboWidget() const { return mComboWidget; }
    QStackedWidget* canvasStack() const { return mCanvasStack; }
    QStackedWidget* timelineStack() const { return mTimelineStack; }
    EditableComboBox* comboBox() const { return mComboBox; }

    int currentIndex() const { return mCurrentIndex; }
    int customCount() const { return mCustomCount; }
    int count() const { return mLayouts.count(); }
    const LayoutData& layoutAt(int index) const { return *mLayouts.at(index); }

    void setCurrent(int index);
    // a rename made at once: an edit in the name field begun and ended
    void renameCurrent(const QString& name);
    // a scene layout renames its scene too, as an undoable step
    void rename(int index, const QString& name);

    // "Layout " and the custom count, first in the list, made current
    void newEmpty();
    // removes a custom layout; a scene layout is reset to one pane per side on its scene
    void removeCurrent();
    void newForScene(Canvas* scene);
    void removeForScene(Canvas* scene);
    void remove(int index);
    void clear();

    // The layout section of a ".kl". Custom layouts are written last first, so that
    // reading, which puts each at the front, restores their order; layouts that were
    // there before a read stay behind the new ones.
    void write(kWriteStream& dst) const;
    // Fails on a section that names more scene layouts than there are, or a current
    // layout that does not exist; the layouts made so far stay (see LayoutReadGuard).
    void read(kReadStream& src);
    QDomDocument writeXKL(RuntimeIdToWriteId& ids) const;
    void readXKL(const QDomDocument& doc, XklReadBoxesHandler& handler, RuntimeIdToWriteId& ids);
    // the project file reads and writes the layouts through this handler
    void setProjectFileHooks(ProjectFileHooks& hooks);
    // Once a project is read: the current layout's shown canvas panes take the keys as
    // showing them does, first pane first, so the last one with a scene makes it the
    // active scene. While the layouts were read they were shown without their scenes.
    void focusCurrentCanvas();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class LayoutReadGuard;

    // The name field's edit: the current layout takes each text the user types, a scene
    // layout's scene too, and the field keeps its own editing history. The edit ends with
    // Enter, the keys leaving the field or another layout shown; a scene's new name is then
    // one undo step. Removing the layout drops the edit.
    void editName(const QString& name);
    void finishNameEdit();

    std::shared_ptr<LayoutData> makeLayout(const QString& name, Canvas* scene) const;
    void insertLayout(int index, const std::shared_ptr<LayoutData>& layout);
    // steps of newEmpty without making it current
    std::shared_ptr<LayoutData> insertCustom(const QString& name);
    void setName(int index, const QString& name);
    void clearCurrent();
    int sceneLayoutIndex(Canvas* scene) const;
    // the scene layouts a section being read may name: with a project's guard open, those
    // of the scenes made since; otherwise all
    int readSceneLayouts() const;
    void checkSceneLayouts(int stored) const;
    void applyReadCurrent(int stored, int storedCustomCount, int customCountBefore);
    void showCurrent();

    Document& mDocument;
    int mCurrentIndex = -1;
    int mCustomCount = 0;
    QList<std::shared_ptr<LayoutData>> mLayouts;
    QPointer<QWidget> mComboWidget;
    EditableComboBox* mComboBox;
    QPushButton* mAddButton;
    QPushButton* mRemoveButton;
    QPointer<QStackedWidget> mCanvasStack;
    QPointer<QStackedWidget> mTimelineStack;
    const LayoutReadGuard* mProjectRead = nullptr;
    // the layout whose name the field is editing, and its name before the edit
    std::shared_ptr<LayoutData> mNameEdited;
    QString mNameBeforeEdit;
};

// Spans a read of layouts into an open project: unless committed, its end removes the
// layouts the read added and gives the others back their names and the current layout.
// The trees of layouts that were there are left as they are: a read of a section whose
// scene layouts are those of the scenes it created does not touch them.
class LayoutReadGuard
{
public:
    // What the guard spans. A whole project's read makes the scenes whose layouts its
    // section names after the guard opened: the section may then name those only.
    enum class Span
    {
        layouts,
        project
    };
    explicit LayoutReadGuard(LayoutHandler& handler, Span span = Span::layouts);
    ~LayoutReadGuard();
    LayoutReadGuard(const LayoutReadGuard&) = delete;
    LayoutReadGuard& operator=(const LayoutReadGuard&) = delete;

    void commit() { mCommitted = true; }

private:
    friend class LayoutHandler;

    LayoutHandler& mHandler;
    const Span mSpan;
    const LayoutReadGuard* const mOuter;
    // held, so that no layout made by the read can take a removed one's address
    QList<std::shared_ptr<LayoutData>> mLayouts;
    QStringList mNames;
    std::shared_ptr<LayoutData> mCurrent;
    bool mCommitted = false;
};

#endif // LAYOUTHANDLER_H
