/*
 * Keeps the painted pictures of an animation, one tiled surface per key and a base surface for
 * when there are no keys, and turns them into images for display, renders and files. The current
 * frame decides which surface mCurrent points to, and loaded images and undo steps of painted
 * tiles go there. A changed picture is reported as a range of frames, which drops the cached
 * images of that range before framesChanged is emitted. Tiles and images may lie on disk, so the
 * image getters can return a load task, after which the caller asks again.
 */
#include "animatedsurface.h"

#include "CacheHandlers/imagecachecontainer.h"
#include "Private/Tasks/ktask.h"
#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"
#include "XML/xklexporter.h"
#include "XML/xklimporter.h"
#include "XML/xmlexporthelpers.h"
#include "drawableautotiledsurface.h"
#include "onionskin.h"

#include <QPainter>

#include <cmath>

namespace {

std::shared_ptr<DrawableAutoTiledSurface> newSurface()
{
    return StdSelfRef::sCreate<DrawableAutoTiledSurface>();
}

QString pivotText(const DrawableAutoTiledSurface& surface)
{
    const QPoint pivot = surface.zeroTilePos();
    return QString::number(pivot.x()) + " " + QString::number(pivot.y());
}

// Throws unless the text splits into exactly two values. With Qt::SkipEmptyParts a doubled space
// is tolerated; with Qt::KeepEmptyParts it yields a third, empty value and is refused. A missing
// attribute arrives as empty text and is refused too.
QPoint readPivot(const QString& text, Qt::SplitBehavior parts)
{
    const auto values = text.splitRef(' ', parts);
    if (values.count() != 2)
        RuntimeThrow("Invalid pivot '" + text + "'");
    return {XmlExportHelpers::stringToInt(values.at(0)),
            XmlExportHelpers::stringToInt(values.at(1))};
}

// The picture of one frame, a whole surface, read into its tiles a band of rows at a time:
// refused from its header when past the largest surface or when the pivot puts it on more tiles
// than a surface holds, before anything is decoded. An empty frame is written as one
// transparent pixel and read back empty.
void loadFrame(DrawableAutoTiledSurface& surface, const XklImporter& imp, const QString& name,
               const QPoint& pivot)
{
    // Decoding goes into a copy of the grid, so an exception from the asset or the check leaves
    // the surface as it was.
    AutoTilesData tiles(surface.tilesData());
    imp.processAsset(name, [&](QIODevice* device) {
        tiles.loadPng(device, name, [&pivot](const QSize& size) {
            AutoTilesData::sCheckPlaced(-qint64(pivot.x()), -qint64(pivot.y()), size);
        });
    });
    if (!tiles.anyVisible())
        return;
    // The decoded picture starts at (0, 0) and the pivot is the surface's origin within it: a
    // pivot of "3 5" puts the picture's top left at (-3, -5).
    tiles.move(-pivot.x(), -pivot.y());
    surface.setTiles(std::move(tiles));
}

// a copy of the surface's tiles, also while they are on disk
std::shared_ptr<AutoTilesData> tilesOf(const DrawableAutoTiledSurface& surface)
{
    std::shared_ptr<AutoTilesData> copy;
    surface.withTiles(
        [&copy](const AutoTilesData& tiles) { copy = std::make_shared<AutoTilesData>(tiles); });
    return copy;
}

} // namespace

ASKey::ASKey(AnimatedSurface* const parent) : ASKey(0, parent) {}

ASKey::ASKey(const int relFrame, AnimatedSurface* const parent)
    : Key(relFrame, parent), mSurface(newSurface())
{
}

// Copies the source into the surface the delegated constructor made, so the key shares no surface
// object with its source and mSurface can stay const.
ASKey::ASKey(const DrawableAutoTiledSurface& source, const int relFrame,
             AnimatedSurface* const parent)
    : ASKey(relFrame, parent)
{
    *mSurface = source;
}

void ASKey::writeKey(kWriteStream& dst)
{
    Key::writeKey(dst);
    mSurface->write(dst);
}

// Reads in the order writeKey wrote, the base key's data first; changing one without the other
// misreads everything after it in the stream.
void ASKey::readKey(kReadStream& src)
{
    Key::readKey(src);
    mSurface->read(src);
}

