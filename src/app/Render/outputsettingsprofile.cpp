#include "outputsettingsprofile.h"

#include "Private/ksettings.h"
#include "exceptions.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cstring>

extern "C" {
#include <libavutil/pixdesc.h>
}

QList<qsptr<OutputSettingsProfile>> OutputSettingsProfile::sOutputProfiles;

namespace {

QString profilesDir()
{
    return kSettings::sSettingsDir() + "/OutputProfiles";
}

const char* trueOrFalse(bool value)
{
    return value ? "true" : "false";
}

// what a missing format or encoder is saved as; FFmpeg's own "null" muxer is never meant
const QString kNone = "null";

// FFmpeg matches muxer names without case: "NULL" would find its null muxer, saved as "null"
bool namesNone(const QString& name)
{
    return name.compare(kNone, Qt::CaseInsensitive) == 0;
}

// Besides ASCII letters and digits, the characters FFmpeg's names of each kind hold: a muxer may
// have two names ("stream_segment,ssegment"), an encoder a dash ("libvpx-vp9").
struct NameRule
{
    const char* what;
    const char* punctuation;
};

const NameRule kMuxerName = {"muxer name", "_,"};
const NameRule kEncoderName = {"encoder name", "_-"};
const NameRule kPixelFormatName = {"pixel format name", "_"};
const NameRule kSampleFormatName = {"sample format name", "_"};

bool isNameCharacter(const QChar c, const char* const punctuation)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
           (u != 0 && u < 128 && std::strchr(punctuation, char(u)));
}

// the name as a message can show it: what is not printable ASCII as its code
QString shown(const QString& name)
{
    QString text;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if (u >= 0x20 && u < 0x7f)
            text += c;
        else if (u < 0x100)
            text += QString("\\x%1").arg(u, 2, 16, QChar('0'));
        else
            text += QString("\\u%1").arg(u, 4, 16, QChar('0'));
    }
    return text;
}

// The name as FFmpeg reads it. FFmpeg takes a C string, so a NUL would end the name early and
// find another than the one written, which the next save would change: throws naming the value
// unless every character is one FFmpeg's names of that kind hold (their letters in either case,
// as FFmpeg finds muxers without case).
QByteArray checkedName(const QString& name, const NameRule& rule)
{
    for (const QChar c : name) {
        if (!isNameCharacter(c, rule.punctuation))
            RuntimeThrow(QString("Invalid %1 '%2'").arg(rule.what, shown(name)));
    }
    return name.toUtf8();
}

const AVOutputFormat* muxerNamed(const QString& name)
{
    const QByteArray checked = checkedName(name, kMuxerName);
    return namesNone(name) ? nullptr : av_guess_format(checked, nullptr, nullptr);
}

// an encoder of the stream's own kind, or none
const AVCodec* encoderNamed(const QString& name, const AVMediaType type)
{
    const QByteArray checked = checkedName(name, kEncoderName);
    const AVCodec* const codec = namesNone(name) ? nullptr : avcodec_find_encoder_by_name(checked);
    if (codec)
        OutputSettings::sCheckEncoderType(codec, type);
    return codec;
}

QString encoderName(const AVCodec* codec)
{
    return codec ? codec->name : kNone;
}

// a mask without a name as its number, which reads back as itself
QString layoutText(const uint64_t mask)
{
    return OutputSettings::sChannelLayoutNames.contains(mask)
               ? OutputSettings::sGetChannelLayoutName(mask)
               : "0x" + QString::number(mask, 16);
}

uint64_t layoutOf(const QString& text)
{
    bool number = false;
    const uint64_t mask = text.startsWith("0x") ? text.mid(2).toULongLong(&number, 16) : 0;
    if (!number || mask == 0)
        return OutputSettings::sGetChannelLayout(text);
    OutputSettings::sCheckChannelCount(mask);
    return mask;
}

void writeVideo(QTextStream& out, const OutputSettings& s)
{
    out << "Video enabled: " << trueOrFalse(s.videoEnabled) << '\n';
    if (!s.videoEnabled)
        return;
    const char* const pixelFormat = av_get_pix_fmt_name(s.videoPixelFormat);
    out << "Video codec: " << encoderName(s.videoCodec) << '\n';
    out << "Pixel format: " << (pixelFormat ? pixelFormat : "") << '\n';
    out << "Video bitrate: " << s.videoBitrate << '\n';
}

void writeAudio(QTextStream& out, const OutputSettings& s)
{
    out << "Audio enabled: " << trueOrFalse(s.audioEnabled) << '\n';
    if (!s.audioEnabled)
        return;
    const char* const sampleFormat = av_get_sample_fmt_name(s.audioSampleFormat);
    out << "Audio codec: " << encoderName(s.audioCodec) << '\n';
    out << "Sample format: " << (sampleFormat ? sampleFormat : "") << '\n';
    out << "Channel layout: " << layoutText(s.audioChannelsLayout) << '\n';
    out << "Audio sample-rate: " << s.audioSampleRate << '\n';
    out << "Audio bitrate: " << s.audioBitrate << '\n';
}

