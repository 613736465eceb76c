#ifndef BOUNDINGBOX_H
#define BOUNDINGBOX_H

#include "Graphics/kblendmode.h"
#include "kboxorsound.h"

class CustomProperties;

// The kind of a box as files store it.
enum class kBoxType : qint32
{
    vectorPath = 0,
    circle = 1,
    image = 2,
    rectangle = 3,
    text = 4,
    layer = 5,
    canvas = 6,
    internalLink = 7,
    internalLinkGroup = 8,
    internalLinkCanvas = 9,
    svgLink = 10,
    video = 11,
    imageSequence = 12,
    paint = 13,
    group = 14,
    custom = 15,
    deprecated0 = 16,
    nullObject = 17
};

// A visible object of a scene. Identified by a document id for as long as the
// program runs, and by a write id within one save, which links between boxes
// are stored as.
class BoundingBox : public kBoxOrSound
{
    Q_OBJECT
public:
    BoundingBox(const QString& name, kBoxType type);
    ~BoundingBox() override;

    BoundingBox* toBoundingBox() override { return this; }
    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;

    virtual void writeBoundingBox(kWriteStream& dst) const;
    virtual void readBoundingBox(kReadStream& src);

    kBoxType getBoxType() const { return mType; }
    virtual bool isGroup() const { return false; }
    virtual bool isLayer() const { return false; }
    virtual bool blendEffectsEnabled() const { return false; }
    virtual bool hasBlendEffects() const { return false; }

    int getDocumentId() const { return mDocumentId; }
    static BoundingBox* sGetBoxByDocumentId(int documentId);

    // assigned on first request within a save
    int getWriteId() const;
    int assignWriteId() const;
    void clearWriteId() const { mWriteId = -1; }
    // ends a save: every box given a write id loses it, and ids start from 0 again
    static void sClearWriteBoxes();

    kBlendMode getBlendMode() const { return mBlendMode; }

    CustomProperties* getCustomProperties() const { return mCustomProperties.get(); }
    // undoable
    void setCustomPropertiesVisible(bool visible);

signals:
    void blendEffectChanged();

protected:
    kBoxType mType;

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
