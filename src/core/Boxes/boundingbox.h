#ifndef BOUNDINGBOX_H
#define BOUNDINGBOX_H

#include "Graphics/kblendmode.h"
#include "kboxorsound.h"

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

    // bounds of the content in the box's own coordinates, from its latest render
    const QRectF& getRelBoundingRect() const { return mRelRect; }
    void setRelBoundingRect(const QRectF& rect) { mRelRect = rect; }
    // tells the fill and stroke editors to show the box's settings again
    void requestGlobalFillStrokeUpdateIfSelected();

    CustomProperties* getCustomProperties() const { return mCustomProperties.get(); }
    // undoable
    void setCustomPropertiesVisible(bool visible);
signals:
    void fillStrokeSettingsChanged();

private:
    static QList<BoundingBox*> sDocumentBoxes;
    static int sNextDocumentId;
    static QList<const BoundingBox*> sBoxesWithWriteIds;
    static int sNextWriteId;

    const int mDocumentId;
    const qsptr<CustomProperties> mCustomProperties;
    kBlendMode mBlendMode = kBlendMode::kSrcOver;
    mutable int mWriteId = -1;
    QRectF mRelRect;
};

#endif // BOUNDINGBOX_H
