#ifndef MP3INFOTAG_H
#define MP3INFOTAG_H

#include <cstddef>
#include <cstdint>
#include <optional>

// What the Xing or Info frame at an MP3's start says of the frames after it, with the
// encoder's delay and padding from its LAME tag: the length of the sound without decoding it.
// The bytes are untrusted: every count is checked against the bytes given before it is read.
struct Mp3InfoTag
{
    // the samples the decoder starts with before the encoder's first one
    static constexpr int sDecoderDelay = 529;
    // enough of the first frame for every field read below
    static constexpr size_t sHeadBytes = 256;

    int64_t frames = 0;
    int samplesPerFrame = 0;
    int sampleRate = 0;
    int delay = 0;
    int padding = 0;
    // the bytes of the stream from the info frame on; -1 when the tag does not say
    int64_t bytes = -1;

    // the samples of the sound: what the frames decode to, less the delay and padding
    int64_t samples() const { return frames * samplesPerFrame - delay - padding; }
    // Whether the frames counted can take up the bytes of the stream from the info frame on:
    // no fewer than its frames at the lowest bitrate take, no more than at the highest.
    bool countFits(int64_t streamBytes) const;

    // The tag of the frame whose header begins the bytes; none for another frame, a frame
    // without a frame count or without a LAME tag, or a tag that does not fit. Its counts may
    // still be damaged: they are checked against the file by countFits and samples.
    static std::optional<Mp3InfoTag> sRead(const uint8_t* data, size_t size);
    // the length of the ID3v2 tag that begins the ten bytes, 0 when they begin none
    static int64_t sId3v2Length(const uint8_t* data, size_t size);
};

#endif // MP3INFOTAG_H