// mCurrent is initialised from mBaseSurface, which relies on the two being declared in that order
// in the class.
AnimatedSurface::AnimatedSurface()
    : Animator("canvas"), mBaseSurface(newSurface()), mCurrent(mBaseSurface.get())
{
    // Adding or removing a key can change what the current frame shows without the frame moving,
    // so the current surface is looked up again here as well as in anim_setAbsFrame.
    connect(this, &Animator::anim_addedKey, this, &AnimatedSurface::updateCurrent);
    connect(this, &Animator::anim_removedKey, this, &AnimatedSurface::updateCurrent);
}

AnimatedSurface::~AnimatedSurface() = default;

ASKey* AnimatedSurface::keyAt(const int relFrame) const
{
    return anim_getKeyAtRelFrame<ASKey>(relFrame);
}

ASKey* AnimatedSurface::shownKeyAround(const int relFrame) const
{
    const auto keys = anim_getPrevAndNextKey<ASKey>(relFrame);
    return keys.first ? keys.first : keys.second;
}

// With keys at 10 and 20, frame 10 finds its own key, frame 15 falls back to the key at 10, and
// frame 5, having none before it, shows the key at 10 too. Without keys the base surface is
// returned, so the result is not null.
DrawableAutoTiledSurface* AnimatedSurface::getSurface(const int relFrame) const
{
    if (const auto key = keyAt(relFrame))
        return &key->dSurface();
    if (const auto key = shownKeyAround(relFrame))
        return &key->dSurface();
    return mBaseSurface.get();
}

void AnimatedSurface::updateCurrent()
{
    if (const auto key = anim_getKeyOnCurrentFrame<ASKey>())
        return setCurrent(&key->dSurface());
    setCurrent(getSurface(anim_getCurrentRelFrame()));
}

// Does nothing when the surface is already current, so updateCurrent may run on each frame change
// and listeners hear only of real switches.
void AnimatedSurface::setCurrent(DrawableAutoTiledSurface* const surface)
{
    if (surface == mCurrent)
        return;
    mCurrent = surface;
    emit currentSurfaceChanged(surface);
}

// Acts when the key just removed was the last one. The picture is captured by reference, which is
// enough because replaceContent runs the change before it returns and its undo step keeps copies
// of the tiles.
void AnimatedSurface::anim_afterRemoveKeyAction(Key* const key)
{
    if (anim_hasKeys())
        return;
    const DrawableAutoTiledSurface& picture = static_cast<ASKey*>(key)->dSurface();
    replaceContent(mBaseSurface.get(), "Remove Key",
                   [&picture](DrawableAutoTiledSurface& base) { base = picture; });
}

// The base class moves the frame first, as updateCurrent reads the current frame from it.
void AnimatedSurface::anim_setAbsFrame(const int frame)
{
    Animator::anim_setAbsFrame(frame);
    updateCurrent();
}

std::shared_ptr<Key> AnimatedSurface::anim_createKey()
{
    return StdSelfRef::sCreate<ASKey>(this);
}

// The new key starts with a copy of what the frame already shows, so adding it does not alter the
// picture. A frame that has a key is left alone.
void AnimatedSurface::anim_addKeyAtRelFrame(const int relFrame)
{
    if (keyAt(relFrame))
        return;
    const auto around = shownKeyAround(relFrame);
    const DrawableAutoTiledSurface& source = around ? around->dSurface() : *mBaseSurface;
    anim_appendKeyAction(StdSelfRef::sCreate<ASKey>(source, relFrame, this));
}

// keepFrame matters only while there are no keys. If it equals relFrame, the key just added there
// is replaced by the empty one in the call below.
void AnimatedSurface::newEmptyFrame(const int relFrame, const int keepFrame)
{
    prp_pushUndoRedoName("New Empty Frame");
    if (!anim_hasKeys())
        anim_appendKeyAction(StdSelfRef::sCreate<ASKey>(*mBaseSurface, keepFrame, this));
    newEmptyFrame(relFrame);
}

void AnimatedSurface::newEmptyFrame(const int relFrame)
{
    prp_pushUndoRedoName("New Empty Frame");
    // The old key goes first, so that two keys do not share the frame.
    if (const auto key = keyAt(relFrame))
        anim_removeKeyAction(key->ref<Key>());
    anim_appendKeyAction(StdSelfRef::sCreate<ASKey>(relFrame, this));
}

