#ifndef CANVAS_H
#define CANVAS_H

#include "Animators/complexanimator.h"
#include "smartPointers/stdpointer.h"
#include "undoredostack.h"

#include <QPointer>
#include <memory>

class BoundingBox;
class MovablePoint;
class SceneFrameContainer;

// One scene: the root of its property tree, its undo history and its selected
// properties.
class Canvas : public ComplexAnimator
{
    Q_OBJECT
public:
    explicit Canvas(const QString& name = "Scene");
    ~Canvas() override;

    Canvas* toCanvas() override { return this; }

    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;

    void anim_setAbsFrame(int frame) override;
    int getCurrentFrame() const { return anim_getCurrentAbsFrame(); }

    // shows a frame before undo or redo acts; true when the frame changed
    void setFrameChangeFunc(const std::function<bool(int)>& func) { mFrameChangeFunc = func; }

    UndoRedoStack* getUndoRedoStack() const { return mUndoRedoStack.get(); }
    bool newUndoRedoSet() { return mUndoRedoStack->newCollection(); }
    void undo() { mUndoRedoStack->undo(); }
    void redo() { mUndoRedoStack->redo(); }
    UndoBlockGuard blockUndoRedo() { return mUndoRedoStack->blockUndoRedo(); }
    void addUndoRedo(const QString& name, const std::function<void()>& undo,
                     const std::function<void()>& redo);
    void pushUndoRedoName(const QString& name) const;

    const QList<Property*>& getSelectedProps() const { return mSelectedProps; }
    void addToSelectedProps(Property* prop);
    void removeFromSelectedProps(Property* prop);

    qreal getFps() const { return mFps; }
    void setFps(qreal fps) { mFps = fps; }

    QList<BoundingBox*> getSelectedBoxes() const;
    void clearBoxesSelection();
    void addBoxToSelection(BoundingBox* box);
    void removeBoxFromSelection(BoundingBox* box);
    bool isBoxSelectionEmpty() const { return getSelectedBoxes().isEmpty(); }

    // the selected canvas points in the order they were added; each selected point
    // carries the way out of this list
    const QList<MovablePoint*>& getSelectedPoints() const { return mSelectedPoints; }
    void addPointToSelection(MovablePoint* point);
    void removePointFromSelection(MovablePoint* point);
    void clearPointsSelection();
    bool isPointSelectionEmpty() const { return mSelectedPoints.isEmpty(); }
    int getPointsSelectionCount() const { return mSelectedPoints.count(); }

    // the point under the last mouse press, while it lives
    MovablePoint* getPressedPoint() const { return mPressedPoint; }
    void setPressedPoint(MovablePoint* point);
    void clearLastPressedPoint();

    // whether boxes turn and scale about their own pivots (the document's choice)
    bool getPivotLocal() const;
    void schedulePivotUpdate() { mPivotUpdateNeeded = true; }
    bool isPivotUpdateNeeded() const { return mPivotUpdateNeeded; }

    // drags in the timeline of the visibility ranges of every selected box: the
    // whole range, its first frame or its last frame
    void startDurationRectPosTransformForAllSelected();
    void finishDurationRectPosTransformForAllSelected();
    void cancelDurationRectPosTransformForAllSelected();
    void moveDurationRectForAllSelected(int by);
    void startMinFramePosTransformForAllSelected();
    void finishMinFramePosTransformForAllSelected();
    void cancelMinFramePosTransformForAllSelected();
    void moveMinFrameForAllSelected(int by);
    void startMaxFramePosTransformForAllSelected();
    void finishMaxFramePosTransformForAllSelected();
    void cancelMaxFramePosTransformForAllSelected();
    void moveMaxFrameForAllSelected(int by);

    // The scene frame the views show; it counts as in use while shown.
    void setSceneFrame(const std::shared_ptr<SceneFrameContainer>& frame);
    SceneFrameContainer* getSceneFrame() const { return mSceneFrame.get(); }

signals:
    void pointSelectionChanged();

private:
    qreal mFps = 24;
    std::shared_ptr<SceneFrameContainer> mSceneFrame;
    QList<QPointer<BoundingBox>> mSelectedBoxes;
    std::function<bool(int)> mFrameChangeFunc;
    QSharedPointer<UndoRedoStack> mUndoRedoStack;
    QList<Property*> mSelectedProps;
    QList<std::shared_ptr<ConnContext>> mSelectedPropsConns;
    QList<MovablePoint*> mSelectedPoints;
    StdPointer<MovablePoint> mPressedPoint;
    bool mPivotUpdateNeeded = false;
};

#endif // CANVAS_H
