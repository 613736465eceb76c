/*
 * Frees FFmpeg codec contexts, frames, packets and codec parameters through unique_ptr aliases,
 * each paired with the library's matching free function.
 */
#ifndef AVPOINTERS_H
#define AVPOINTERS_H

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
}

// FFmpeg's objects held as their owner frees them, however a check ends.
namespace AvPointers {

struct CodecContextFree
{
    // The library wants the pointer's address so it can null it; here that only clears the
    // by-value parameter. unique_ptr calls no deleter for null.
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree
{
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree
{
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ParametersFree
{
    void operator()(AVCodecParameters* p) const { avcodec_parameters_free(&p); }
};

using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Parameters = std::unique_ptr<AVCodecParameters, ParametersFree>;

} // namespace AvPointers

#endif // AVPOINTERS_H
