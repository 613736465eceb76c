/*
 * Ties a grid of tiles to the C record through which libmypaint draws. The record sits at the
 * start of the object, so a callback that receives the record's address can find the surface from
 * it, and each constructor sets up a record of its own.
 */
#include "autotiledsurfacebase.h"

#include <algorithm>
#include <type_traits>

static_assert(std::is_standard_layout<MyPaintTiledSurface>::value,
              "the library's record is found by its address");

AutoTiledSurfaceBase::AutoTiledSurfaceBase(const Tile::Creator& tileCreator,
                                           MyPaintTileRequestStartFunction requestStart,
                                           MyPaintTileRequestEndFunction requestEnd)
    : mSurface(&mRecord.parent), mTiles(tileCreator), mTileCreator(tileCreator),
      mRequestStart(requestStart), mRequestEnd(requestEnd)
{
    initRecord();
}

// Copies the tiles and callbacks but not the record, which must belong to this object's address.
AutoTiledSurfaceBase::AutoTiledSurfaceBase(const AutoTiledSurfaceBase& other)
    : mSurface(&mRecord.parent), mTiles(other.mTiles), mTileCreator(other.mTileCreator),
      mRequestStart(other.mRequestStart), mRequestEnd(other.mRequestEnd)
{
    initRecord();
}

AutoTiledSurfaceBase::AutoTiledSurfaceBase(AutoTiledSurfaceBase&& other)
    : mSurface(&mRecord.parent), mTiles(std::move(other.mTiles)), mTileCreator(other.mTileCreator),
      mRequestStart(other.mRequestStart), mRequestEnd(other.mRequestEnd)
{
    initRecord();
}

// Only the tiles change hands; the record, tile creator and callbacks stay, so pointers to this
// surface remain valid.
AutoTiledSurfaceBase& AutoTiledSurfaceBase::operator=(const AutoTiledSurfaceBase& other)
{
    mTiles = other.mTiles;
    return *this;
}

AutoTiledSurfaceBase& AutoTiledSurfaceBase::operator=(AutoTiledSurfaceBase&& other)
{
    mTiles = std::move(other.mTiles);
    return *this;
}

AutoTiledSurfaceBase::~AutoTiledSurfaceBase()
{
    free();
}

void AutoTiledSurfaceBase::initRecord()
{
    Q_ASSERT(static_cast<void*>(&mRecord) == static_cast<void*>(this));
    mypaint_tiled_surface_init(&mRecord, mRequestStart, mRequestEnd);
    // Set after the init call, which resets these fields. The flag lets the library request tiles
    // from several threads, so the start callback has to guard the grid itself.
    mRecord.threadsafe_tile_requests = true;
    mRecord.parent.destroy = &AutoTiledSurfaceBase::sFree;
}

void AutoTiledSurfaceBase::free()
{
    mypaint_tiled_surface_destroy(&mRecord);
}

void AutoTiledSurfaceBase::sFree(MyPaintSurface* surface)
{
    sSurfaceOf(reinterpret_cast<MyPaintTiledSurface*>(surface))->free();
}

// One buffer per thread keeps parallel requests from sharing memory. It is zeroed on each call,
// stays owned by the thread, and is overwritten by that thread's next call.
uint16_t* AutoTiledSurfaceBase::sDiscardBuffer()
{
    thread_local std::unique_ptr<uint16_t[]> buffer(new uint16_t[Tile::sValueCount]);
    std::fill_n(buffer.get(), Tile::sValueCount, uint16_t(0));
    return buffer.get();
}
