#ifndef PAINTBOX_H
#define PAINTBOX_H

#include "boundingbox.h"

class AnimatedSurface;

// A box of painted raster content: its one own property is the animated surface,
// and it renders the picture shown at each frame.
class PaintBox : public BoundingBox
{
public:
    PaintBox();

    PaintBox* toPaintBox() override { return this; }
    std::shared_ptr<BoxRenderData> createRenderData() override;
    void setupRenderData(qreal relFrame, const QMatrix& parentTransform, BoxRenderData* data,
                         Canvas* scene) override;
    // "Load From Image" and "Edit" in the programs whose setting is not empty
    void setupCanvasMenu(TypeMenu<Property>* menu) override;
    void saveSVG(SvgExporter& exp, DomEleTask* eleTask) const override;

    // a picture chosen by the user into the current frame
    void loadFromImage();
    // the current frame in an outside paint program (ExternalPaintAppHandler::App)
    void editInApp(int app);

    AnimatedSurface* getSurface() const { return mSurface.get(); }

private:
    const qsptr<AnimatedSurface> mSurface;
};

#endif // PAINTBOX_H
