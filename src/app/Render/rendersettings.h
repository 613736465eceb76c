#ifndef RENDERSETTINGS_H
#define RENDERSETTINGS_H

extern "C" {
#include <libavutil/rational.h>
}

class kReadStream;
class kWriteStream;

// Which frames of a scene render, at what size and rate. A 64-byte record in project files.
struct RenderSettings
{
    double resolution = 1.0;
    double baseFps = 24.0;
    double videoFps = 24.0;
    double timeStretch = 1.0;
    AVRational timeBase = {1, 24};
    int videoWidth = 0;
    int videoHeight = 0;
    int baseWidth = 0;
    int baseHeight = 0;
    int minFrame = 0;
    int maxFrame = 0;

    // What a job's settings may hold, as the dialogs take them: a scene's rates, its frames,
    // and 1 % to 999.99 % of its size. A job renders with no other.
    static constexpr double sMinFps = 1;
    static constexpr double sMaxFps = 300;
    static constexpr int sMaxFrame = 999999;
    static constexpr double sMinResolution = 0.01;
    static constexpr double sMaxResolution = 10;

    void write(kWriteStream& dst) const;
    void read(kReadStream& src);

    // The stream's time base for a rate: its exact inverse as a fraction (125/2997 at
    // 23.976, 1001/24000 at a video's 24000/1001), so that frames keep time with sound
    // mixed at the true rate.
    static AVRational sTimeBaseFor(double fps);
};

#endif // RENDERSETTINGS_H
