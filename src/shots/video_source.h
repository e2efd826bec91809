#pragma once

#include "shots/shot_plan.h"

#include <atomic>
#include <filesystem>
#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

namespace relquill {

// The first video stream of a file, opened with FFmpeg, and its frames by moment. Other streams are
// never read; a file of too many streams or of frames too large to decode is refused.
class VideoSource {
public:
    explicit VideoSource(const std::filesystem::path& file);
    ~VideoSource();
    VideoSource(const VideoSource&) = delete;
    VideoSource& operator=(const VideoSource&) = delete;

    // Why the file cannot be read as video (or why the last frameAt failed); empty when it can.
    const std::string& error() const { return m_error; }
    double duration() const { return m_duration; }
    double frameRate() const { return m_frameRate; }
    int clockwiseTurns() const { return m_turns; }

    // The frame a player shows at `seconds`: seeks to the key frame before it and decodes forward,
    // passing over frames the decoder marks as damaged. Null (see error()) when the file has none
    // there or `cancelled` was set. Valid until the next call.
    const AVFrame* frameAt(double seconds, const std::atomic<bool>* cancelled);
    // The size a picture of `frame` is made at before it is turned: corrected for the sample aspect
    // ratio and bounded (see displaySize).
    PictureSize stretchedSizeOf(const AVFrame* frame) const;

private:
    enum class Seek { AtKeyFrame, FromHere, Failed, Cancelled };
    // Seeks to the last key frame of the video at or before `target` and leaves its packet in
    // m_packet (AtKeyFrame), or, for a video without marked key frames, to its start (FromHere).
    // `second` is a second in stream time.
    Seek seekKeyFrame(long long target, long long start, long long second,
                      const std::atomic<bool>* cancelled);
    bool fail(std::string message);
    // Whether a frame of `width`×`height` may be decoded; fails naming the size if not.
    bool saneSize(int width, int height);
    // The frame rate the time stamps of the first packets of the video give, for a file that states
    // none; 0 when fewer than two of them are timed.
    double frameRateOfFirstPackets();
    // Whether the frame just received lies at or before `target` (in stream time); keeps it if so.
    int receiveFrames(long long target, bool& passed);

    std::string m_name; // the file as the messages name it
    std::string m_error;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    AVFrame* m_shown = nullptr; // the latest frame at or before the moment asked for
    AVPacket* m_packet = nullptr;
    int m_stream = -1;
    double m_duration = 0;
    double m_frameRate = 0;
    int m_turns = 0;
};

} // namespace relquill
