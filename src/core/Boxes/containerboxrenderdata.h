#ifndef CONTAINERBOXRENDERDATA_H
#define CONTAINERBOXRENDERDATA_H

#include "Graphics/kpath.h"
#include "boxrenderdata.h"

#include <QList>
#include <QVector>

#include <memory>

class kCanvas;

// One clip applied before a layer draws an entry, the path in scene units.
struct PathClipOp
{
    enum class Op
    {
        difference = 0,
        intersect = 1
    };
    kPath fPath;
    Op fOp = Op::intersect;
    bool fAntiAlias = false;

    // the path in the canvas's current units
    void applyTo(kCanvas& canvas) const;
    // A difference leaves the area less the path, the area in the same units:
    // every band of an image given the same area clips its pixels alike.
    void applyTo(kCanvas& canvas, const QRectF& area) const;
};

// One entry of a layer's drawing list: a child's render data at its own place
// (primary) or a copy that a blend effect places elsewhere.
struct ChildRenderData
{
    ChildRenderData() = default;
    explicit ChildRenderData(const std::shared_ptr<BoxRenderData>& data) : fData(data) {}

    std::shared_ptr<BoxRenderData> fData;
    bool fIsMain = true;
    int fZIndex = 0;
    // copies of a targeted effect: drawn right above or below fTargetBox
    bool fAbove = false;
    BoundingBox* fTargetBox = nullptr;
    QList<PathClipOp> fClips;

    void clip(const PathClipOp& op) { fClips << op; }
};

// A layer's render data: draws nothing of its own, only its children's finished
// images in order, bottom first. Its bounds wait for the children, so its data
// is set just before it is processed.
class ContainerBoxRenderData : public BoxRenderData
{
public:
    explicit ContainerBoxRenderData(BoundingBox* box);

    void drawSk(kCanvas* canvas) override;
    void updateRelBoundingRect() override;
    void transformRenderCanvas(kCanvas& canvas) const override;
    void setupRenderData() override;

    // The first row of each horizontal band an image of the size is drawn in
    // with the threads, the first band starting at 0 and the last one ending at
    // the image's bottom. reaches are the image pixels each entry may change.
    // Bands are cut where the work (clearing, and drawing the entries) splits
    // evenly, and only as many as the work pays for: each is handed to a thread
    // and redraws the entries it cuts.
    static QVector<int> sBandTops(const QSize& size, int threads, const QVector<QRect>& reaches);

    // one block for the entries: a layer of many boxes refills it at every frame
    QVector<ChildRenderData> fChildrenRenderData;
    // CPU threads that may draw the image's bands at once; taken on the GUI
    // thread when the data is about to be processed.
    int fDrawThreads = 1;

    // The cost model of the band plan, in units of clearing one pixel (about a
    // quarter of a nanosecond on one thread).
    struct BandLimits
    {
        qint64 fClearCost = 1;
        // drawing one pixel an entry reaches
        qint64 fPixelCost = 4;
        // drawing an entry at all, paid again in every band it reaches
        qint64 fEntryCost = 24000;
        // the least work a band is given: less costs more to hand over than it saves
        qint64 fMinWork = 1000000;
        int fMinRows = 16;
        // a second band a thread lets the others take up one held up elsewhere
        int fBandsPerThread = 2;
    };
    static BandLimits sBandLimits;

protected:
    // In bands, each cleared and drawn by a thread of its own: every entry is
    // drawn into every band it reaches, clipped to the band's rows.
    void drawBitmap(QImage& bitmap) override;

private:
    // The global pixels of each entry, taken once for all the bands of a draw;
    // empty otherwise.
    QVector<QRect> mEntryBounds;
};

#endif // CONTAINERBOXRENDERDATA_H