void AnimatedSurface::loadPixmap(const QImage& image)
{
    // loaded first: a picture refused (past the memory budget) leaves every frame as it was
    UndoableAutoTiledSurface loaded;
    loaded.loadPixmap(image);
    // The key added here becomes current through anim_addedKey and updateCurrent, so mCurrent
    // below is already the new frame's surface. When not recording, or on a key, the image
    // replaces the picture shown now.
    if (anim_isRecording() && !anim_getKeyOnCurrentFrame())
        newEmptyFrame(anim_getCurrentRelFrame());
    // Moving the tiles out of loaded works because replaceContent calls the change once; redo uses
    // its own copy of the result.
    replaceContent(mCurrent, "Load Image", [&loaded](DrawableAutoTiledSurface& surface) {
        surface.setTiles(std::move(loaded.getAutoTilesData()));
    });
}

// Without a parent scene the change is made and reported but no undo step is recorded. Within one,
// tiles pending from painting are dropped, since the copy of the whole grid covers them.
void AnimatedSurface::replaceContent(DrawableAutoTiledSurface* const surface, const QString& name,
                                     const std::function<void(DrawableAutoTiledSurface&)>& change)
{
    if (!getParentScene()) {
        change(*surface);
        return afterContentChanged(surface);
    }
    // The picture replaces the tiles wholesale: the step keeps the grid before and
    // after, so both undo and redo give back exactly what was there, also where
    // the frame had no tiles or had them on disk.
    surface->surface().pendingUndoTiles().clear();
    // Has to be copied before the change runs; tilesOf also reaches tiles that are on disk.
    const std::shared_ptr<const AutoTilesData> before = tilesOf(*surface);
    change(*surface);
    addReplaceUndoRedo(name, surface, before);
    afterContentChanged(surface);
}

// The current surface is reported by the range around the current frame, another one by searching
// for the key that holds it.
void AnimatedSurface::afterContentChanged(DrawableAutoTiledSurface* const surface)
{
    if (surface == mCurrent)
        afterChangedCurrentContent();
    else
        afterSurfaceChanged(surface);
}

// Call it after the change, as the redo state is copied from the surface as it now stands. The
// step holds the surface through a StdPointer and does nothing once that is gone.
void AnimatedSurface::addReplaceUndoRedo(const QString& name,
                                         DrawableAutoTiledSurface* const surface,
                                         const std::shared_ptr<const AutoTilesData>& before)
{
    const auto after = std::make_shared<const AutoTilesData>(surface->tilesData());
    const StdPointer<DrawableAutoTiledSurface> target(surface);
    const auto replace = [this, target](const std::shared_ptr<const AutoTilesData>& tiles) {
        if (const auto surface = target.get())
            setTiles(surface, *tiles);
    };
    prp_pushUndoRedoName(name);
    prp_addUndoRedo(
        {[replace, before]() { replace(before); }, [replace, after]() { replace(after); }});
}

// Takes a copy of the tiles, because the undo step keeps its own for the next undo or redo.
void AnimatedSurface::setTiles(DrawableAutoTiledSurface* const surface, const AutoTilesData& tiles)
{
    putTiles(surface, AutoTilesData(tiles));
    afterContentChanged(surface);
}

void AnimatedSurface::putTiles(DrawableAutoTiledSurface* const surface, AutoTilesData&& tiles)
{
    surface->setTiles(std::move(tiles));
}

void AnimatedSurface::loadTilesNow(DrawableAutoTiledSurface* const surface)
{
    // The temporary pointer from tilesOf lives until the end of this statement, so its tiles can
    // be moved out rather than copied again.
    if (!surface->storesDataInMemory())
        putTiles(surface, std::move(*tilesOf(*surface)));
}

