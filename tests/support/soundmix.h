#ifndef KELOTEST_SOUNDMIX_H
#define KELOTEST_SOUNDMIX_H

#include "framerange.h"

#include <QString>

class SoundComposition;

namespace kelotest {

// How the first seconds of a scene's mix, read from frame 0 as the audio output reads them,
// compare with one file as the tool decodes it, heard from its start over the sample positions
// given and silent elsewhere. The global format must be 44.1 kHz stereo float.
struct MixFromStart
{
    // false when the seconds were not mixed in time
    bool mixed = false;
    qint64 frames = 0;
    // the largest difference to the file's samples, and the largest sample
    double worst = 0;
    double loudest = 0;
};
MixFromStart mixFromStart(SoundComposition& composition, const QString& path,
                          const iValueRange& heard, int seconds);

} // namespace kelotest

#endif // KELOTEST_SOUNDMIX_H
