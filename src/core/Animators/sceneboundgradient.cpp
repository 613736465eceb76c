#include "sceneboundgradient.h"

#include "Animators/key.h"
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
    if (!parentAnimator)
        return;
    const auto& keys = anim_getKeys();
    const int count = keys.count();
    for (int i = 0; i < count; i++)
        parentAnimator->ca_updateDescendatKeyFrame(keys.atId(i));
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
