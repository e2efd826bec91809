/*
 * Encodes one picture in memory with FFmpeg's PNG encoder. Each failing step skips the rest and
 * falls through to the shared release at the end, so the result is then an empty string. The
 * picture's buffer must hold width × height × 3 bytes, as the row copy relies on it.
 */
#include "shots/png_encoding.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <cstring>

namespace relquill {

std::string encodedPng(const Picture& picture) {
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!encoder || picture.width <= 0 || picture.height <= 0)
        return {};
    AVCodecContext* context = avcodec_alloc_context3(encoder);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    std::string bytes;
    if (context && frame && packet) {
        context->width = picture.width;
        context->height = picture.height;
        context->pix_fmt = AV_PIX_FMT_RGB24;
        // A still has no timing, but a video encoder will not open without a time base.
        context->time_base = {1, 1};
        frame->width = picture.width;
        frame->height = picture.height;
        frame->format = AV_PIX_FMT_RGB24;
        // The frame's size and format must be set before this, as the buffer is sized from them.
        if (avcodec_open2(context, encoder, nullptr) >= 0 && av_frame_get_buffer(frame, 0) >= 0) {
            const std::size_t row = static_cast<std::size_t>(picture.width) * 3;
            for (int y = 0; y < picture.height; ++y)
                std::memcpy(frame->data[0] + static_cast<std::ptrdiff_t>(frame->linesize[0]) * y,
                            &picture.rgb[row * y], row);
            if (avcodec_send_frame(context, frame) >= 0 && avcodec_receive_packet(context, packet) >= 0)
                bytes.assign(reinterpret_cast<const char*>(packet->data),
                             static_cast<std::size_t>(packet->size));
        }
    }
    // These free calls accept null, so a partly failed allocation needs no case of its own.
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return bytes;
}

} // namespace relquill
