#include "rendersettings.h"

#include "ReadWrite/kreadstream.h"
#include "ReadWrite/kwritestream.h"

void RenderSettings::write(kWriteStream& dst) const
{
    dst << resolution << baseFps << videoFps << timeStretch;
    dst.write(&timeBase, sizeof(AVRational));
    dst << videoWidth << videoHeight << baseWidth << baseHeight << minFrame << maxFrame;
}

void RenderSettings::read(kReadStream& src)
{
    src >> resolution >> baseFps >> videoFps >> timeStretch;
    src.read(&timeBase, sizeof(AVRational));
    src >> videoWidth >> videoHeight >> baseWidth >> baseHeight >> minFrame >> maxFrame;
}

AVRational RenderSettings::sTimeBaseFor(const double fps)
{
    // rates are typed with at most a few decimals; 100000 keeps 23.976 as 2997/125
    return av_inv_q(av_d2q(fps, 100000));
}
