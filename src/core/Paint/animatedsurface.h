#ifndef ANIMATEDSURFACE_H
#define ANIMATEDSURFACE_H

#include "Animators/animator.h"
#include "Animators/key.h"
#include "CacheHandlers/hddcachablecachehandler.h"

#include <QImage>

#include <functional>
#include <memory>

class AnimatedSurface;
class AutoTilesData;
class DrawableAutoTiledSurface;
class OnionSkin;
class QDomElement;
class SvgExporter;
class kTask;
class kTaskBase;

// A painted frame: its surface holds from the key's frame until the next key.
class ASKey : public Key
{
    friend class StdSelfRef;

protected:
    explicit ASKey(AnimatedSurface* parent);
    ASKey(int relFrame, AnimatedSurface* parent);
    // a key whose surface starts as a copy of source
    ASKey(const DrawableAutoTiledSurface& source, int relFrame, AnimatedSurface* parent);

public:
    // two different keys never show the same picture
    bool differsFromKey(Key* key) const override { return key != this; }
    void writeKey(kWriteStream& dst) override;
    void readKey(kReadStream& src) override;

    DrawableAutoTiledSurface& dSurface() const { return *mSurface; }
    const std::shared_ptr<DrawableAutoTiledSurface>& surfacePtr() const { return mSurface; }

private:
    const std::shared_ptr<DrawableAutoTiledSurface> mSurface;
};

// The painted content of a paint box over time: keys of painted frames, and a base
// surface shown while there are none. Painting is recorded as undo steps of the
// tiles saved before the change; frames turn into images kept per identical range.
// GUI thread only.
class AnimatedSurface : public Animator
{
    Q_OBJECT
public:
    AnimatedSurface();
    ~AnimatedSurface() override;

    DrawableAutoTiledSurface* getSurface(int relFrame) const;
    DrawableAutoTiledSurface* getCurrentSurface() const { return mCurrent; }
    DrawableAutoTiledSurface* getBaseSurface() const { return mBaseSurface.get(); }
    void updateCurrent();
    void setCurrent(DrawableAutoTiledSurface* surface);

    void anim_setAbsFrame(int frame) override;
    std::shared_ptr<Key> anim_createKey() override;
    void anim_addKeyAtRelFrame(int relFrame) override;
    // undoable; a key it replaces comes back on undo
    void newEmptyFrame(int relFrame);
    void newEmptyFrame() { newEmptyFrame(anim_getCurrentRelFrame()); }
    // The same in one undo step with, on a surface without keys, a key at keepFrame holding the
    // picture it shows, so that the frames before the empty one still show it.
    void newEmptyFrame(int relFrame, int keepFrame);

    void loadPixmap(const QImage& image);
    // Replaces a surface's tiles through change (the current one or any key's) as one
    // undo step while the surface belongs to a scene.
    void replaceContent(DrawableAutoTiledSurface* surface, const QString& name,
                        const std::function<void(DrawableAutoTiledSurface&)>& change);
    void addUndoRedo(const QString& name, const QRect& pixRect);
    void afterChangedCurrentContent();
    void afterSurfaceChanged(DrawableAutoTiledSurface* surface);

    // Fills image for the frame and returns null, or returns the load to wait for
    // and leaves image alone. An empty frame gives no image.
    kTask* getFrameImage(int relFrame, QImage& image);
    // What a render draws of a frame, the image at surface pixel at, a pixel of it standing for
    // level x level of the surface's.
    struct FramePicture
    {
        QImage image;
        QPoint at;
        int level = 1;
    };
    // The frame as a render shows it through toRender (surface pixels to the render's) within
    // bounds (the render's pixels): a frame of up to sMaxWholeFramePixels whole, through
    // getFrameImage; a larger one only where it lies within bounds, at the coarsest level of
    // detail that still gives each pixel of the render one of the picture or more, so that a
    // render never takes more than it shows. Returns the load to wait for, as getFrameImage.
    kTask* getFramePicture(int relFrame, const QMatrix& toRender, const QRect& bounds,
                           FramePicture& picture);
    static constexpr qint64 sMaxWholeFramePixels = qint64(4096) * 4096;
    // The keys within range frames of relFrame, in frame order; a surface on disk
    // gets no skin now and calls callback once it is back.
    void setupOnionSkinFor(int relFrame, int range, OnionSkin& skin,
                           const std::function<void()>& callback);

    // Fills a paint box's SVG "use" element with the pictures shown over the visible
    // range (relative frames); returns the task to wait for, or null once complete.
    kTaskBase* savePaintSVG(SvgExporter& exporter, QDomElement& element,
                            const iValueRange& visibleRange);

    iValueRange prp_getIdenticalRelRange(int relFrame) const override;
    void prp_afterChangedAbsRange(const iValueRange& range, bool clip = true) override;
    void prp_drawTimelineControls(QPainter* p, qreal pixelsPerFrame,
                                  const iValueRange& absFrameRange, int rowHeight) override;
    void prp_writeProperty_impl(kWriteStream& dst) const override;
    void prp_readProperty_impl(kReadStream& src) override;
    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;

    const HddCachableCacheHandler& frameImages() const { return mFrameImages; }

signals:
    void currentSurfaceChanged(DrawableAutoTiledSurface* surface);
    // what some frames show changed, in relative frames
    void framesChanged(const iValueRange& relRange);

private:
    ASKey* keyAt(int relFrame) const;
    // the nearest key before relFrame, else the first key after it, else null
    ASKey* shownKeyAround(int relFrame) const;
    // While there are keys the base surface keeps the picture shown before the first came,
    // so undoing the first keys shows it again. Deleting the last key makes the key's picture
    // the content without keys, as a step of its own that undo takes back.
    void anim_afterRemoveKeyAction(Key* key) override;
    // what shows the surface changed, wherever it is shown
    void afterContentChanged(DrawableAutoTiledSurface* surface);
    void setTiles(DrawableAutoTiledSurface* surface, const AutoTilesData& tiles);
    // the tiles become the surface's data, in memory
    static void putTiles(DrawableAutoTiledSurface* surface, AutoTilesData&& tiles);
    // A step is about to change some of the surface's tiles: those on disk come back first,
    // or the step would change an empty grid and the file's picture would be lost.
    static void loadTilesNow(DrawableAutoTiledSurface* surface);
    // Records a wholesale change of a surface's tiles as one undo step.
    void addReplaceUndoRedo(const QString& name, DrawableAutoTiledSurface* surface,
                            const std::shared_ptr<const AutoTilesData>& before);

    HddCachableCacheHandler mFrameImages;
    const std::shared_ptr<DrawableAutoTiledSurface> mBaseSurface;
    DrawableAutoTiledSurface* mCurrent;
};

// Writes a surface into the archive as a PNG asset of 16 bits a channel, a band at a time.
void savePaintImageXKL(const QString& name, const XklExporter& exp,
                       const DrawableAutoTiledSurface& surface);

#endif // ANIMATEDSURFACE_H
