#ifndef OUTPUTREADBACK_H
#define OUTPUTREADBACK_H

#include <QString>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

// Whether a file the muxer writes with a stream of the encoder plays back through FFmpeg's
// own readers. A muxer may take a codec it has a tag for and still write what no reader
// decodes: AAC in WAV is written whole, and its reader decodes its first frame only. So a
// short stream is written to a temporary file, found by its name and content as a player
// finds it, and decoded; at least half of it must come back.
// Answers are kept for the run, per muxer and encoder. GUI thread only.
class OutputReadBack
{
public:
    // empty when the file plays back, else why not
    static QString sProblem(const AVOutputFormat* muxer, const AVCodec* encoder);
    static bool sPlaysBack(const AVOutputFormat* muxer, const AVCodec* encoder)
    {
        return sProblem(muxer, encoder).isEmpty();
    }
};

#endif // OUTPUTREADBACK_H
