#include "support/videoclips.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <stdexcept>

QByteArray kelotest::runFfmpeg(const QStringList& args, const int timeoutMs)
{
    const QString tool = QStandardPaths::findExecutable("ffmpeg");
    if (tool.isEmpty())
        throw std::runtime_error("The ffmpeg tool is not installed (Debian package ffmpeg)");
    QProcess process;
    process.start(tool, QStringList{"-nostdin", "-v", "error", "-y"} + args);
    QByteArray output;
    QElapsedTimer timer;
    timer.start();
    // read as it comes: a pipe that fills up would stop the tool
    while (!process.waitForFinished(50)) {
        output += process.readAllStandardOutput();
        if (process.state() == QProcess::NotRunning)
            break;
        if (timer.elapsed() > timeoutMs) {
            process.kill();
            process.waitForFinished();
            throw std::runtime_error("ffmpeg " + args.join(' ').toStdString() + " timed out");
        }
    }
    output += process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        throw std::runtime_error("ffmpeg " + args.join(' ').toStdString() +
                                 " failed: " + process.readAllStandardError().toStdString());
    }
    return output;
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
        source += ",format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='255*X/W'";
    }
    runFfmpeg(QStringList{"-f", "lavfi", "-i", source} + encodeArgs + QStringList{path});
}

QList<QImage> kelotest::decodedFrames(const QString& path, const QSize size)
{
    const QByteArray raw = runFfmpeg(
        {"-i", path, "-fps_mode", "passthrough", "-pix_fmt", "bgra", "-f", "rawvideo", "-"});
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
            for (const int shift : {0, 8, 16})
                p |= ((((line[x] >> shift) & 0xff) * a + 127) / 255) << shift;
            line[x] = p;
        }
    }
    result.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    return result;
}
