/*
 * Walks the pictures a painted surface shows over the visible range and records each with its
 * frame, id and position for the SVG switch. The first visit takes what shows at the start of the
 * range, and later visits step through the keys by mNextKeyId. Images are fetched through
 * getFrameImage, whose load task is passed along with a closure that takes the image later.
 */
#include "asurfacesaversvg.h"

#include "animatedsurface.h"
#include "drawableautotiledsurface.h"
#include "svgexporter.h"
#include "svgexporthelpers.h"

ASurfaceSaverSVG::ASurfaceSaverSVG(AnimatedSurface* const surface, SvgExporter& exporter,
                                   const QDomElement& element, const iValueRange& visibleRange)
    : SvgSwitchSaver("SVG Animation", exporter, element,
                     surface->prp_absRangeToRelRange(exporter.absRange()), visibleRange,
                     surface->prp_absRangeToRelRange(exporter.absRange()).min - 1),
      mSurface(surface)
{
}

bool ASurfaceSaverSVG::visitNext()
{
    int at;
    DrawableAutoTiledSurface* surface = nullptr;
    if (!mStarted) {
        // what shows at the first visible frame: a key before the range included
        mStarted = true;
        at = visibleRange().min;
        mNextKeyId = mSurface->anim_getNextKeyId(at);
    } else {
        const auto key = mSurface->anim_getKeyAtIndex<ASKey>(mNextKeyId);
        // No key is left, or the next lies at or past the end, so the frame is set to the end of
        // the range.
        if (!key || key->getRelFrame() >= visibleRange().max) {
            setFrame(visibleRange().max);
            return false;
        }
        mNextKeyId++;
        at = key->getRelFrame();
        surface = &key->dSurface();
    }
    setFrame(at);
    if (!surface)
        surface = mSurface->getSurface(at);
    // If the range starts at 0 and the first key is at 10, frame 0 already shows that key's
    // surface, so visiting the key yields the same id and nothing is recorded twice.
    const QString id = exporter().defId("surface", surface);
    // a picture that went on showing
    if (id == mLastId)
        return false;
    mLastId = id;
    const QPoint position = -surface->zeroTilePos();
    const QPointer<AnimatedSurface> animated = mSurface;
    // Holds the surface weakly and asks for the frame again when run; it gives a null image if the
    // surface is gone or the frame still needs loading.
    const auto take = [animated, at]() {
        QImage image;
        if (!animated || animated->getFrameImage(at, image))
            return QImage();
        // an empty surface shows nothing, as a transparent pixel
        if (image.isNull()) {
            image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
        }
        return image;
    };
    QImage ignored;
    record(mSurface->getFrameImage(at, ignored), take, at, id,
           {QString::number(position.x()), QString::number(position.y())});
    return true;
}

// The extras are in the order visitNext passes them to record: x, then y.
QList<QPair<QString, QStringList>> ASurfaceSaverSVG::attributes() const
{
    return {{"href", mHrefs}, {"x", mExtras.value(0)}, {"y", mExtras.value(1)}};
}

kTaskBase* AnimatedSurface::savePaintSVG(SvgExporter& exporter, QDomElement& element,
                                         const iValueRange& visibleRange)
{
    // The deleter leaves destruction to the event loop, so dropping the last reference inside one
    // of the task's own calls does not destroy it there.
    return SvgExportHelpers::startSaver(QSharedPointer<ComplexTask>(
        new ASurfaceSaverSVG(this, exporter, element, visibleRange), &QObject::deleteLater));
}
