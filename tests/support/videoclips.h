#ifndef KELOTEST_VIDEOCLIPS_H
#define KELOTEST_VIDEOCLIPS_H

#include <QImage>
#include <QList>
#include <QMap>
#include <QSize>
#include <QStringList>

// Video clips made at run time by the ffmpeg command-line tool, and the frames the tool
// itself decodes from them, for tests and benchmarks. Nothing is checked in. Failures
// throw std::runtime_error with the tool's own error output; a missing tool names the
// package that brings it.
namespace kelotest {

// The tool's standard output.
QByteArray runFfmpeg(const QStringList& args, int timeoutMs = 120000);

// What ffprobe says of the file's streams (counting frames) and format: a stream's value
// under "<index>.<key>" ("0.codec_name", "0.nb_read_frames"), the format's under its key.
QMap<QString, QString> probedStreams(const QString& path);

// Encodes seconds of testsrc2 at the size and rate into path; encodeArgs choose codec
// and container. With alpha the picture fades from transparent at its left edge to
// opaque at its right.
void makeClip(const QString& path, QSize size, int fps, double seconds,
              const QStringList& encodeArgs, bool alpha = false);

// Every frame the tool decodes from the file, in decoding order, as straight BGRA.
QList<QImage> decodedFrames(const QString& path, QSize size);

// The image premultiplied: each colour becomes c * a / 255, rounded to the nearest.
QImage premultiplied(const QImage& straight);

} // namespace kelotest

#endif // KELOTEST_VIDEOCLIPS_H
