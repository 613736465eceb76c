/*
 * Has a composition mix its first seconds, reads them back and measures them float by float
 * against the tool's decoding of the file. Scheduling comes first, then the wait until each second
 * is mixed, then start, read and stop.
 */
#include "support/soundmix.h"

#include "Sound/soundcomposition.h"
#include "support/kelotest.h"
#include "support/soundfiles.h"

#include <QByteArray>

#include <cmath>
#include <cstring>

kelotest::MixFromStart kelotest::mixFromStart(SoundComposition& composition, const QString& path,
                                              const iValueRange& heard, const int seconds)
{
    MixFromStart result;
    for (int s = 0; s < seconds; s++)
        composition.scheduleSecond(s);
    result.mixed = waitUntil(
        [&]() {
            for (int s = 0; s < seconds; s++) {
                if (!composition.mixedSecond(s))
                    return false;
            }
            return true;
        },
        30000);
    // The measurements are still 0 here, so they mean nothing unless mixed is true.
    if (!result.mixed)
        return result;
    constexpr int rate = 44100;
    QByteArray bytes(seconds * rate * 8, 0);
    composition.start(0);
    // A short read shrinks the buffer, so the comparison covers just what was delivered.
    bytes.resize(int(composition.read(bytes.data(), bytes.size())));
    composition.stop();
    const QVector<float> reference = referenceDecode(path);
    result.frames = bytes.size() / 8;
    for (int i = 0; i < bytes.size() / 4; i++) {
        float got;
        std::memcpy(&got, bytes.constData() + i * 4, 4);
        // the file's first sample plays at the first position heard
        const qint64 from = i - 2 * qint64(heard.min);
        // i counts floats: with heard.min 100, float 201 lies in frame 100 and is compared with
        // reference[1]. The range test also keeps a negative from out of the index.
        const bool in = heard.inRange(i / 2) && from < reference.size();
        const float expected = in ? reference[int(from)] : 0.f;
        result.worst = qMax(result.worst, double(std::abs(got - expected)));
        result.loudest = qMax(result.loudest, double(std::abs(got)));
    }
    return result;
}
