/*
 * Connects a box to the painted surface it owns: rendering, loading a picture, editing in an
 * outside program and SVG export all go through mSurface. A render takes its picture when it is
 * set up, or waits on a load task if the frame is not in memory. The menu entries lead to
 * loadFromImage and editInApp.
 */
#include "paintbox.h"

#include "Paint/animatedsurface.h"
#include "Paint/drawableautotiledsurface.h"
#include "Paint/externalpaintapphandler.h"
#include "Private/Tasks/domeletask.h"
#include "Private/Tasks/ktask.h"
#include "Private/ksettings.h"
#include "exceptions.h"
#include "fileextensions.h"
#include "imagelimits.h"
#include "kdialogs.h"
#include "memorybudget.h"
#include "paintboxrenderdata.h"
#include "typemenu.h"

#include <QDir>
#include <QImageReader>

#include <cmath>

PaintBox::PaintBox()
    : BoundingBox("Paint Box", kBoxType::paint), mSurface(SelfRef::sCreate<AnimatedSurface>())
{
    ca_addChild(mSurface);
}

std::shared_ptr<BoxRenderData> PaintBox::createRenderData()
{
    return BoxRenderData::sCreate<PaintBoxRenderData>(renderDataSpare(), this);
}

void PaintBox::setupRenderData(const qreal relFrame, const QMatrix& parentTransform,
                               BoxRenderData* const data, Canvas* const scene)
{
    BoundingBox::setupRenderData(relFrame, parentTransform, data, scene);
    const auto paintData = static_cast<PaintBoxRenderData*>(data);
    // A fractional frame shows the picture of the whole frame before it: 4.7 uses frame 4.
    const int frame = int(std::floor(relFrame));
    // Must be set before takePicture, which reads the picture through it.
    paintData->fSurface = mSurface.get();
    paintData->fFrameSurface = mSurface->getSurface(frame)->ref<DrawableAutoTiledSurface>();
    // a frame on disk: the render waits for its load and takes the image then
    if (const auto load = paintData->takePicture())
        load->addDependent(data);
}

namespace {

// A picture larger than a painted surface holds is refused here, from its header: it would
// not open again once saved.
QImage readPicture(const QString& path)
{
    QImageReader reader(path);
    ImageLimits::checkHeader(reader, "The image file '" + path + "'", ImageLimits::sMaxDrawnSide);
    QImage image;
    if (!reader.read(&image))
        RuntimeThrow("Could not read the image file '" + path + "': " + reader.errorString());
    return image;
}

} // namespace

void PaintBox::loadFromImage()
{
    const QString filter = "Image Files (" + FileExtensions::imageFilters() + ")";
    const QString path = kDialogs::openFile("Load From Image", QDir::homePath(), filter);
    if (path.isEmpty())
        return;
    // what a project holding it could not open again is refused now
    const MemoryBudget::Scope budget;
    // The picture is decoded in full before the surface is touched, so an unreadable file throws
    // and leaves the frame as it was. The budget scope covers both steps.
    mSurface->loadPixmap(readPicture(path));
}

void PaintBox::editInApp(const int app)
{
    const auto handler = new ExternalPaintAppHandler(ExternalPaintAppHandler::App(app));
    handler->setupFor(mSurface.get(), prp_getName());
}

void PaintBox::setupCanvasMenu(TypeMenu<Property>* const menu)
{
    // Another paint box has filled the menu already, base entries included, so nothing is left to
    // add.
    if (menu->hasActionsForType<PaintBox>())
        return;
    menu->addedActionsForType<PaintBox>();
    menu->connectAction<PaintBox>(this, menu->addAction("Load From Image"),
                                  [](PaintBox* box) { box->loadFromImage(); });
    const auto edit = menu->addMenu("Edit");
    const kSettings* const settings = kSettings::instance();
    // A row's index is what editInApp casts to ExternalPaintAppHandler::App, so the rows must keep
    // that enum's order. Without settings the commands are empty and no program is offered.
    const std::pair<const char*, QString> apps[] = {
        {"Gimp", settings ? settings->gimp : QString()},
        {"MyPaint", settings ? settings->mypaint : QString()},
        {"Krita", settings ? settings->krita : QString()}};
    bool any = false;
    for (int app = 0; app < 3; app++) {
        if (apps[app].second.trimmed().isEmpty())
            continue;
        any = true;
        // The index is captured by value, because the action runs long after the loop has ended.
        edit->connectAction<PaintBox>(this, edit->addAction(apps[app].first),
                                      [app](PaintBox* box) { box->editInApp(app); });
    }
    // With no program set, the submenu would be empty, so its entry is hidden.
    edit->getQMenu()->menuAction()->setVisible(any);
    BoundingBox::setupCanvasMenu(menu);
}

void PaintBox::saveSVG(SvgExporter& exp, DomEleTask* const eleTask) const
{
    QDomElement& element = eleTask->initialize("use");
    const iValueRange visibleRange = prp_absRangeToRelRange(eleTask->range());
    // A returned task means the surface is still being written; the element's task must then wait
    // for it.
    if (const auto wait = mSurface->savePaintSVG(exp, element, visibleRange))
        wait->addDependent(eleTask);
}
