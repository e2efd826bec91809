#include "shots/video_source.h"

#include "shots/shot_files.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>
#include <vector>

namespace relquill {

namespace {

std::string momentText(double seconds) {
    const long long whole = std::llround(std::max(seconds, 0.0));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

// FFmpeg's names of the containers video comes in (raw streams included); not playlists, concatenation
// lists or image sequences, which open further files.
constexpr const char* kVideoContainers =
    "matroska,webm,mov,mp4,avi,mpegts,mpeg,mpegvideo,flv,asf,ogg,nut,dv,mxf,"
    "ivf,rm,wtv,h264,hevc,m4v,vc1,obu,yuv4mpegpipe";

// At the end of the file, a frame this much before the moment asked for means the file ends early.
constexpr double kEndSlack = 1.0;

// The most streams a file may hold. Releases carry a video, a few sound tracks and a few dozen
// subtitles at most; every stream costs memory while the file is opened.
constexpr int kMostStreams = 64;

// How many packets of the video are read to learn its frame spacing when no frame rate is known.
constexpr int kSpacingPackets = 50;

// The first video stream that is not a cover picture; -1 when there is none.
int firstVideoStream(const AVFormatContext* format) {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return static_cast<int>(i);
    }
    return -1;
}

// Every stream but `kept` is passed over by the demuxer: its packets are neither probed, decoded nor
// kept.
void discardAllBut(AVFormatContext* format, int kept) {
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = static_cast<int>(i) == kept ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
}

std::string sizeText(int width, int height) {
    return std::to_string(width) + "×" + std::to_string(height);
}

} // namespace

VideoSource::VideoSource(const std::filesystem::path& file)
    : m_name(pathToUtf8(file)) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        fail("нет файла " + m_name);
        return;
    }
    if (!std::filesystem::is_regular_file(file, error)) {
        fail("не файл: " + m_name);
        return;
    }
    // The file protocol alone, and containers of video alone: neither a name nor a playlist or an image
    // sequence posing as a video (a shared release folder may hold one) opens anything else.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kVideoContainers, 0);
    av_dict_set_int(&options, "max_streams", kMostStreams, 0);
    const std::string url = "file:" + pathToUtf8(std::filesystem::absolute(file, error));
    const int opened = avformat_open_input(&m_format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        m_format = nullptr;
        // A demuxer that may make no further stream says it has no memory for it.
        fail(opened == AVERROR(EACCES) ? "нет доступа к файлу " + m_name
             : opened == AVERROR(ENOMEM)
                 ? "в файле больше " + std::to_string(kMostStreams) + " дорожек или он повреждён: " + m_name
                 : "не видео или файл повреждён: " + m_name);
        return;
    }
    // The size the container states is checked before anything is decoded; the decoders refuse larger
    // frames than that whatever the container says.
    m_stream = firstVideoStream(m_format);
    if (m_stream >= 0) {
        discardAllBut(m_format, m_stream);
        const AVCodecParameters* stated = m_format->streams[m_stream]->codecpar;
        if ((stated->width != 0 || stated->height != 0) && !saneSize(stated->width, stated->height))
            return;
    }
    std::vector<AVDictionary*> probing(m_format->nb_streams, nullptr);
    for (AVDictionary*& streamOptions : probing)
        av_dict_set_int(&streamOptions, "max_pixels", kMostCodedPixels, 0);
    const int probed = avformat_find_stream_info(m_format, probing.data());
    for (AVDictionary*& streamOptions : probing)
        av_dict_free(&streamOptions);
    if (probed < 0) {
        fail("не видео или файл повреждён: " + m_name);
        return;
    }
    if (m_stream < 0)
        m_stream = firstVideoStream(m_format);
    if (m_stream < 0) {
        fail("в файле нет видео: " + m_name);
        return;
    }
    discardAllBut(m_format, m_stream); // streams found while probing too
    if (!saneSize(m_format->streams[m_stream]->codecpar->width,
                  m_format->streams[m_stream]->codecpar->height))
        return;
    AVStream* stream = m_format->streams[m_stream];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) {
        fail("нет декодера для видео " + std::string(avcodec_get_name(stream->codecpar->codec_id)) + ": " +
             m_name);
        return;
    }
    m_codec = avcodec_alloc_context3(decoder);
    m_frame = av_frame_alloc();
    m_shown = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_codec || !m_frame || !m_shown || !m_packet ||
        avcodec_parameters_to_context(m_codec, stream->codecpar) < 0) {
        fail("не хватает памяти для " + m_name);
        return;
    }
    m_codec->pkt_timebase = stream->time_base;
    m_codec->max_pixels = kMostCodedPixels;
    m_codec->thread_count = 0;
    m_codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    m_codec->flags &= ~AV_CODEC_FLAG_OUTPUT_CORRUPT; // a half-decoded frame is never a screenshot
    if (avcodec_open2(m_codec, decoder, nullptr) < 0) {
        fail("видео " + std::string(avcodec_get_name(stream->codecpar->codec_id)) +
             " не декодируется: " + m_name);
        return;
    }
    if (m_format->duration > 0)
        m_duration = static_cast<double>(m_format->duration) / AV_TIME_BASE;
    else if (stream->duration > 0)
        m_duration = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    m_frameRate = av_q2d(av_guess_frame_rate(m_format, stream, nullptr));
    if (!(m_frameRate > 0))
        m_frameRate = av_q2d(stream->avg_frame_rate);
    if (!(m_frameRate > 0))
        m_frameRate = frameRateOfFirstPackets();
    size_t size = 0;
    if (const std::uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
        matrix && size >= 9 * sizeof(std::int32_t))
        m_turns =
            clockwiseQuarterTurns(av_display_rotation_get(reinterpret_cast<const std::int32_t*>(matrix)));
    if (!(m_duration > 0))
        fail("длительность видео неизвестна: " + m_name);
}