int sampleRateOf(const QString& text)
{
    bool number = false;
    const int rate = text.toInt(&number);
    if (!number)
        RuntimeThrow("Invalid audio sample rate '" + text + "'");
    OutputSettings::sCheckSampleRate(rate);
    return rate;
}

} // namespace

void OutputSettingsProfile::setSettings(const OutputSettings& settings)
{
    mSettings = settings;
    emit changed();
}

QString OutputSettingsProfile::sPathForName(const QString& name)
{
    return profilesDir() + "/" + name + ".kProf";
}

void OutputSettingsProfile::save()
{
    // the name is the file's: a separator would put it in another folder
    if (mName.contains('/') || mName.contains('\\'))
        RuntimeThrow("Could not save OutputProfile " + mName +
                     ".\nA profile name cannot hold '/' or '\\'.");
    const QString path = sPathForName(mName);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        RuntimeThrow("Could not save OutputProfile " + mName + ".\nFailed to open file: '" + path +
                     "'.");
    QTextStream out(&file);
    out << "Name: " << mName << '\n';
    out << "Format: " << (mSettings.outputFormat ? mSettings.outputFormat->name : kNone) << '\n';
    writeVideo(out, mSettings);
    writeAudio(out, mSettings);
    out.flush();
    if (!file.commit())
        RuntimeThrow("Could not save OutputProfile " + mName + ".\nFailed to write file: '" + path +
                     "': " + file.errorString());
    mPath = path;
}

void OutputSettingsProfile::setValue(const QString& key, const QString& value, const QString& line)
{
    if (key == "Name")
        mName = value;
    else if (key == "Format")
        mSettings.outputFormat = muxerNamed(value);
    else if (key == "Video enabled")
        mSettings.videoEnabled = value == "true";
    else if (key == "Video codec")
        mSettings.videoCodec = encoderNamed(value, AVMEDIA_TYPE_VIDEO);
    else if (key == "Pixel format")
        mSettings.videoPixelFormat = av_get_pix_fmt(checkedName(value, kPixelFormatName));
    else if (key == "Video bitrate")
        mSettings.videoBitrate = value.toInt();
    else if (key == "Audio enabled")
        mSettings.audioEnabled = value == "true";
    else if (key == "Audio codec")
        mSettings.audioCodec = encoderNamed(value, AVMEDIA_TYPE_AUDIO);
    else if (key == "Sample format")
        mSettings.audioSampleFormat = av_get_sample_fmt(checkedName(value, kSampleFormatName));
    else if (key == "Channel layout")
        mSettings.audioChannelsLayout = layoutOf(value);
    else if (key == "Audio sample-rate")
        mSettings.audioSampleRate = sampleRateOf(value);
    else if (key == "Audio bitrate")
        mSettings.audioBitrate = value.toInt();
    else
        RuntimeThrow("Unrecognized line '" + line + "' in '" + mPath + "'");
}

void OutputSettingsProfile::load(const QString& path)
{
    mPath = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        RuntimeThrow("Could not load OutputProfile.\nFailed to open file: '" + path + "'.");
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty())
            continue;
        // at the first colon only: a name may hold one
        const int colon = line.indexOf(':');
        if (colon < 0)
            RuntimeThrow("Unrecognized line '" + line + "' in '" + path + "'");
        setValue(line.left(colon).trimmed(), line.mid(colon + 1).trimmed(), line);
    }
    // a missing layout reads as a name outside the table would: it is saved as such
    if (mSettings.audioEnabled && mSettings.audioChannelsLayout == 0)
        mSettings.audioChannelsLayout = OutputSettings::sGetChannelLayout(QString());
    emit changed();
}

void OutputSettingsProfile::removeFile()
{
    if (!mPath.isEmpty())
        QFile::remove(mPath);
}

OutputSettingsProfile* OutputSettingsProfile::sGetByName(const QString& name)
{
    for (const auto& profile : sOutputProfiles) {
        if (profile->getName() == name)
            return profile.get();
    }
    return nullptr;
}

void OutputSettingsProfile::sLoadProfiles()
{
    static bool sLoaded = false;
    if (sLoaded)
        return;
    sLoaded = true;
    QDir().mkpath(profilesDir());
    QDirIterator it(profilesDir(), QDir::Files);
    while (it.hasNext()) {
        it.next();
        if (!it.fileInfo().completeSuffix().contains("kProf"))
            continue;
        const auto profile = SelfRef::sCreate<OutputSettingsProfile>();
        try {
            profile->load(it.filePath());
        } catch (const std::exception& e) {
            gPrintExceptionCritical(e);
        }
        sOutputProfiles.append(profile);
    }
}
