#ifndef SCENEBOUNDGRADIENT_H
#define SCENEBOUNDGRADIENT_H

#include "gradient.h"

// A gradient a scene owns and shares with the fills and strokes of its boxes.
// Paint settings find it again after a read by its read/write id (its index in
// the scene's list while the scene is written or read) or by its document id.
// It always counts in scene frames.
class SceneBoundGradient : public Gradient
{
    Q_OBJECT
public:
    explicit SceneBoundGradient(Canvas* scene);

    int prp_getTotalFrameShift() const override { return 0; }
    int prp_getInheritedFrameShift() const override { return 0; }
    void prp_setInheritedFrameShift(int shift, ComplexAnimator* parentAnimator) override;

    int getReadWriteId() const override { return mReadWriteId; }
    int getDocumentId() const override { return mDocumentId; }
    void clearReadWriteId() { mReadWriteId = -1; }
    void setReadWriteId(int id) { mReadWriteId = id; }

    // the scene's binary list entry: the id, then the gradient record
    void write(int id, kWriteStream& dst);
    int read(kReadStream& src);

    // the scene's zipped-XML list entry: the gradient element with the id as
    // attribute "id"; null for a gradient without stops
    QDomElement writeXKL(int id, const XklExporter& exp);
    void readXKL(const QDomElement& ele, const XklImporter& imp);

    static int sNextDocumentId;

protected:
    void forgetParentScene() override;

private:
    void hangUnderSceneIfDetached();

    const int mDocumentId;
    int mReadWriteId = -1;
    // cleared when the scene is destroyed, so a gradient freed later never hangs
    // itself under it
    Canvas* mScene;
};

#endif // SCENEBOUNDGRADIENT_H
