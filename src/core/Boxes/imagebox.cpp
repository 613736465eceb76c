/*
 * Shows the picture of a file that a handler decodes on demand. Rendering, the paint copy and the
 * SVG export follow one pattern: they take the picture at once if the data handler has it, and
 * otherwise schedule a load and continue as its dependents. Where no load can be scheduled, they
 * go on without the picture. A new path or a reload marks the box's whole range as changed.
 */
#include "imagebox.h"

#include "Paint/animatedsurface.h"
#include "Private/Tasks/domeletask.h"
#include "Private/Tasks/ktask.h"
#include "containerbox.h"
#include "fileextensions.h"
#include "kdialogs.h"
#include "mediafactories.h"
#include "paintbox.h"
#include "svgexporter.h"
#include "svgexporthelpers.h"
#include "typemenu.h"

#include <QFileInfo>

namespace {
qsptr<kBoxOrSound> createImageBoxForPath(const QString& path)
{
    return SelfRef::sCreate<ImageBox>(path);
}

// The comma expression turns the call into a value for a constant, so the maker is installed while
// the program's statics are initialised, without an explicit call.
const bool gImageMakerInstalled =
    (MediaFactories::install(MediaFactories::Kind::image, &createImageBoxForPath), true);
} // namespace

ImageBox::ImageBox()
    : FileSourceBox<BoundingBox>("Image", kBoxType::image),
      mFileHandler(
          this, &imageFileHandlerGetter,
          [this](ImageFileHandler* handler) { fileHandlerAfterAssigned(handler); },
          [this](ConnContext& conns, ImageFileHandler* handler) {
              fileHandlerConnector(conns, handler);
          })
{
}

ImageBox::ImageBox(const QString& filePath) : ImageBox()
{
    setFilePath(filePath);
}

// A new path and a reload get the same reaction. The lambda may use the plain handler pointer
// because only that handler's signals call it.
void ImageBox::fileHandlerConnector(ConnContext& conns, ImageFileHandler* const handler)
{
    const auto changed = [this, handler]() {
        handler->reportMissingOnce();
        prp_afterWholeInfluenceRangeChanged();
    };
    conns << connect(handler, &FileCacheHandler::pathChanged, this, changed);
    conns << connect(handler, &FileCacheHandler::reloaded, this, changed);
}

void ImageBox::fileHandlerAfterAssigned(ImageFileHandler* const handler)
{
    if (handler)
        handler->reportMissingOnce();
}

// Null while the box has no handler, so callers check the result before use.
ImageFileDataHandler* ImageBox::getDataHandler() const
{
    const auto handler = getFileHandler();
    return handler ? handler->getDataHandler() : nullptr;
}

void ImageBox::setFilePathNoRename(const QString& path)
{
    mFileHandler.assignPath(path);
    prp_afterWholeInfluenceRangeChanged();
}

void ImageBox::setFilePath(const QString& path)
{
    setFilePathNoRename(path);
    // Only the last suffix is dropped: "photo.v2.png" names the box "photo.v2".
    rename(QFileInfo(path).completeBaseName());
}

void ImageBox::reload()
{
    if (const auto handler = getFileHandler())
        handler->reloadAction();
}

void ImageBox::changeSourceFile()
{
    const QString filter = "Image Files (" + FileExtensions::imageFilters() + " *.ora)";
    const QString chosen = kDialogs::openFile("Change Source", getFilePath(), filter);
    // An empty answer from the dialog leaves source and name as they are.
    if (!chosen.isEmpty())
        changeSourceAction(chosen, true);
}

std::shared_ptr<BoxRenderData> ImageBox::createRenderData()
{
    return BoxRenderData::sCreate<ImageBoxRenderData>(renderDataSpare(), getFileHandler(), this);
}

void ImageBox::setupRenderData(const qreal relFrame, const QMatrix& parentTransform,
                               BoxRenderData* const data, Canvas* const scene)
{
    BoundingBox::setupRenderData(relFrame, parentTransform, data, scene);
    const auto dataHandler = getDataHandler();
    if (!dataHandler)
        return;
    // The cast relies on createRenderData, which makes this type for an ImageBox.
    const auto imageData = static_cast<ImageBoxRenderData*>(data);
    // Without a decoded picture, data is made to wait for the load, and loadImageFromHandler can
    // fetch the container afterwards. If no load is given either, data keeps no container from
    // here.
    if (dataHandler->hasImage())
        imageData->setContainer(dataHandler->getImageContainer());
    else if (const auto load = dataHandler->scheduleLoad())
        load->addDependent(data);
}

