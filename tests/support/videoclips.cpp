/*
 * Drives the ffmpeg and ffprobe command-line tools and turns their output into Qt values. Every
 * call goes through one helper that finds the tool, collects its standard output and throws on a
 * missing tool, a timeout or a failed exit. Clips are encoded from a generated test picture, and
 * decoding reads raw frames back from the tool's standard output. Premultiplying works on images
 * alone and needs no tool.
 */
#include "support/videoclips.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <stdexcept>

namespace {

QByteArray runTool(const QString& name, const QStringList& args, const int timeoutMs)
{
    const QString tool = QStandardPaths::findExecutable(name);
    if (tool.isEmpty())
        throw std::runtime_error("The " + name.toStdString() +
                                 " tool is not installed (Debian package ffmpeg)");
    QProcess process;
    process.start(tool, args);
    QByteArray output;
    QElapsedTimer timer;
    timer.start();
    // read as it comes: a pipe that fills up would stop the tool
    while (!process.waitForFinished(50)) {
        // The wait also returns false when the process is no longer running, so the state check is
        // needed to leave the loop.
        output += process.readAllStandardOutput();
        if (process.state() == QProcess::NotRunning)
            break;
        if (timer.elapsed() > timeoutMs) {
            process.kill();
            process.waitForFinished();
            throw std::runtime_error(name.toStdString() + " " + args.join(' ').toStdString() +
                                     " timed out");
        }
    }
    // Picks up what arrived between the last read in the loop and the exit.
    output += process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        throw std::runtime_error(name.toStdString() + " " + args.join(' ').toStdString() +
                                 " failed: " + process.readAllStandardError().toStdString());
    }
    return output;
}

} // namespace

QByteArray kelotest::runFfmpeg(const QStringList& args, const int timeoutMs)
{
    // With no standard input ffmpeg cannot ask before overwriting, so -y is what lets it replace
    // an existing file.
    return runTool("ffmpeg", QStringList{"-nostdin", "-v", "error", "-y"} + args, timeoutMs);
}

QMap<QString, QString> kelotest::probedStreams(const QString& path)
{
    const QByteArray out = runTool(
        "ffprobe", {"-v", "error", "-count_frames", "-show_streams", "-show_format", path}, 120000);
    QMap<QString, QString> values;
    QString prefix;
    int stream = -1;
    for (const QByteArray& line : out.split('\n')) {
        if (line == "[FORMAT]")
            prefix.clear();
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QString key = QString::fromUtf8(line.left(eq));
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        // A stream's section opens with its index, so the prefix is set before its other keys:
        // after index=1, codec_name is stored as "1.codec_name". The format section clears the
        // prefix.
        if (key == "index") {
            stream = value.toInt();
            prefix = QString("%1.").arg(stream);
        }
        values.insert(prefix + key, value);
    }
    return values;
}

void kelotest::makeClip(const QString& path, const QSize size, const int fps, const double seconds,
                        const QStringList& encodeArgs, const bool alpha)
{
    QString source = QString("testsrc2=size=%1x%2:rate=%3:duration=%4")
                         .arg(size.width())
                         .arg(size.height())
                         .arg(fps)
                         .arg(seconds);
    if (alpha) {
        // Alpha grows with the column: at a width of 100, column 0 gets 0 and column 99 gets 252.
        source += ",format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='255*X/W'";
    }
    runFfmpeg(QStringList{"-f", "lavfi", "-i", source} + encodeArgs + QStringList{path});
}

QList<QImage> kelotest::decodedFrames(const QString& path, const QSize size)
{
    const QByteArray raw = runFfmpeg(
        {"-i", path, "-fps_mode", "passthrough", "-pix_fmt", "bgra", "-f", "rawvideo", "-"});
    // Raw video carries no header, so size must be the clip's own or the frames are cut in the
    // wrong places. A 64x48 frame takes 12288 bytes; an incomplete one at the end is dropped.
    const int frameBytes = size.width() * size.height() * 4;
    QList<QImage> frames;
    for (int at = 0; at + frameBytes <= raw.size(); at += frameBytes) {
        QImage frame(size, QImage::Format_ARGB32);
        memcpy(frame.bits(), raw.constData() + at, size_t(frameBytes));
        frames << frame;
    }
    return frames;
}

QImage kelotest::premultiplied(const QImage& straight)
{
    QImage result = straight.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); y++) {
        auto line = reinterpret_cast<quint32*>(result.scanLine(y));
        for (int x = 0; x < result.width(); x++) {
            const quint32 a = line[x] >> 24;
            quint32 p = a << 24;
            // Adding 127 before dividing rounds to the nearest: at alpha 128, 200 becomes 100 and
            // 201 becomes 101.
            for (const int shift : {0, 8, 16})
                p |= ((((line[x] >> shift) & 0xff) * a + 127) / 255) << shift;
            line[x] = p;
        }
    }
    // The pixels are already multiplied, so only the format label changes; a conversion would
    // multiply them again.
    result.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    return result;
}