VideoSource::~VideoSource() {
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    av_frame_free(&m_shown);
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_format);
}

bool VideoSource::fail(std::string message) {
    m_error = std::move(message);
    return false;
}

bool VideoSource::saneSize(int width, int height) {
    if (width <= 0 || height <= 0)
        return fail("размер кадра видео неизвестен: " + m_name);
    if (!codedSizeIsSane(width, height))
        return fail("кадр видео слишком велик: " + sizeText(width, height) + " (самое большее " +
                    std::to_string(kMostCodedSide) + " точек по стороне и " +
                    std::to_string(kMostCodedPixels / 1'000'000) + " мегапикселей): " + m_name);
    return true;
}

double VideoSource::frameRateOfFirstPackets() {
    std::vector<long long> stamps;
    int packets = 0;
    while (packets < kSpacingPackets && av_read_frame(m_format, m_packet) >= 0) {
        if (m_packet->stream_index == m_stream) {
            ++packets;
            const long long at = m_packet->pts != AV_NOPTS_VALUE ? m_packet->pts : m_packet->dts;
            if (at != AV_NOPTS_VALUE)
                stamps.push_back(at);
        }
        av_packet_unref(m_packet);
    }
    // frameAt seeks before it reads, so the place left here does not matter.
    return frameRateOfTimeStamps(std::move(stamps), av_q2d(m_format->streams[m_stream]->time_base));
}

int VideoSource::receiveFrames(long long target, bool& passed) {
    for (;;) {
        const int received = avcodec_receive_frame(m_codec, m_frame);
        if (received < 0)
            return received;
        const bool damaged = (m_frame->flags & AV_FRAME_FLAG_CORRUPT) || m_frame->decode_error_flags;
        const long long at =
            m_frame->best_effort_timestamp != AV_NOPTS_VALUE ? m_frame->best_effort_timestamp : m_frame->pts;
        if (damaged) {
            av_frame_unref(m_frame);
            continue;
        }
        if (at != AV_NOPTS_VALUE && at > target && m_shown->buf[0]) { // the one before is on screen then
            av_frame_unref(m_frame);
            passed = true;
            return 0;
        }
        av_frame_unref(m_shown);
        av_frame_move_ref(m_shown, m_frame);
        if (at != AV_NOPTS_VALUE && at >= target) {
            passed = true;
            return 0;
        }
    }
}