void ImageBox::setupCanvasMenu(TypeMenu<Property>* const menu)
{
    // A menu can be filled by several selected boxes, and this check keeps the image actions from
    // being added once for each of them.
    if (menu->hasActionsForType<ImageBox>())
        return;
    menu->addedActionsForType<ImageBox>();
    menu->connectAction<ImageBox>(this, menu->addAction("Reload"),
                                  [](ImageBox* box) { box->reload(); });
    menu->addActionForOpenedOn<ImageBox>(this, "Set Source File...",
                                         [](ImageBox* box) { box->changeSourceFile(); });
    menu->addSeparator();
    menu->connectAction<ImageBox>(this, menu->addAction("Create Paint Object"),
                                  [](ImageBox* box) { box->createPaintObject(); });
    BoundingBox::setupCanvasMenu(menu);
}

void ImageBox::createPaintObject()
{
    const auto dataHandler = getDataHandler();
    if (!dataHandler)
        return;
    if (dataHandler->hasImage())
        return makePaintObject();
    const auto load = dataHandler->scheduleLoad();
    if (!load)
        return;
    // The box may be deleted while the file is being decoded. The guarded pointer then turns null
    // and the callback does nothing.
    const QPointer<ImageBox> self = this;
    load->addDependent({[self]() {
                            if (self)
                                self->makePaintObject();
                        },
                        nullptr});
}

// Looks up the container and the data handler anew, since after a load the box may have left its
// container or been given another file.
void ImageBox::makePaintObject()
{
    const auto parent = getParentGroup();
    const auto dataHandler = getDataHandler();
    if (!parent || !dataHandler)
        return;
    const QImage image = dataHandler->getImage();
    // A load that ended without a picture stops here, before an empty paint box is made.
    if (image.isNull())
        return;
    const auto paintBox = SelfRef::sCreate<PaintBox>();
    paintBox->getSurface()->loadPixmap(image);
    copyBoundingBoxDataTo(paintBox.get());
    parent->addContained(paintBox);
}

namespace {
// the element shows the file's one definition in the export
void useImage(SvgExporter& exp, DomEleTask* const task, const QImage& image, const QString& id)
{
    SvgExportHelpers::defImageOnce(exp, image, id);
    task->initialize("use").setAttribute("href", "#" + id);
}
} // namespace

void ImageBox::saveSVG(SvgExporter& exp, DomEleTask* const eleTask) const
{
    const auto handler = getFileHandler();
    const auto dataHandler = getDataHandler();
    if (!dataHandler)
        return;
    // The id is asked for with the handler and not with the box, so that boxes sharing a handler
    // can refer to one definition.
    const QString id = exp.defId("image", handler);
    if (dataHandler->hasImage())
        return useImage(exp, eleTask, dataHandler->getImage(), id);
    const auto load = dataHandler->scheduleLoad();
    if (!load)
        return;
    const QPointer<const ImageBox> self = this;
    // The weak reference tells whether the task still exists. The plain eleTask pointer in the
    // callback is used only after that test.
    const std::weak_ptr<StdSelfRef> task = eleTask->weakSelf();
    SvgExporter* const exporter = &exp;
    load->addDependent({[self, task, eleTask, exporter, id]() {
                            if (!self || task.expired())
                                return;
                            const auto data = self->getDataHandler();
                            // The load may have ended without a picture, and then no "use" element
                            // is written.
                            if (data && data->hasImage())
                                useImage(*exporter, eleTask, data->getImage(), id);
                        },
                        nullptr});
    // Makes the element's task wait for the load as well, since its content is known only then.
    load->addDependent(eleTask);
}

ImageBoxRenderData::ImageBoxRenderData(ImageFileHandler* const handler, BoundingBox* const box)
    : ImageContainerRenderData(box), mFileHandler(handler)
{
}

// Fetches the container at the time of the call, so a picture decoded after this data was set up
// is still found. The guarded handler pointer is null if the handler has been deleted, and the
// data is then left unchanged.
void ImageBoxRenderData::loadImageFromHandler()
{
    if (!mFileHandler)
        return;
    if (const auto data = mFileHandler->getDataHandler())
        setContainer(data->getImageContainer());
}
