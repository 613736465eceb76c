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
    if (!result.mixed)
        return result;
    constexpr int rate = 44100;
    QByteArray bytes(seconds * rate * 8, 0);
    composition.start(0);
    bytes.resize(int(composition.read(bytes.data(), bytes.size())));
    composition.stop();
    const QVector<float> reference = referenceDecode(path);
    result.frames = bytes.size() / 8;
    for (int i = 0; i < bytes.size() / 4; i++) {
        float got;
        std::memcpy(&got, bytes.constData() + i * 4, 4);
        const bool in = heard.inRange(i / 2) && i < reference.size();
        result.worst = qMax(result.worst, double(std::abs(got - (in ? reference[i] : 0.f))));
        result.loudest = qMax(result.loudest, double(std::abs(got)));
    }
    return result;
}
