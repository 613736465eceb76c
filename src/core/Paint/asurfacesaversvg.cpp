#include "asurfacesaversvg.h"

#include "Private/Tasks/ktask.h"
#include "animatedsurface.h"
#include "drawableautotiledsurface.h"
#include "svgexporter.h"
#include "svgexporthelpers.h"

ASurfaceSaverSVG::ASurfaceSaverSVG(AnimatedSurface* const surface, SvgExporter& exporter,
                                   const QDomElement& element, const iValueRange& visibleRange)
    : ComplexTask(visibleRange.max, "SVG Animation"), mSurface(surface), mExporter(&exporter),
      mElement(element), mExportRange(surface->prp_absRangeToRelRange(exporter.absRange())),
      mVisibleRange(visibleRange),
      mSpan(qMax(exporter.absRange().max - exporter.absRange().min + 1, 0) - 1),
      mFrame(mExportRange.min - 1)
{
}

void ASurfaceSaverSVG::nextStep()
{
    if (!mSurface || !mExporter)
        return cancel();
    while (!done()) {
        if (mFrame >= mVisibleRange.max) {
            // complete before anything waiting for the saver goes on
            finish();
            setValue(mFrame);
            return;
        }
        setValue(mFrame);
        int frame;
        DrawableAutoTiledSurface* surface = nullptr;
        if (mNextKeyId < 0) {
            // what shows at the first visible frame: a key before the range included
            frame = mVisibleRange.min;
            mNextKeyId = mSurface->anim_getNextKeyId(frame);
        } else {
            const auto key = mSurface->anim_getKeyAtIndex<ASKey>(mNextKeyId);
            if (!key || key->getRelFrame() >= mVisibleRange.max) {
                mFrame = mVisibleRange.max;
                continue;
            }
            mNextKeyId++;
            frame = key->getRelFrame();
            surface = &key->dSurface();
        }
        mFrame = frame;
        if (!surface)
            surface = mSurface->getSurface(frame);
        // a picture that went on showing
        if (SvgExportHelpers::ptrToStr(surface) == mLastId)
            continue;
        if (!addSurface(frame, surface))
            addEmptyTask();
        return;
    }
}

bool ASurfaceSaverSVG::addSurface(const int frame, DrawableAutoTiledSurface* const surface)
{
    const QString id = SvgExportHelpers::ptrToStr(surface);
    mLastId = id;
    const QPoint position = -surface->zeroTilePos();
    QImage image;
    kTask* const load = mSurface->getFrameImage(frame, image);
    if (!load) {
        saveSurfaceValues(frame, image, id, position);
        return false;
    }
    const QPointer<ASurfaceSaverSVG> self = this;
    load->addDependent({[self, frame, id, position]() {
                            if (!self || !self->mSurface || !self->mExporter)
                                return;
                            QImage image;
                            if (!self->mSurface->getFrameImage(frame, image))
                                self->saveSurfaceValues(frame, image, id, position);
                        },
                        nullptr});
    addTask(load->ref<kTask>());
    return true;
}

void ASurfaceSaverSVG::saveSurfaceValues(const int frame, const QImage& image, const QString& id,
                                         const QPoint& position)
{
    mKeyTimes << SvgExportHelpers::timeText(mSpan > 0 ? (frame - mExportRange.min) / mSpan : 0);
    // an empty surface shows nothing, as a transparent pixel
    QImage shown = image;
    if (shown.isNull()) {
        shown = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
    }
    SvgExportHelpers::defImageOnce(*mExporter, shown, id);
    mHrefs << "#" + id;
    mXs << QString::number(position.x());
    mYs << QString::number(position.y());
}

void ASurfaceSaverSVG::finish()
{
    if (!mExporter)
        return;
    // the picture jumps with its key, never slides between two
    SvgExportHelpers::assignSwitches(*mExporter, mElement, mKeyTimes,
                                     {{"href", mHrefs}, {"x", mXs}, {"y", mYs}}, {"x", "y"});
}

kTaskBase* AnimatedSurface::savePaintSVG(SvgExporter& exporter, QDomElement& element,
                                         const iValueRange& visibleRange)
{
    return SvgExportHelpers::startSaver(QSharedPointer<ComplexTask>(
        new ASurfaceSaverSVG(this, exporter, element, visibleRange), &QObject::deleteLater));
}
