#ifndef ASURFACESAVERSVG_H
#define ASURFACESAVERSVG_H

#include "svgswitchsaver.h"

class AnimatedSurface;
class DrawableAutoTiledSurface;

// Writes a paint box's pictures into its SVG "use" element: the picture shown at the first
// visible frame, then one per key inside the visible range, each placed by "x" and "y",
// which jump with the keys. Surfaces in temporary files are loaded first.
class ASurfaceSaverSVG : public SvgSwitchSaver
{
public:
    ASurfaceSaverSVG(AnimatedSurface* surface, SvgExporter& exporter, const QDomElement& element,
                     const iValueRange& visibleRange);

protected:
    bool visitNext() override;
    bool sourceAlive() const override { return mSurface; }

private:
    QList<QPair<QString, QStringList>> attributes() const override;
    QStringList discrete() const override { return {"x", "y"}; }

    const QPointer<AnimatedSurface> mSurface;
    // whether the picture at the first visible frame was visited
    bool mStarted = false;
    // the key visited next; -1 once no key follows
    int mNextKeyId = -1;
    QString mLastId;
};

#endif // ASURFACESAVERSVG_H
