#ifndef INTERNALLINKGROUPBOX_H
#define INTERNALLINKGROUPBOX_H

#include "internallinkboxbase.h"

class BoxTargetProperty;

// A link to a group or layer. Its contents are inner links, one for each object
// of the target at the same index, made and dropped only by the link as the
// target changes; they are never stored.
class InternalLinkGroupBox : public InternalLinkBoxBase<ContainerBox>
{
    Q_OBJECT
public:
    InternalLinkGroupBox(ContainerBox* target, bool innerLink);

    BoxTargetProperty* getBoxTargetProperty() const { return mBoxTarget.get(); }

    void SWT_setupAbstraction(SWT_Abstraction* abstraction, const UpdateFuncs& updateFuncs,
                              int widgetId) override;
    bool SWT_dropSupport(const QMimeData* data) override;
    bool SWT_drop(const QMimeData* data) override;
    bool SWT_dropIntoSupport(int index, const QMimeData* data) override;
    bool SWT_dropInto(int index, const QMimeData* data) override;
    void setupRenderData(qreal relFrame, const QMatrix& parentTransform, BoxRenderData* data,
                         Canvas* scene) override;
    quint8 localRolesDifferingBetweenFrames(int relFrame1, int relFrame2,
                                            quint8 roles) const override;
    bool isFlipBook() const override;
    std::pair<int, int> getContainedMinMax() const override;

    void setLinkTarget(ContainerBox* target);
    void insertInnerLinkFor(int index, kBoxOrSound* object);

private:
    const qsptr<BoxTargetProperty> mBoxTarget;
};

#endif // INTERNALLINKGROUPBOX_H
