#ifndef BOUNDINGBOX_H
#define BOUNDINGBOX_H

#include "Graphics/kblendmode.h"
#include "Private/Tasks/hardwaresupport.h"
#include "kboxorsound.h"

#include <memory>

class BoxRenderData;

class CustomProperties;

// A visible object of a scene. Identified by a document id for as long as the
// program runs, and by a write id within one save, which links between boxes
// are stored as.
class BoundingBox : public kBoxOrSound
{
    Q_OBJECT
public:
    explicit BoundingBox(const QString& name);
    ~BoundingBox() override;

    BoundingBox* toBoundingBox() override { return this; }
    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;

    virtual void writeBoundingBox(kWriteStream& dst) const;
    virtual void readBoundingBox(kReadStream& src);

    int getDocumentId() const { return mDocumentId; }
    static BoundingBox* sGetBoxByDocumentId(int documentId);

    // assigned on first request within a save
    int getWriteId() const;
    int assignWriteId() const;
    void clearWriteId() const { mWriteId = -1; }
    // ends a save: every box given a write id loses it, and ids start from 0 again
    static void sClearWriteBoxes();

    kBlendMode getBlendMode() const { return mBlendMode; }

    // What render data call of their box, on the GUI thread.
    virtual std::shared_ptr<BoxRenderData> createRenderData() { return nullptr; }
    virtual HardwareSupport hardwareSupport() const { return HardwareSupport::cpuPreffered; }
    // A render of this box finished: the box takes it.
    virtual void renderDataFinished(BoxRenderData* renderData) { Q_UNUSED(renderData) }
    // The render's bounds are known.
    virtual void updateCurrentPreviewDataFromRenderData(BoxRenderData* renderData)
    {
        Q_UNUSED(renderData)
    }
    // A render was canceled from outside (queues cleared, a dependency canceled),
    // not by its own failure: its frame must be rendered again at the next pass,
    // so it may not stay in the box's render data map.
    virtual void renderDataCanceled(BoxRenderData* renderData) { Q_UNUSED(renderData) }

    CustomProperties* getCustomProperties() const { return mCustomProperties.get(); }
    // undoable
    void setCustomPropertiesVisible(bool visible);

private:
    static QList<BoundingBox*> sDocumentBoxes;
    static int sNextDocumentId;
    static QList<const BoundingBox*> sBoxesWithWriteIds;
    static int sNextWriteId;

    const int mDocumentId;
    const qsptr<CustomProperties> mCustomProperties;
    kBlendMode mBlendMode = kBlendMode::kSrcOver;
    mutable int mWriteId = -1;
};

#endif // BOUNDINGBOX_H
