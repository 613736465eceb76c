#ifndef FILLSETTINGSANIMATOR_H
#define FILLSETTINGSANIMATOR_H

#include "paintsettingsanimator.h"

// The fill of a path box.
class FillSettingsAnimator : public PaintSettingsAnimator
{
public:
    explicit FillSettingsAnimator(BoundingBox* target)
        : PaintSettingsAnimator(QStringLiteral("fill"), target)
    {
    }
};

#endif // FILLSETTINGSANIMATOR_H
