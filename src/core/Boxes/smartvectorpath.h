#ifndef SMARTVECTORPATH_H
#define SMARTVECTORPATH_H

#include "pathbox.h"

class SmartPathCollection;

// The editable vector path: an animated collection of node-edited paths that
// combine by each path's mode into the shape's path.
class SmartVectorPath : public PathBox
{
    Q_OBJECT
public:
    SmartVectorPath();

    using PathBox::getRelativePath;
    // a combination that fails draws nothing at the frame, and is reported once
    kPath getRelativePath(qreal relFrame) const override;
    bool differenceInEditPathBetweenFrames(int frame1, int frame2) const override;
    SmartVectorPath* toSmartVectorPath() override { return this; }
    void getMotionBlurProperties(QList<Property*>& list) const override;
    void setupCanvasMenu(TypeMenu<Property>* menu) override;
    void saveSVG(SvgExporter& exp, DomEleTask* task) const override;

    SmartPathCollection* getPathAnimator() const { return mPathAnimator.get(); }
    // one editable path per contour
    void loadSkPath(const kPath& path);

    // the rotation, scale and shear go into the nodes and the paint, as one undo step
    void applyCurrentTransform();
    // one new box per path, the last path's first; this box leaves its group
    QList<qsptr<SmartVectorPath>> breakPathsApart_k();

private:
    const qsptr<SmartPathCollection> mPathAnimator;
    mutable bool mCombineFailureReported = false;
    // the last path combined, kept until the paths change: while they have no keys
    // it stands for every frame
    mutable kPath mReadPath;
    mutable qreal mReadFrame = 0;
    mutable bool mReadPathValid = false;
};

#endif // SMARTVECTORPATH_H
