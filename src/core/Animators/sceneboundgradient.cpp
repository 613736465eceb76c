#include "sceneboundgradient.h"

#include "Animators/complexanimator.h"
#include "XML/xmlexporthelpers.h"
#include "canvas.h"

int SceneBoundGradient::sNextDocumentId = 0;

SceneBoundGradient::SceneBoundGradient(Canvas* scene)
    : mDocumentId(sNextDocumentId++), mScene(scene)
{
    connect(this, &Property::prp_ancestorChanged, this,
            &SceneBoundGradient::hangUnderSceneIfDetached);
}

void SceneBoundGradient::hangUnderSceneIfDetached()
{
    // a paint setting that lets the gradient go leaves it under its scene again
    if (!getParentScene() && mScene)
        setParent(mScene);
}

void SceneBoundGradient::forgetParentScene()
{
    mScene = nullptr;
    Gradient::forgetParentScene();
}

void SceneBoundGradient::prp_setInheritedFrameShift(int, ComplexAnimator* parentAnimator)
{
    // the shift is ignored: the keys keep their scene frames, the parent only
    // learns where they are
    if (parentAnimator && anim_hasKeys())
        parentAnimator->ca_markKeysOutdated();
}

void SceneBoundGradient::write(int id, kWriteStream& dst)
{
    mReadWriteId = id;
    dst << mReadWriteId;
    prp_writeProperty_impl(dst);
}

int SceneBoundGradient::read(kReadStream& src)
{
    src >> mReadWriteId;
    prp_readProperty_impl(src);
    return mReadWriteId;
}

QDomElement SceneBoundGradient::writeXKL(int id, const XklExporter& exp)
{
    mReadWriteId = id;
    auto ele = prp_writePropertyXKL(exp);
    if (!ele.isNull())
        ele.setAttribute("id", id);
    return ele;
}

void SceneBoundGradient::readXKL(const QDomElement& ele, const XklImporter& imp)
{
    prp_readPropertyXKL(ele, imp);
    mReadWriteId = XmlExportHelpers::stringToInt(ele.attribute("id"));
}
