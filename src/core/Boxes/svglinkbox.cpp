/*
 * Fills a container with the boxes an SVG file imports as and keeps it in step with the file. A
 * path assigned by the user, a menu, an undo step or a project file goes through assignPath to the
 * file handler reference, and updateContent then rebuilds the content from the handler, as it also
 * does on the handler's signals. Saving and loading pass over the container's own records, so only
 * the link itself is kept and the content comes from a new import.
 */
#include "svglinkbox.h"

#include "Animators/gradient.h"
#include "FileCacheHandlers/fileshandler.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "XML/xklexporthelpers.h"
#include "canvas.h"
#include "kdialogs.h"
#include "mediafactories.h"
#include "svgimporter.h"
#include "typemenu.h"

#include <QFileInfo>

#include <optional>

namespace {
const char* const sLayerAttribute = "layer";

// named after its file, as imported media are
qsptr<kBoxOrSound> createSvgLinkBoxForPath(const QString& path)
{
    const auto box = SelfRef::sCreate<SvgLinkBox>();
    box->assignPath(path);
    // Only the last suffix is dropped: "logo.v2.svg" gives the name "logo.v2".
    box->rename(QFileInfo(path).completeBaseName());
    return box;
}

// Initialising this constant registers the maker at program start, with no call needed elsewhere.
// The comma expression just gives the bool a value after the install.
const bool gSvgLinkMakerInstalled =
    (MediaFactories::install(MediaFactories::Kind::svgLink, &createSvgLinkBoxForPath), true);
} // namespace

SvgLinkBox::SvgLinkBox()
    : ContainerBox(kBoxType::group),
      mFileHandler(
          this, &svgFileHandlerGetter, [this](SvgFileCacheHandler*) { updateContent(); },
          [this](ConnContext& conns, SvgFileCacheHandler* handler) {
              fileHandlerConnector(conns, handler);
          })
{
    prp_setName("Empty Link");
    setBoxType(kBoxType::svgLink);
}

SvgLinkBox::~SvgLinkBox() = default;

void SvgLinkBox::fileHandlerConnector(ConnContext& conns, SvgFileCacheHandler* const handler)
{
    const auto update = [this]() { updateContent(); };
    conns << connect(handler, &FileCacheHandler::pathChanged, this, update);
    conns << connect(handler, &FileCacheHandler::reloaded, this, update);
}

void SvgLinkBox::assignPath(const QString& path)
{
    mFileHandler.assignPath(path);
}

// Without a handler nothing is imported and the swap at the end leaves the box empty.
void SvgLinkBox::updateContent()
{
    SvgFileCacheHandler* const handler = getFileHandler();
    QList<QSharedPointer<Gradient>> gradients;
    qsptr<BoundingBox> content;
    if (handler) {
        // The importer is handed a plain pointer, so the list has to own the gradient before the
        // creator returns.
        const auto creator = [&gradients]() {
            const auto gradient = SelfRef::sCreate<Gradient>();
            gradients << gradient;
            return gradient.get();
        };
        try {
            if (handler->fileMissing())
                RuntimeThrow("The linked SVG file '" + handler->path() + "' is missing");
            // The inner try wraps an import error with the file's path, while the missing-file
            // error above already names it. Both then reach the one report below.
            try {
                content = ImportSVG::loadSVGFile(handler->path(), creator);
            } catch (...) {
                gThrowNested("Could not import the linked SVG file '" +
                             handler->path().toStdString() + "'");
            }
        } catch (...) {
            handler->reportOnce(std::current_exception());
            return;
        }
    }
    // the content is never saved: undoing its swap would bring back boxes whose
    // gradients are gone
    std::optional<UndoBlockGuard> block;
    // Held in an optional because a box outside a scene has nothing to block. It lasts to the end
    // of the method and so covers both the removal and the adding.
    if (const auto scene = getParentScene())
        block.emplace(scene->blockUndoRedo());
    // The old boxes go before the list that owns their gradients is replaced, so none of them is
    // left in the container with a freed gradient.
    removeAllContained();
    mGradients = gradients;
    if (content)
        addContained(content);
}

