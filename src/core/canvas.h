#ifndef CANVAS_H
#define CANVAS_H

#include "Animators/complexanimator.h"
#include "undoredostack.h"

#include <QPointer>
#include <memory>

class BoundingBox;
class NullObject;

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

    int getCanvasWidth() const { return mWidth; }
    int getCanvasHeight() const { return mHeight; }
    qreal getResolution() const { return mResolution; }
    void setResolution(qreal resolution) { mResolution = resolution; }
    bool getRasterEffectsVisible() const { return mRasterEffectsVisible; }
    void setRasterEffectsVisible(bool visible) { mRasterEffectsVisible = visible; }

    const QList<NullObject*>& getNullObjects() const { return mNullObjects; }
    void addNullObject(NullObject* obj) { mNullObjects << obj; }
    void removeNullObject(NullObject* obj) { mNullObjects.removeOne(obj); }

    qreal getFps() const { return mFps; }
    void setFps(qreal fps) { mFps = fps; }

    QList<BoundingBox*> getSelectedBoxes() const;
    void clearBoxesSelection();
    void addBoxToSelection(BoundingBox* box);
    void removeBoxFromSelection(BoundingBox* box);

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

signals:
    void requestUpdate();

private:
    QList<NullObject*> mNullObjects;
    qreal mResolution = 0.5;
    bool mRasterEffectsVisible = true;
    int mWidth = 1920;
    int mHeight = 1080;
    qreal mFps = 24;
    QList<QPointer<BoundingBox>> mSelectedBoxes;
    std::function<bool(int)> mFrameChangeFunc;
    QSharedPointer<UndoRedoStack> mUndoRedoStack;
    QList<Property*> mSelectedProps;
    QList<std::shared_ptr<ConnContext>> mSelectedPropsConns;
};

#endif // CANVAS_H
