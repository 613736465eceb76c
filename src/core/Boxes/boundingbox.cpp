#include "boundingbox.h"

#include "Animators/customproperties.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "XML/xklexporter.h"
#include "XML/xklimporter.h"
#include "XML/xklreadboxeshandler.h"
#include "XML/xmlexporthelpers.h"

#include <QDomElement>

QList<BoundingBox*> BoundingBox::sDocumentBoxes;
int BoundingBox::sNextDocumentId = 0;
QList<const BoundingBox*> BoundingBox::sBoxesWithWriteIds;
int BoundingBox::sNextWriteId = 0;

BoundingBox::BoundingBox(const QString& name, kBoxType type)
    : kBoxOrSound(name), mType(type), mDocumentId(sNextDocumentId++),
      mCustomProperties(SelfRef::sCreate<CustomProperties>())
{
    sDocumentBoxes << this;
    ca_addChild(mCustomProperties);
    mCustomProperties->SWT_setVisible(false);
}

BoundingBox::~BoundingBox()
{
    sDocumentBoxes.removeOne(this);
    // a box gone during a save must not be reached through the list
    sBoxesWithWriteIds.removeOne(this);
}

BoundingBox* BoundingBox::sGetBoxByDocumentId(int documentId)
{
    for (const auto box : sDocumentBoxes) {
        if (box->mDocumentId == documentId)
            return box;
    }
    return nullptr;
}

int BoundingBox::getWriteId() const
{
    if (mWriteId < 0)
        assignWriteId();
    return mWriteId;
}

int BoundingBox::assignWriteId() const
{
    mWriteId = sNextWriteId++;
    sBoxesWithWriteIds << this;
    return mWriteId;
}

void BoundingBox::sClearWriteBoxes()
{
    for (const auto box : sBoxesWithWriteIds)
        box->clearWriteId();
    sBoxesWithWriteIds.clear();
    sNextWriteId = 0;
}

void BoundingBox::writeBoundingBox(kWriteStream& dst) const
{
    const int writeId = getWriteId();
    prp_writeProperty(dst);
    dst << writeId;
    const qint32 mode = qint32(mBlendMode);
    dst.write(&mode, sizeof(mode));
}

void BoundingBox::readBoundingBox(kReadStream& src)
{
    prp_readProperty(src);
    if (src.klFileVersion() <= 9) {
        QString name;
        src >> name;
        prp_setName(name);
    }
    int readId;
    src >> readId;
    qint32 mode;
    src.read(&mode, sizeof(mode));
    if (mode < 0 || mode > 28)
        RuntimeThrow("Invalid blend mode " + std::to_string(mode));
    mBlendMode = kBlendMode(mode);
    src.addReadBox(readId, this);
}

QDomElement BoundingBox::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    auto ele = kBoxOrSound::prp_writePropertyXKL_impl(exp);
    ele.setAttribute("id", getWriteId());
    return ele;
}

void BoundingBox::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    const int readId = XmlExportHelpers::stringToInt(ele.attribute("id"));
    imp.getXklHandler().addReadBox(readId, this);
    kBoxOrSound::prp_readPropertyXKL_impl(ele, imp);
}

void BoundingBox::setCustomPropertiesVisible(bool visible)
{
    if (mCustomProperties->SWT_isVisible() == visible)
        return;
    prp_pushUndoRedoName("Custom Properties");
    UndoRedo ur;
    ur.fUndo = [this, visible]() { mCustomProperties->SWT_setVisible(!visible); };
    ur.fRedo = [this, visible]() { mCustomProperties->SWT_setVisible(visible); };
    prp_addUndoRedo(ur);
    mCustomProperties->SWT_setVisible(visible);
}
