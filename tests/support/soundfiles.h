#ifndef KELOTEST_SOUNDFILES_H
#define KELOTEST_SOUNDFILES_H

#include <QString>
#include <QStringList>
#include <QVector>

// Sound files made at run time by the ffmpeg command-line tool, and the tool's own decoding
// of them, for tests and benchmarks. Nothing is checked in; failures throw as runFfmpeg does.
namespace kelotest {

enum class SoundSignal
{
    sine,
    // seeded, so that every run makes the same file
    pinkNoise
};

// Encodes seconds of the signal at the rate with 1 or 2 channels into path; encodeArgs
// choose codec and container (none: the suffix decides).
void makeSound(const QString& path, SoundSignal signal, int sampleRate, int channels,
               double seconds, const QStringList& encodeArgs = {});

// The whole file decoded by the tool to interleaved float at the rate with the channels.
QVector<float> referenceDecode(const QString& path, int sampleRate = 44100, int channels = 2);
// How much of the file the tool decodes, in seconds.
double decodedSeconds(const QString& path);

// The first sample of the left channel of interleaved stereo, from the one given on, whose
// level reaches the threshold; -1 for none.
qint64 onset(const QVector<float>& stereo, qint64 from, double threshold);

} // namespace kelotest

#endif // KELOTEST_SOUNDFILES_H
