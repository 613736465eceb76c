#ifndef PICKPAINTTOOL_H
#define PICKPAINTTOOL_H

#include "canvastool.h"

// Pick paint settings: the selected path boxes copy the fill or the stroke of the
// path box clicked, at the current frame or with their animation, by the keys held
// at the release.
class PickPaintTool : public CanvasTool
{
public:
    using CanvasTool::CanvasTool;

    void press(const kMouseEvent& e) override;
    void release(const kMouseEvent& e) override;
    ToolCursor cursor() const override;
};

#endif // PICKPAINTTOOL_H