// Turns the tiles saved while painting into one undo step. Each gets its new value stored before
// the list becomes const and is shared by the undo and redo closures; with no tiles pending, no
// step is made.
void AnimatedSurface::addUndoRedo(const QString& name, const QRect& pixRect)
{
    DrawableAutoTiledSurface* const surface = mCurrent;
    auto& pending = surface->surface().pendingUndoTiles();
    for (auto& tile : pending)
        tile.saveForRedoAndReset();
    const auto tiles = std::make_shared<const QList<UndoTile>>(std::move(pending));
    // A moved-from list has no guaranteed content, so it is emptied explicitly for the next
    // stroke.
    pending.clear();
    if (tiles->isEmpty())
        return;
    const StdPointer<DrawableAutoTiledSurface> target(surface);
    const auto apply = [this, target, tiles, pixRect](bool redo) {
        const auto surface = target.get();
        if (!surface)
            return;
        loadTilesNow(surface);
        for (const auto& tile : *tiles) {
            surface->surface().replaceTile(tile.tileX, tile.tileY,
                                           redo ? tile.newValue() : tile.oldValue());
        }
        // Cropping waits until all tiles are back, since restoring old values can leave the grid's
        // edges empty, and the dimensions are updated after it.
        surface->surface().autoCrop();
        surface->updateTileDimensions();
        surface->pixelRectChanged(pixRect);
        afterChangedCurrentContent();
    };
    prp_pushUndoRedoName(name);
    prp_addUndoRedo({[apply]() { apply(false); }, [apply]() { apply(true); }});
}

void AnimatedSurface::afterChangedCurrentContent()
{
    prp_afterChangedRelRange(prp_getIdenticalRelRange(anim_getCurrentRelFrame()), true);
}

// Finds the owning key by the surface's address. The base surface belongs to no key, so while keys
// exist a change to it reports nothing.
void AnimatedSurface::afterSurfaceChanged(DrawableAutoTiledSurface* const surface)
{
    if (!anim_hasKeys() && surface == mCurrent)
        prp_afterWholeInfluenceRangeChanged();
    for (const auto key : anim_getKeys()) {
        if (&static_cast<ASKey*>(key)->dSurface() == surface)
            return anim_updateAfterChangedKey(key);
    }
}

// Looks in the cache first and falls back to the surface's tiles. With keys at 10 and 20, asking
// for frame 13 stores one image for frames 10 to 19, which then serves frame 17 as well.
kTask* AnimatedSurface::getFrameImage(const int relFrame, QImage& image)
{
    if (const auto cached =
            static_cast<ImageCacheContainer*>(mFrameImages.getContainerAtFrame(relFrame))) {
        if (!cached->storesDataInMemory())
            return cached->scheduleLoadFromTmpFile();
        image = cached->requestImageCopy();
        return nullptr;
    }
    DrawableAutoTiledSurface* const surface = getSurface(relFrame);
    if (!surface->storesDataInMemory())
        return surface->scheduleLoadFromTmpFile();
    const QImage frame = surface->tilesData().toBitmap(QMargins());
    // an empty frame has no image, and none goes to the cache
    if (frame.isNull())
        return nullptr;
    image = frame;
    // The cache gets a deep copy, so its image shares no pixel data with the one handed to the
    // caller.
    const auto container = StdSelfRef::sCreate<ImageCacheContainer>(
        frame.copy(), prp_getIdenticalRelRange(relFrame), &mFrameImages);
    mFrameImages.addContainer(container);
    return nullptr;
}

kTask* AnimatedSurface::getFramePicture(const int relFrame, const QMatrix& toRender,
                                        const QRect& bounds, FramePicture& picture)
{
    DrawableAutoTiledSurface* const surface = getSurface(relFrame);
    const QRect pixels = surface->pixelBoundingRect();
    picture.level = 1;
    picture.at = pixels.topLeft();
    // Widened to 64 bits before multiplying, as the area of a large surface can exceed an int. A
    // surface of 4096 x 4096 still goes whole; 8192 x 4096 takes the path below.
    if (qint64(pixels.width()) * pixels.height() <= sMaxWholeFramePixels)
        return getFrameImage(relFrame, picture.image);
    if (!surface->storesDataInMemory())
        return surface->scheduleLoadFromTmpFile();
    picture.image = QImage();
    bool invertible = false;
    // A matrix without an inverse flattens the surface to a line or a point, so there is nothing
    // to draw and the picture's image stays null.
    const QMatrix toSurface = toRender.inverted(&invertible);
    if (!invertible)
        return nullptr;
    // cut to the surface before whole pixels are taken: a box scaled far down maps the bounds
    // far past int
    const QRect shown = (toSurface.mapRect(QRectF(bounds)) & QRectF(pixels)).toAlignedRect();
    if (shown.isEmpty())
        return nullptr;
    // surface pixels a render pixel spans along the wider of the two axes
    const qreal scale = qMax(std::hypot(toRender.m11(), toRender.m12()),
                             std::hypot(toRender.m21(), toRender.m22()));
    constexpr int kCoarsest = 512;
    int level = 1;
    // scale is the number of render pixels one surface pixel covers, so level * scale is the size
    // of a picture pixel in the render, and doubling stops before that passes 1. For a scale of
    // 0.1 the level goes 1, 2, 4, 8 and stops, as 16 * 0.1 is 1.6.
    while (level < kCoarsest && 2 * level * scale <= 1)
        level *= 2;
    // Rounds down to a multiple of level, also below zero, where plain integer division would
    // round towards zero. At level 8, 13 becomes 8, -3 becomes -8 and -8 stays -8.
    const auto down = [level](const int v) {
        return v >= 0 ? v / level * level : -((-v + level - 1) / level * level);
    };
    // Only the top left is aligned to the level. This QRect constructor takes inclusive corners,
    // which is what bottomRight() returns.
    const QRect part(QPoint(down(shown.left()), down(shown.top())), shown.bottomRight());
    picture.image = surface->tilesData().toBitmap(part, level);
    picture.at = part.topLeft();
    picture.level = level;
    return nullptr;
}

