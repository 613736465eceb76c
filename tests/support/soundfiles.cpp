/*
 * Builds ffmpeg command lines that encode a tone or noise to a file and decode a file back to raw
 * floats in memory. The encoding leaves its result on disk, while decoding takes the tool's
 * standard output as bytes and copies them into a vector. A file's length is measured by decoding
 * it whole. The search for an onset works on samples already decoded and runs no tool.
 */
#include "support/soundfiles.h"

#include "support/videoclips.h"

#include <cmath>
#include <cstring>

void kelotest::makeSound(const QString& path, const SoundSignal signal, const int sampleRate,
                         const int channels, const double seconds, const QStringList& encodeArgs)
{
    const QString source =
        signal == SoundSignal::sine
            ? QString("sine=frequency=440:sample_rate=%1:duration=%2").arg(sampleRate).arg(seconds)
            : QString("anoisesrc=color=pink:seed=7:amplitude=0.5:sample_rate=%1:duration=%2")
                  .arg(sampleRate)
                  .arg(seconds);
    runFfmpeg(QStringList{"-f", "lavfi", "-i", source, "-ac", QString::number(channels)} +
              encodeArgs + QStringList{path});
}

QVector<float> kelotest::referenceDecode(const QString& path, const int sampleRate,
                                         const int channels)
{
    const QByteArray raw = runFfmpeg({"-i", path, "-ar", QString::number(sampleRate), "-ac",
                                      QString::number(channels), "-f", "f32le", "-"});
    // The integer division drops a trailing partial sample, so the copy stays inside raw: 10 bytes
    // give 2 floats.
    QVector<float> samples(raw.size() / int(sizeof(float)));
    std::memcpy(samples.data(), raw.constData(), size_t(samples.size()) * sizeof(float));
    return samples;
}

double kelotest::decodedSeconds(const QString& path)
{
    constexpr int kRate = 44100;
    // One channel makes samples equal frames: 88200 of them are 2 seconds.
    return double(referenceDecode(path, kRate, 1).size()) / kRate;
}

qint64 kelotest::onset(const QVector<float>& stereo, const qint64 from, const double threshold)
{
    // i counts frames, so frame 3 reads element 6.
    for (qint64 i = from; i < stereo.count() / 2; i++) {
        if (std::abs(stereo.at(int(i * 2))) >= threshold)
            return i;
    }
    return -1;
}
