#ifndef ASURFACESAVERSVG_H
#define ASURFACESAVERSVG_H

#include "Private/Tasks/complextask.h"
#include "framerange.h"

#include <QDomElement>
#include <QPointer>
#include <QStringList>

class AnimatedSurface;
class DrawableAutoTiledSurface;
class SvgExporter;

// Writes a paint box's pictures into its SVG "use" element: the picture shown at the
// first visible frame, then one per key inside the visible range, each embedded once,
// with "animate" elements that switch "href", "x" and "y" at the keys. Steps one key at
// a time and waits for surfaces that must first come back from their temporary files.
class ASurfaceSaverSVG : public ComplexTask
{
public:
    ASurfaceSaverSVG(AnimatedSurface* surface, SvgExporter& exporter, const QDomElement& element,
                     const iValueRange& visibleRange);

    void nextStep() override;

private:
    // true when it waits for the surface's load
    bool addSurface(int frame, DrawableAutoTiledSurface* surface);
    void saveSurfaceValues(int frame, const QImage& image, const QString& id,
                           const QPoint& position);
    void finish();

    const QPointer<AnimatedSurface> mSurface;
    // a canceled export may be gone before the saver's last step
    const QPointer<SvgExporter> mExporter;
    QDomElement mElement;
    const iValueRange mExportRange;
    const iValueRange mVisibleRange;
    const double mSpan;
    int mFrame;
    // the key visited next; -1 before the first picture is recorded
    int mNextKeyId = -1;
    QString mLastId;
    QStringList mHrefs;
    QStringList mXs;
    QStringList mYs;
    QStringList mKeyTimes;
};

#endif // ASURFACESAVERSVG_H