void AnimatedSurface::setupOnionSkinFor(const int relFrame, const int range, OnionSkin& skin,
                                        const std::function<void()>& callback)
{
    skin.clear();
    // The search starts one frame outside each end so that keys exactly range frames away are
    // found: for frame 10 and range 3, those from 7 to 13. An id of -1 means there is no key on
    // that side.
    const int first = anim_getNextKeyId(relFrame - range - 1);
    const int last = anim_getPrevKeyId(relFrame + range + 1);
    if (first == -1 || last == -1 || last < first)
        return;
    for (int id = first; id <= last; id++) {
        const auto key = anim_getKeyAtIndex<ASKey>(id);
        const int frame = key->getRelFrame();
        const int distance = std::abs(relFrame - frame);
        if (frame == relFrame || distance > range)
            continue;
        DrawableAutoTiledSurface* const surface = &key->dSurface();
        if (!surface->storesDataInMemory()) {
            if (const auto load = surface->scheduleLoadFromTmpFile())
                load->addDependent(kTaskBase::Dependent{callback, nullptr});
            continue;
        }
        // Falls linearly with distance: for range 3, a key one frame away gets 2/3 and one three
        // frames away gets 0. A range of 0 never divides here, since the test above skips each
        // key.
        const float weight = float(double(range - distance) / range);
        auto& side = frame < relFrame ? skin.fPrev : skin.fNext;
        side.fSkins << OnionSkin::Skin(surface, weight);
    }
}

// The frames sharing relFrame's picture: with keys at 10 and 20, frame 15 gives 10 to 19 and frame
// 25 gives 20 to EMAX. Frame 5 gives EMIN to 9, though it shows the key at 10 as well. Without
// keys the range is unbounded.
iValueRange AnimatedSurface::prp_getIdenticalRelRange(const int relFrame) const
{
    const auto keys = anim_getPrevAndNextKey<ASKey>(relFrame);
    int min = iValueRange::EMIN;
    if (const auto key = keyAt(relFrame))
        min = key->getRelFrame();
    else if (keys.first)
        min = keys.first->getRelFrame();
    const int max = keys.second ? keys.second->getRelFrame() - 1 : iValueRange::EMAX;
    return {min, max};
}

void AnimatedSurface::prp_afterChangedAbsRange(const iValueRange& range, const bool clip)
{
    Animator::prp_afterChangedAbsRange(range, clip);
    const iValueRange rel = prp_absRangeToRelRange(range);
    // Containers are collected first and taken out afterwards, because removing one during the
    // walk could invalidate the iterator.
    QList<HddCachableRangeCont*> dropped;
    for (auto it = mFrameImages.lowerBound(rel.min); it != mFrameImages.upperBound(rel.max); ++it)
        dropped << it->second.get();
    for (const auto container : dropped)
        mFrameImages.takeContainer(container);
    // Emitted after the stale images are gone, so a listener that asks for a frame at once does
    // not get the old picture.
    emit framesChanged(rel);
}

