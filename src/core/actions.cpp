#include "actions.h"

#include "Boxes/containerbox.h"
#include "canvas.h"
#include "document.h"
#include "exceptions.h"
#include "fileextensions.h"
#include "importhandler.h"
#include "mediafactories.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

#include <optional>

Actions* Actions::sInstance = nullptr;

Actions::Actions(Document& document) : mDocument(document)
{
    sInstance = this;
}

Actions::~Actions()
{
    if (sInstance == this)
        sInstance = nullptr;
}

void Actions::afterAction() const
{
    mDocument.actionFinished();
}

Canvas* Actions::activeScene() const
{
    return mDocument.getActiveScene();
}

kBoxOrSound* Actions::importFile(const QString& path)
{
    Canvas* const scene = activeScene();
    if (!scene)
        return nullptr;
    return importFile(path, scene->getCurrentGroup(), 0, QPointF(), 0);
}

namespace {
// the object a file or folder imports as; failures of the image and video
// boxes and of the importers are reported here and make nothing
qsptr<kBoxOrSound> createForPath(const QString& path, Canvas* scene)
{
    const QFileInfo info(path);
    if (info.isDir())
        return createImageSequenceBox(path);
    const QString suffix = info.suffix();
    if (isSoundExt(suffix))
        return createSoundForPath(path);
    try {
        if (isImageExt(suffix))
            return createImageBox(path);
        if (isVideoExt(suffix))
            return createVideoForPath(path);
        if (!ImportHandler::sInstance)
            RuntimeThrow("No importers are registered");
        return ImportHandler::sInstance->import(path, scene);
    } catch (const std::exception& e) {
        gPrintExceptionCritical(e);
    }
    return nullptr;
}
} // namespace

kBoxOrSound* Actions::importFile(const QString& path, ContainerBox* target, int index,
                                 const QPointF& position, int frame)
{
    Canvas* const scene = target->getParentScene();
    qsptr<kBoxOrSound> obj;
    {
        std::optional<UndoBlockGuard> block;
        if (scene)
            block.emplace(scene->blockUndoRedo());
        if (!QFileInfo::exists(path))
            RuntimeThrow("File " + path + " does not exit.");
        obj = createForPath(path, scene);
        if (obj && frame != 0)
            obj->shiftAll(frame);
    }
    if (obj) {
        target->prp_pushUndoRedoName("Import File");
        target->insertContained(index, obj);
        if (const auto box = obj->toBoundingBox()) {
            box->planCenterPivotPosition();
            box->startPosTransform();
            box->moveByAbs(position);
            box->finishTransform();
        }
    }
    afterAction();
    return obj.get();
}

kBoxOrSound* Actions::linkFile(const QString& path)
{
    Canvas* const scene = activeScene();
    if (!scene)
        return nullptr;
    const QString suffix = QFileInfo(path).suffix();
    qsptr<kBoxOrSound> box;
    if (suffix == "svg")
        box = createSvgLinkBox(path);
    else if (suffix == "ora" || suffix == "kra")
        box = createImageBox(path);
    else
        RuntimeThrow("Cannot link file format " + path);
    scene->getCurrentGroup()->addContained(box);
    afterAction();
    return box.get();
}

kBoxOrSound* Actions::handleDropEvent(QDropEvent* event, const QPointF& position, int frame)
{
    Canvas* const scene = activeScene();
    const QMimeData* const data = event->mimeData();
    if (!scene || !data->hasUrls())
        return nullptr;
    event->acceptProposedAction();
    const QList<QUrl> urls = data->urls();
    const int tried = qMin(urls.count(), 32);
    for (int i = 0; i < tried; i++) {
        try {
            return importFile(urls.at(i).toLocalFile(), scene->getCurrentGroup(), 0, position,
                              frame);
        } catch (const std::exception& e) {
            gPrintExceptionCritical(e);
        }
    }
    return nullptr;
}
