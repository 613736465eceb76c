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
    // Terms up to a million keep every rate a field takes (three decimals, up to 300) and
    // every N x 1000/1001 rate of a video (120000/1001) as it is, and still stop well short
    // of the fractions that only spell out a double's last digits.
    return av_inv_q(av_d2q(fps, 1000000));
}