VideoSource::Seek VideoSource::seekKeyFrame(long long target, long long start, long long second,
                                            const std::atomic<bool>* cancelled) {
    // A container without an index (MPEG-TS) is sought by decoding time stamps alone and may land after
    // the key frame; decoding from there gives damaged frames only. So the first key frame read must lie
    // at or before the moment, or the seek goes further back: at last to a second before the first
    // frame is shown, where the first frame is decoded.
    second = std::max(second, 1LL);
    const long long first = start > std::numeric_limits<long long>::min() + second ? start - second : start;
    const long long span = target > first ? target - first : 0; // how far back there is to go
    for (long long back = 0;; back = back == 0 ? second : back > span / 2 ? span : back * 2) {
        const long long at = span > back ? target - back : first;
        if (av_seek_frame(m_format, m_stream, at, AVSEEK_FLAG_BACKWARD) < 0 &&
            av_seek_frame(m_format, m_stream, start, AVSEEK_FLAG_BACKWARD) < 0)
            return Seek::Failed;
        for (;;) {
            if (cancelled && *cancelled)
                return Seek::Cancelled;
            if (av_read_frame(m_format, m_packet) < 0)
                break;
            if (m_packet->stream_index == m_stream && (m_packet->flags & AV_PKT_FLAG_KEY)) {
                const long long key = m_packet->pts != AV_NOPTS_VALUE ? m_packet->pts : m_packet->dts;
                if (key == AV_NOPTS_VALUE || key <= target || at == first)
                    return Seek::AtKeyFrame;
                break;
            }
            av_packet_unref(m_packet);
        }
        av_packet_unref(m_packet);
        if (at == first) // no key frame marked at all: every frame is decoded from the start
            return av_seek_frame(m_format, m_stream, first, AVSEEK_FLAG_BACKWARD) < 0 &&
                           av_seek_frame(m_format, m_stream, start, AVSEEK_FLAG_BACKWARD) < 0
                       ? Seek::Failed
                       : Seek::FromHere;
    }
}

const AVFrame* VideoSource::frameAt(double seconds, const std::atomic<bool>* cancelled) {
    if (!m_codec)
        return nullptr;
    const AVStream* stream = m_format->streams[m_stream];
    const double unit = av_q2d(stream->time_base);
    const long long start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    const long long target = start + std::llround(seconds / unit);
    av_frame_unref(m_shown);
    const Seek sought = seekKeyFrame(target, start, std::llround(1 / unit), cancelled);
    if (sought == Seek::Cancelled)
        return nullptr;
    if (sought == Seek::Failed) {
        fail("видео не перематывается к " + momentText(seconds) + ": " + m_name);
        return nullptr;
    }
    avcodec_flush_buffers(m_codec);
    bool passed = false;
    bool ended = false;
    bool pending = sought == Seek::AtKeyFrame; // the key frame's packet, read already
    while (!passed && !ended) {
        if (cancelled && *cancelled)
            return nullptr;
        if (!pending && av_read_frame(m_format, m_packet) < 0) {
            avcodec_send_packet(m_codec, nullptr); // the frames the decoder still holds
            receiveFrames(target, passed);
            ended = true;
            break;
        }
        pending = false;
        if (m_packet->stream_index == m_stream)
            avcodec_send_packet(m_codec, m_packet); // a damaged packet is passed over
        av_packet_unref(m_packet);
        receiveFrames(target, passed);
    }
    const long long at = m_shown->buf[0] ? m_shown->best_effort_timestamp : AV_NOPTS_VALUE;
    if (!m_shown->buf[0] ||
        (ended && !passed && at != AV_NOPTS_VALUE && static_cast<double>(target - at) * unit > kEndSlack)) {
        fail("нет кадра на " + momentText(seconds) + " — файл обрезан или повреждён: " + m_name);
        return nullptr;
    }
    return m_shown;
}

PictureSize VideoSource::stretchedSizeOf(const AVFrame* frame) const {
    const AVRational sar =
        av_guess_sample_aspect_ratio(m_format, m_format->streams[m_stream], const_cast<AVFrame*>(frame));
    return displaySize(frame->width, frame->height, sar.num, sar.den, 0);
}

} // namespace relquill