void AnimatedSurface::prp_drawTimelineControls(QPainter* const p, const qreal pixelsPerFrame,
                                               const iValueRange& absFrameRange,
                                               const int rowHeight)
{
    // Both ends of the range are inclusive, hence the 1: frames 0 to 9 are ten frames, 25 pixels
    // wide at 2.5 pixels each. An inverted range gives no width.
    const int frames = qMax(0, absFrameRange.max - absFrameRange.min + 1);
    const QRectF row(0, 0, std::ceil(frames * pixelsPerFrame), rowHeight);
    mFrameImages.drawCacheOnTimeline(p, row, absFrameRange.min, absFrameRange.max);
    // Drawn after the cache marks, so that the animator's own controls lie on top of them.
    Animator::prp_drawTimelineControls(p, pixelsPerFrame, absFrameRange, rowHeight);
}

void AnimatedSurface::prp_writeProperty_impl(kWriteStream& dst) const
{
    anim_writeKeys(dst);
    mBaseSurface->write(dst);
}

// Keys come before the base surface, in the order prp_writeProperty_impl writes them.
void AnimatedSurface::prp_readProperty_impl(kReadStream& src)
{
    anim_readKeys(src);
    mBaseSurface->read(src);
}

void savePaintImageXKL(const QString& name, const XklExporter& exp,
                       const DrawableAutoTiledSurface& surface)
{
    exp.processAsset(
        name,
        [&surface, &name](QIODevice* device) {
            // Goes through withTiles so that a surface whose tiles are on disk can be written too.
            surface.withTiles([device, &name](const AutoTilesData& tiles) {
                if (tiles.width() > 0 && tiles.height() > 0)
                    return tiles.writePng(device, name);
                // a PNG needs a pixel: an empty frame is one transparent pixel
                QImage empty(1, 1, QImage::Format_RGBA64_Premultiplied);
                // A new QImage has uninitialised pixels, so the fill is needed to make it
                // transparent.
                empty.fill(Qt::transparent);
                if (!empty.save(device, "PNG"))
                    RuntimeThrow("Could not write " + name);
            });
        },
        false);
}

// Without keys it writes a "pivot" and value.png. With keys at 0 and 12 it writes frames "0 12",
// pivots such as "0 0,64 64", and the assets 0.png and 12.png; the base surface is then not
// written. Pivots are joined by commas because each contains a space.
QDomElement AnimatedSurface::prp_writePropertyXKL_impl(const XklExporter& exp) const
{
    auto result = exp.createElement("PaintSurface");
    if (!anim_hasKeys()) {
        result.setAttribute("pivot", pivotText(*mBaseSurface));
        savePaintImageXKL("value.png", exp, *mBaseSurface);
        return result;
    }
    QStringList frames;
    QStringList pivots;
    for (const auto k : anim_getKeys()) {
        const auto key = static_cast<const ASKey*>(k);
        const QString frame = QString::number(key->getRelFrame());
        frames << frame;
        pivots << pivotText(key->dSurface());
        savePaintImageXKL(frame + ".png", exp, key->dSurface());
    }
    result.setAttribute("frames", frames.join(' '));
    result.setAttribute("pivots", pivots.join(','));
    return result;
}

// The "frames" attribute tells the two written forms apart. Frames and pivots are matched by
// position, so differing counts are refused before any key is made.
void AnimatedSurface::prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp)
{
    if (!ele.hasAttribute("frames")) {
        const QPoint pivot = readPivot(ele.attribute("pivot"), Qt::SkipEmptyParts);
        loadFrame(*mBaseSurface, imp, "value.png", pivot);
        return;
    }
    const QStringList frames = ele.attribute("frames").split(' ', Qt::SkipEmptyParts);
    const QStringList pivots = ele.attribute("pivots").split(',', Qt::SkipEmptyParts);
    if (frames.count() != pivots.count())
        RuntimeThrow("Frames and pivot count does not match");
    for (int i = 0; i < frames.count(); i++) {
        const QPoint pivot = readPivot(pivots.at(i), Qt::KeepEmptyParts);
        const int frame = XmlExportHelpers::stringToInt(frames.at(i));
        const auto key = StdSelfRef::sCreate<ASKey>(frame, this);
        // The asset name uses the frame's text as it was written, not the parsed number. The key
        // is appended only after its picture has loaded, so a failed load adds no key for that
        // frame.
        loadFrame(key->dSurface(), imp, frames.at(i) + ".png", pivot);
        anim_appendKey(key);
    }
}
