#ifndef ACTIONS_H
#define ACTIONS_H

#include "Graphics/kstrokestyle.h"
#include "action.h"
#include "canvasmode.h"
#include "conncontext.h"

#include <QPointF>

struct kFontStyle;

class Canvas;
class ContainerBox;
class Document;
class kBoxOrSound;
class PaintSettingsApplier;
class QDropEvent;
template <typename T> class ValueAction;
using QrealAction = ValueAction<double>;

// The command layer between the user interface and the active scene: the
// catalogue of commands with their enabled states and texts, and the plain
// operations the tool bar, docks and views call. Every command that changes
// the project ends the user action.
class Actions : public QObject
{
public:
    explicit Actions(Document& document);
    ~Actions() override;

    static Actions* sInstance;

    // follows the document's active scene
    void connectToActiveScene(Canvas* scene);
    // ends a user action
    void afterAction() const;
    // a value drag ended; does not end the action
    void finishSmoothChange() { smoothChange = false; }

    // Tool modes; they work also without an active scene.
    void setMovePathMode();
    void setMovePointMode();
    void setAddPointMode();
    void setDrawPathMode();
    void setPaintMode();
    void setCircleMode();
    void setRectangleMode();
    void setTextMode();
    void setNullMode();
    void setPickPaintSettingsMode();

    // The rest does nothing without an active scene.
    void selectAllAction() const;
    void invertSelectionAction() const;
    void clearSelectionAction() const;

    // the document keeps each value as the default for new text
    void setTextAlignment(Qt::Alignment alignment) const;
    void setTextVAlignment(Qt::Alignment alignment) const;
    void setFontFamilyAndStyle(const QString& family, const kFontStyle& style) const;
    void setFontSize(qreal size) const;

    void connectPointsSlot() const;
    void disconnectPointsSlot() const;
    void mergePointsSlot() const;
    void subdivideSegments() const;
    void makePointCtrlsSymmetric() const;
    void makePointCtrlsSmooth() const;
    void makePointCtrlsCorner() const;
    void makeSegmentLine() const;
    void makeSegmentCurve() const;

    void newEmptyPaintFrame();

    void startSelectedStrokeColorTransform() const;
    void startSelectedFillColorTransform() const;
    void strokeCapStyleChanged(kStrokeStyle::Cap cap) const;
    void strokeJoinStyleChanged(kStrokeStyle::Join join) const;
    void strokeWidthAction(const QrealAction& action) const;
    void applyPaintSettingToSelected(const PaintSettingsApplier& applier) const;

    void updateAfterFrameChanged(int frame) const;
    // each updates every box of the scene; the clipping only when it changes
    void setRasterEffectsVisible(bool visible);
    void setPathEffectsVisible(bool visible);
    void setClipToCanvas(bool clip);

    // Into the active scene's current group at the top; nothing without an
    // active scene.
    kBoxOrSound* importFile(const QString& path);
    // A folder becomes an image sequence, media files their objects, any other
    // file goes to the import handler. A missing path fails and ends no action;
    // the failures of an import are reported, and the action still ends.
    kBoxOrSound* importFile(const QString& path, ContainerBox* target, int index,
                            const QPointF& position, int frame);
    // an SVG, OpenRaster or Krita file shown as a box that follows the file;
    // null without an active scene
    kBoxOrSound* linkFile(const QString& path);
    // Imports the first dropped file that imports without failing, trying at
    // most 32; each failure is reported.
    kBoxOrSound* handleDropEvent(QDropEvent* event, const QPointF& position, int frame);

    Action* deleteSceneAction;
    Action* sceneSettingsAction;

    UndoableAction* raiseAction;
    UndoableAction* lowerAction;
    UndoableAction* raiseToTopAction;
    UndoableAction* lowerToBottomAction;

    UndoableAction* objectsToPathAction;
    UndoableAction* strokeToPathAction;

    UndoableAction* groupAction;
    UndoableAction* ungroupAction;

    UndoableAction* pathsUnionAction;
    UndoableAction* pathsDifferenceAction;
    UndoableAction* pathsIntersectionAction;
    UndoableAction* pathsDivisionAction;
    UndoableAction* pathsExclusionAction;
    UndoableAction* pathsCombineAction;
    UndoableAction* pathsBreakApartAction;

    UndoableAction* deleteAction;
    UndoableAction* copyAction;
    UndoableAction* pasteAction;
    UndoableAction* cutAction;
    UndoableAction* duplicateAction;

    UndoableAction* rotate90CWAction;
    UndoableAction* rotate90CCWAction;
    UndoableAction* flipHorizontalAction;
    UndoableAction* flipVerticalAction;

    Action* undoAction;
    Action* redoAction;

    // set while the user drags a value: the scenes then queue only the
    // children of their current groups, once per drawing
    bool smoothChange = false;

private:
    Canvas* activeScene() const { return mActiveScene; }
    bool boxesSelected() const;
    // runs op on the active scene, if any, and ends the action; a failure of
    // op is reported once, and what it changed still forms the action
    void onScene(const std::function<void(Canvas*)>& op) const;
    UndoableAction* selectionCommand(const QString& text, void (Canvas::*op)());
    UndoableAction* undoable(const QString& text, const std::function<bool()>& canExecute,
                             const std::function<void(Canvas*)>& op);
    void setCanvasMode(CanvasMode mode);
    void deleteActiveScene();
    QList<UndoableAction*> selectionCommands() const;

    Document& mDocument;
    ConnContext mActiveSceneConnections;
    Canvas* mActiveScene = nullptr;
};

#endif // ACTIONS_H
