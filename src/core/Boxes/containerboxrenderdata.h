#ifndef CONTAINERBOXRENDERDATA_H
#define CONTAINERBOXRENDERDATA_H

#include "Graphics/kpath.h"
#include "boxrenderdata.h"

#include <QList>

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

    // How many horizontal bands an image of the size is drawn in with the threads.
    static int sBandCount(const QSize& size, int threads);

    QList<ChildRenderData> fChildrenRenderData;
    // CPU threads that may draw the image's bands at once; taken on the GUI
    // thread when the data is about to be processed.
    int fDrawThreads = 1;

    // Two bands a thread, so one held up elsewhere leaves its second to the
    // others; none so thin or small that an entry drawn into two of them costs
    // more than sharing saves.
    static constexpr int sBandsPerThread = 2;
    static constexpr int sMinBandRows = 16;
    static constexpr int sMinBandArea = 32768;

protected:
    // In bands, each cleared and drawn by a thread of its own: every entry is
    // drawn into every band it reaches, clipped to the band's rows.
    void drawBitmap(QImage& bitmap) override;
};

#endif // CONTAINERBOXRENDERDATA_H
