#include "encoderend.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <cstring>

namespace {

// a frame of the encoder's format, all bytes zero; null when none can be had
AVFrame* blankFrame(const AVCodecContext& c)
{
    AVFrame* frame = av_frame_alloc();
    if (!frame)
        return nullptr;
    if (c.codec_type == AVMEDIA_TYPE_AUDIO) {
        frame->format = c.sample_fmt;
        frame->sample_rate = c.sample_rate;
        frame->nb_samples = c.frame_size > 0 ? c.frame_size : 1024;
        if (av_channel_layout_copy(&frame->ch_layout, &c.ch_layout) < 0)
            av_frame_free(&frame);
    } else {
        frame->format = c.pix_fmt;
        frame->width = c.width;
        frame->height = c.height;
    }
    if (frame && av_frame_get_buffer(frame, 0) < 0)
        av_frame_free(&frame);
    for (int i = 0; frame && i < AV_NUM_DATA_POINTERS && frame->buf[i]; i++)
        std::memset(frame->buf[i]->data, 0, frame->buf[i]->size);
    return frame;
}

} // namespace

void gEndEncoder(AVCodecContext*& context, const bool frameSent)
{
    // A subtitle encoder's own callback would be run on a frame, or on the end of the
    // stream, as if it took them: it is freed as it is.
    const bool takesFrames = context && (context->codec_type == AVMEDIA_TYPE_AUDIO ||
                                         context->codec_type == AVMEDIA_TYPE_VIDEO);
    if (takesFrames && avcodec_is_open(context) && !frameSent) {
        AVFrame* frame = blankFrame(*context);
        // an encoder that takes no frame now has had its last one: the end still holds
        if (frame) {
            frame->pts = 0;
            avcodec_send_frame(context, frame);
            av_frame_free(&frame);
        }
        if (avcodec_send_frame(context, nullptr) >= 0) {
            AVPacket* packet = av_packet_alloc();
            while (packet && avcodec_receive_packet(context, packet) >= 0)
                av_packet_unref(packet);
            av_packet_free(&packet);
        }
    }
    avcodec_free_context(&context);
}