void SvgLinkBox::changeSourceFile()
{
    const QString chosen = kDialogs::openFile("Change Source", getFilePath(), "SVG Files (*.svg)");
    const QString old = getFilePath();
    // An empty answer or the file already linked changes nothing and records no undo step.
    if (chosen.isEmpty() || chosen == old)
        return;
    assignPath(chosen);
    prp_addValueUndoRedo("Set Source File", old, chosen,
                         [this](const QString& path) { assignPath(path); });
}

void SvgLinkBox::setupCanvasMenu(TypeMenu<Property>* const menu)
{
    // A menu shared by several link boxes gets these actions once; each handler receives the box
    // it is to act on.
    if (menu->hasActionsForType<SvgLinkBox>())
        return;
    menu->addedActionsForType<SvgLinkBox>();
    menu->connectAction<SvgLinkBox>(this, menu->addAction("Reload"), [](SvgLinkBox* box) {
        if (const auto handler = box->getFileHandler())
            handler->reloadAction();
    });
    menu->addActionForOpenedOn<SvgLinkBox>(this, "Set Source File...",
                                           [](SvgLinkBox* box) { box->changeSourceFile(); });
    ContainerBox::setupCanvasMenu(menu);
}

void SvgLinkBox::restoreLayer(const bool layer)
{
    // A link is constructed as a group, so there is nothing to restore for one.
    if (!layer)
        return;
    // the stored name is the one to keep, whatever it says
    const QString name = prp_getName();
    promoteToLayer();
    prp_setName(name);
}

void SvgLinkBox::writeBoundingBox(kWriteStream& dst) const
{
    // BoundingBox is called directly, passing over ContainerBox, so the imported boxes stay out of
    // the record. The path and then the layer flag follow, and readBoundingBox must take them in
    // that order.
    BoundingBox::writeBoundingBox(dst);
    dst.writeFilePath(getFilePath());
    dst.requireVersion(sLayerStateVersion);
    dst << isLayer();
}

void SvgLinkBox::readBoundingBox(kReadStream& src)
{
    BoundingBox::readBoundingBox(src);
    // The path is read for files of every version; the version check below guards just the flag
    // that follows it.
    assignPath(src.readFilePath());
    // older files kept no layer state: their links open as groups
    if (src.klFileVersion() < sLayerStateVersion)
        return;
    bool layer;
    src >> layer;
    restoreLayer(layer);
}

QDomElement SvgLinkBox::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    // Passes over ContainerBox here too, for the same reason as in writeBoundingBox.
    QDomElement ele = BoundingBox::prp_writePropertyXKL_impl(exp);
    XklExportHelpers::setAbsAndRelFileSrc(getFilePath(), ele, exp);
    // only a layer says so, so a group's element stays as older files have it
    if (isLayer())
        ele.setAttribute(sLayerAttribute, "true");
    return ele;
}

void SvgLinkBox::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    BoundingBox::prp_readPropertyXKL_impl(ele, imp);
    assignPath(XklExportHelpers::getAbsAndRelFileSrc(ele, imp));
    restoreLayer(ele.attribute(sLayerAttribute) == "true");
}

void SvgLinkBox::writeBoxOrSoundXKL(const std::shared_ptr<XklZipFileSaver>& fileSaver,
                                    const RuntimeIdToWriteId& objectListIdConv,
                                    const QString& path) const
{
    // The basic version is named on purpose: it writes the link without going through the
    // container's handling of its children.
    kBoxOrSound::writeBoxOrSoundXKL(fileSaver, objectListIdConv, path);
}

void SvgLinkBox::readBoxOrSoundXKL(XklReadBoxesHandler& boxReadHandler, ZipFileLoader& fileLoader,
                                   const QString& path, const RuntimeIdToWriteId& objectListIdConv)
{
    kBoxOrSound::readBoxOrSoundXKL(boxReadHandler, fileLoader, path, objectListIdConv);
}

// Gives null while no FilesHandler exists, which updateContent takes as having no file.
SvgFileCacheHandler* svgFileHandlerGetter(const QString& path)
{
    if (!FilesHandler::sInstance)
        return nullptr;
    return FilesHandler::sInstance->getFileHandler<SvgFileCacheHandler>(path);
}
