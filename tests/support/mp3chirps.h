#ifndef KELOTEST_MP3CHIRPS_H
#define KELOTEST_MP3CHIRPS_H

#include <QString>

// MP3s of each rate the format has, made by tests/data/sounds/make-chirps.sh: two seconds of
// a rising tone each. The rates below 32 kHz have frames half as long as the others.
namespace kelotest {

constexpr int kMp3Rates[] = {8000, 11025, 16000, 22050, 24000, 44100};
constexpr double kMp3ChirpSeconds = 2;

inline QString mp3Chirp(const int rate)
{
    return QString(KELO_TEST_DATA_DIR "/sounds/chirp-%1.mp3").arg(rate);
}

} // namespace kelotest

#endif // KELOTEST_MP3CHIRPS_H
