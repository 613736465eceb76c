/*
 * Creates test sound files on first request and keeps their reference decodings for the life of
 * the program. Both are found by file name in one table, so a name used by a test must be listed
 * there.
 */
#include "soundfilefixture.h"

#include "Sound/ksoundsettings.h"

#include <QFile>
#include <QMap>

using kelotest::SoundSignal;

const QList<SoundFiles::File>& SoundFiles::files()
{
    static const QList<File> sFiles{
        {"pink22m.wav", SoundSignal::pinkNoise, 22050, 1, {}, true},
        {"pink44s.wav", SoundSignal::pinkNoise, 44100, 2, {}, true},
        {"pink48s.wav", SoundSignal::pinkNoise, 48000, 2, {}, true},
        {"sine44m.aiff", SoundSignal::sine, 44100, 1, {}, true},
        {"pink22s.flac", SoundSignal::pinkNoise, 22050, 2, {}, true},
        {"pink48m.flac", SoundSignal::pinkNoise, 48000, 1, {}, true},
        {"pink44s.ogg", SoundSignal::pinkNoise, 44100, 2, {"-c:a", "libvorbis"}, true},
        {"sine48m.ogg", SoundSignal::sine, 48000, 1, {"-c:a", "libvorbis"}, true},
        {"pink44s.mp3", SoundSignal::pinkNoise, 44100, 2, {}, false},
        {"pink44s.m4a", SoundSignal::pinkNoise, 44100, 2, {"-c:a", "aac"}, false},
        {"pink48s.oga", SoundSignal::pinkNoise, 48000, 2, {"-c:a", "libopus"}, false},
    };
    return sFiles;
}

QTemporaryDir& SoundFiles::dir()
{
    // The folder and its files are removed when this static object is destroyed at program exit.
    static QTemporaryDir sDir;
    return sDir;
}

QString SoundFiles::path(const QString& name)
{
    const QString file = dir().path() + "/" + name;
    // A file made by an earlier test is reused. A name missing from the table makes nothing, and
    // the path returned then leads to no file.
    if (QFile::exists(file))
        return file;
    for (const auto& f : files()) {
        if (name == f.name)
            kelotest::makeSound(file, f.signal, f.rate, f.channels, 3.5, f.encodeArgs);
    }
    return file;
}

const QVector<float>& SoundFiles::reference(const QString& name)
{
    static QMap<QString, QVector<float>> sDecoded;
    // Decoding also creates the file if needed, through path.
    if (!sDecoded.contains(name))
        sDecoded.insert(name, kelotest::referenceDecode(path(name)));
    return sDecoded[name];
}

void PrintTo(const SoundFiles::File& file, std::ostream* os)
{
    *os << file.name;
}

std::shared_ptr<Samples> readSecond(const std::shared_ptr<AudioStreamsData>& stream,
                                    const int second)
{
    const auto reader = StdSelfRef::sCreate<SoundReaderForMerger>(nullptr, stream, second);
    // Reads at once on the calling thread, so the samples are there for the next line.
    reader->readFrame();
    return reader->samples(second);
}
