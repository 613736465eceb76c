#ifndef KELOTEST_MEDIASOURCE_H
#define KELOTEST_MEDIASOURCE_H

#include "Boxes/imagebox.h"
#include "Boxes/imagesequencebox.h"
#include "Boxes/svglinkbox.h"
#include "Boxes/videobox.h"
#include "Timeline/fixedlenanimationrect.h"

#include <QString>

#include <string>

namespace kelotest {

// The file or folder a media box shows; empty for any other box.
inline QString mediaSourceOf(BoundingBox* const box)
{
    if (const auto image = dynamic_cast<ImageBox*>(box))
        return image->getFilePath();
    if (const auto sequence = dynamic_cast<ImageSequenceBox*>(box))
        return sequence->getFolderPath();
    if (const auto video = dynamic_cast<VideoBox*>(box))
        return video->getFilePath();
    if (const auto svg = dynamic_cast<SvgLinkBox*>(box))
        return svg->getFilePath();
    return QString();
}

// The relative frames a frame sequence is shown on and those its source plays over:
// "first last playing first last".
inline std::string framesOf(const AnimationBox* const box)
{
    const FixedLenAnimationRect* const rect = box->getAnimationDurationRect();
    return QString("%1 %2 playing %3 %4")
        .arg(rect->getMinRelFrame())
        .arg(rect->getMaxRelFrame())
        .arg(rect->getMinAnimRelFrame())
        .arg(rect->getMaxAnimRelFrame())
        .toStdString();
}

} // namespace kelotest

#endif // KELOTEST_MEDIASOURCE_H
