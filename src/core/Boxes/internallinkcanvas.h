#ifndef INTERNALLINKCANVAS_H
#define INTERNALLINKCANVAS_H

#include "internallinkgroupbox.h"

class BoolProperty;
class QrealFrameRemapping;

// A whole scene shown as a box of another scene: optionally cut to the scene's
// rectangle over its background, and with its own timing through the frame
// remapping.
class InternalLinkCanvas : public InternalLinkGroupBox
{
    Q_OBJECT
public:
    InternalLinkCanvas(ContainerBox* target, bool innerLink);

    void prp_setupTreeViewMenu(TypeMenu<Property>* menu) override;
    void anim_setAbsFrame(int absFrame) override;
    std::shared_ptr<BoxRenderData> createRenderData() override;
    qsptr<BoundingBox> createLink(bool innerLink) override;
    bool relPointInsidePath(const QPointF& relPos) const override;
    void setupRenderData(qreal relFrame, const QMatrix& parentTransform, BoxRenderData* data,
                         Canvas* scene) override;

    bool clipToCanvas() const;
    BoolProperty* getClipProperty() const { return mClipToCanvas.get(); }
    QrealFrameRemapping* getFrameRemapping() const { return mFrameRemapping.get(); }
    // undoable; nothing while no scene is at the end of the targets
    void enableFrameRemappingAction();
    void disableFrameRemappingAction();

private:
    // the scene at the end of the targets, or null
    Canvas* finalScene() const;

    const qsptr<BoolProperty> mClipToCanvas;
    const qsptr<QrealFrameRemapping> mFrameRemapping;
};

#endif // INTERNALLINKCANVAS_H
