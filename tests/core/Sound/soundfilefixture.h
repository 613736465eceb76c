#ifndef SOUNDFILEFIXTURE_H
#define SOUNDFILEFIXTURE_H

#include "CacheHandlers/samples.h"
#include "Sound/audiostreamsdata.h"
#include "Sound/soundreader.h"
#include "support/soundfiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// Sound files made once for the program in a temporary folder, and second-by-second reading
// of them as the disk thread does, here on the test's own thread.
class SoundFiles
{
public:
    struct File
    {
        const char* name;
        kelotest::SoundSignal signal;
        int rate;
        int channels;
        QStringList encodeArgs;
        // lossless: equal to the tool's decoding; lossy: aligned with it
        bool exact;
    };

    static const QList<File>& files();
    static QString path(const QString& name);
    // the tool's decoding at 44.1 kHz stereo float, made once per file
    static const QVector<float>& reference(const QString& name);

private:
    static QTemporaryDir& dir();
};

void PrintTo(const SoundFiles::File& file, std::ostream* os);

// One second of a stream, read now; the block or the failure.
std::shared_ptr<Samples> readSecond(const std::shared_ptr<AudioStreamsData>& stream, int second);

#endif // SOUNDFILEFIXTURE_H
