/*
 * Scales a decoded frame with swscale and hands it on as a packed 8-bit picture. The frame's
 * transfer function picks the path: PQ and HLG go through 16-bit RGB and the tone mapper, the rest
 * straight to 24-bit RGB. An empty byte vector from the scaler means failure on both paths and
 * ends as an empty picture.
 */
#include "shots/frame_picture.h"

#include "shots/tone_map.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace relquill {

namespace {

int swsColourspace(const AVFrame* frame) {
    switch (frame->colorspace) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    case AVCOL_SPC_FCC:
        return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M:
        return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        return SWS_CS_ITU601;
    default: // unmarked: what players assume, HD by BT.709 and SD by BT.601
        // For an unmarked frame 1280×720 takes BT.709 and 720×576 takes BT.601.
        return frame->height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

bool fullRange(const AVFrame* frame) {
    switch (frame->format) {
    // These older formats mean full range by their very name, whatever color_range says.
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
        return true;
    default:
        return frame->color_range == AVCOL_RANGE_JPEG;
    }
}

std::optional<HdrTransfer> hdrTransfer(const AVFrame* frame) {
    if (frame->color_trc == AVCOL_TRC_SMPTE2084)
        return HdrTransfer::Pq;
    if (frame->color_trc == AVCOL_TRC_ARIB_STD_B67)
        return HdrTransfer::Hlg;
    return std::nullopt;
}

struct ScalerFree {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

// The frame scaled to `size` in `format` (packed RGB), rows without padding.
std::vector<std::uint8_t> scaled(const AVFrame* frame, PictureSize size, AVPixelFormat format,
                                 int pixelBytes) {
    std::unique_ptr<SwsContext, ScalerFree> scaler(sws_getContext(
        frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), size.width, size.height,
        format, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr));
    if (!scaler)
        return {};
    const AVPixFmtDescriptor* described = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    // An RGB source has no YUV matrix to undo, so swscale's defaults stay.
    if (described && !(described->flags & AV_PIX_FMT_FLAG_RGB)) {
        const int* coefficients = sws_getCoefficients(swsColourspace(frame));
        // The 1 after the second table asks for full-range output; brightness 0 and 1 << 16 (1.0
        // in 16.16 fixed point) for contrast and saturation leave the picture otherwise unaltered.
        sws_setColorspaceDetails(scaler.get(), coefficients, fullRange(frame) ? 1 : 0, coefficients, 1, 0,
                                 1 << 16, 1 << 16);
    }
    std::uint8_t* planes[4] = {};
    int strides[4] = {};
    if (av_image_alloc(planes, strides, size.width, size.height, format, 64) < 0)
        return {};
    std::vector<std::uint8_t> packed;
    // A short count leaves `packed` empty, which callers read as failure.
    if (sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) ==
        size.height) {
        const std::size_t row = static_cast<std::size_t>(size.width) * pixelBytes;
        packed.resize(row * size.height);
        // Rows are copied singly because the 64-byte alignment pads them: at width 100 in RGB24 a
        // row uses 300 bytes but the stride is 320.
        for (int y = 0; y < size.height; ++y)
            std::memcpy(&packed[row * y], planes[0] + static_cast<std::ptrdiff_t>(strides[0]) * y, row);
    }
    // The planes share one allocation that starts at planes[0], so this frees all of it.
    av_freep(&planes[0]);
    return packed;
}

} // namespace

Picture pictureOf(const AVFrame* frame, PictureSize size) {
    if (size.width <= 0 || size.height <= 0)
        return {};
    if (const std::optional<HdrTransfer> transfer = hdrTransfer(frame)) {
        // Six bytes a pixel are three 16-bit channels in the machine's own byte order, so the
        // bytes can be copied into `channels` unchanged.
        const std::vector<std::uint8_t> wide = scaled(frame, size, AV_PIX_FMT_RGB48, 6);
        if (wide.empty())
            return {};
        std::vector<std::uint16_t> channels(wide.size() / 2);
        std::memcpy(channels.data(), wide.data(), wide.size());
        return toneMapped(channels.data(), size.width, size.height, *transfer);
    }
    Picture picture;
    picture.rgb = scaled(frame, size, AV_PIX_FMT_RGB24, 3);
    // Width and height are set only with pixels present, so a failed picture stays 0×0.
    if (!picture.rgb.empty()) {
        picture.width = size.width;
        picture.height = size.height;
    }
    return picture;
}

} // namespace relquill
