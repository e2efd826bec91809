#include "media/mediainfo_reader.h"

#include "core/cp1251.h"
#include "core/file_io.h"
#include "media/media_source.h"

// MediaInfoLib through its loader, which opens the library with the first file read: the library and
// what it pulls in (network and TLS libraries among them) stay out of a program that never reads one.
#include <MediaInfoDLL/MediaInfoDLL.h>

#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace relquill {

namespace {

using MediaInfoDLL::MediaInfo;
using MediaInfoString = MediaInfoDLL::String;

// Loads the library once, for every thread. On Linux only under its system name: the loader's own
// fallbacks would also try the current folder, which is the member's program folder.
bool mediaInfoLoaded() {
    static std::once_flag once;
    static bool loaded = false;
    std::call_once(once, [] {
#ifndef _WIN32
        void* library = dlopen(MEDIAINFODLL_NAME, RTLD_LAZY);
        if (!library)
            return;
#endif
        loaded = MediaInfoDLL_Load() != static_cast<std::size_t>(-1) && MediaInfoDLL_IsLoaded();
#ifndef _WIN32
        dlclose(library); // the loader holds a reference of its own
#endif
    });
    return loaded;
}

// MediaInfo speaks wide strings (UTF-32 on Linux, UTF-16 on Windows); the program speaks UTF-8.
std::string toUtf8(const MediaInfoString& wide) {
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        auto c = static_cast<char32_t>(wide[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size()) {
                const auto low = static_cast<char32_t>(wide[i + 1]);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
        }
        appendUtf8(out, c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? char32_t(0xFFFD) : c);
    }
    return out;
}

MediaInfoString fromUtf8(const std::string& text) {
    MediaInfoString out;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = decodeUtf8(text, i);
        if constexpr (sizeof(wchar_t) == 2) {
            if (c >= 0x10000) {
                c -= 0x10000;
                out += static_cast<wchar_t>(0xD800 + (c >> 10));
                out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
                continue;
            }
        }
        out += static_cast<wchar_t>(c);
    }
    return out;
}

// The report with CR LF line ends and no trailing blank lines.
std::string reportText(const std::string& inform) {
    std::string out;
    for (std::size_t i = 0; i < inform.size(); ++i) {
        if (inform[i] == '\r')
            continue;
        if (inform[i] == '\n')
            out += "\r\n";
        else
            out += inform[i];
    }
    while (out.size() >= 2 && out.ends_with("\r\n"))
        out.resize(out.size() - 2);
    return out;
}

MediaPart partOf(MediaInfo& info, MediaInfoDLL::stream_t kind, std::size_t number) {
    MediaPart part;
    const std::size_t count = info.Count_Get(kind, number);
    for (std::size_t parameter = 0; parameter < count; ++parameter) {
        const MediaInfoString value = info.Get(kind, number, parameter, MediaInfoDLL::Info_Text);
        if (value.empty())
            continue;
        part.set(toUtf8(info.Get(kind, number, parameter, MediaInfoDLL::Info_Name)), toUtf8(value));
    }
    return part;
}

std::vector<MediaPart> tracksOf(MediaInfo& info, MediaInfoDLL::stream_t kind) {
    std::vector<MediaPart> tracks;
    const std::size_t count = info.Count_Get(kind);
    for (std::size_t number = 0; number < count; ++number)
        tracks.push_back(partOf(info, kind, number));
    return tracks;
}

// Feeds MediaInfo from our own reads rather than letting it open the file: the amount it is given
// stays bounded, and file names in any script open the way the rest of the program opens them.
MediaFailure feed(MediaInfo& info, const std::filesystem::path& file, std::uint64_t size,
                  const std::atomic<bool>* cancelled, std::uint64_t& bytesRead) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return MediaFailure::Unreadable;
    info.Open_Buffer_Init(size, 0);
    std::vector<char> buffer(64 * 1024);
    while (bytesRead < kMediaReadLimit) {
        if (cancelled && cancelled->load(std::memory_order_relaxed))
            return MediaFailure::Cancelled;
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = in.gcount();
        if (got <= 0) {
            if (in.bad())
                return MediaFailure::Unreadable;
            break;
        }
        bytesRead += static_cast<std::uint64_t>(got);
        const std::size_t state = info.Open_Buffer_Continue(reinterpret_cast<MediaInfo_int8u*>(buffer.data()),
                                                            static_cast<std::size_t>(got));
        if (state & 0x08) // finalised: MediaInfo needs nothing more
            break;
        const MediaInfo_int64u next = info.Open_Buffer_Continue_GoTo_Get();
        if (next != static_cast<MediaInfo_int64u>(-1)) {
            if (next >= size)
                break;
            in.clear();
            in.seekg(static_cast<std::streamoff>(next));
            if (!in)
                return MediaFailure::Unreadable;
            info.Open_Buffer_Init(size, next);
        }
    }
    info.Open_Buffer_Finalize();
    return MediaFailure::None;
}

} // namespace

MediaReading readMedia(const std::filesystem::path& path, const std::atomic<bool>* cancelled,
                       std::size_t folderEntryLimit) {
    MediaReading reading;
    try {
        const MediaSource source = findMediaSource(path, cancelled, folderEntryLimit);
        reading.name = source.name;
        // A part of a folder's size is never given as the release's size.
        reading.sizeIncomplete = !source.sizeComplete;
        if (source.failure == MediaFailure::FolderWithoutMedia && source.sizeComplete)
            reading.properties.general.set("FileSize", std::to_string(source.totalSize));
        if (source.failure != MediaFailure::None) {
            reading.failure = source.failure;
            return reading;
        }

        std::error_code error;
        const std::uint64_t fileSize = std::filesystem::file_size(source.file, error);
        if (error) {
            reading.failure = MediaFailure::Missing;
            return reading;
        }
        if (!mediaInfoLoaded()) {
            reading.failure = MediaFailure::Unreadable; // an installation without MediaInfoLib
            return reading;
        }
        MediaInfo info;
        // The report names the file alone: a post never shows the member's own folders.
        info.Option(L"File_FileName", fromUtf8(pathToUtf8(source.file.filename())));
        reading.failure = feed(info, source.file, fileSize, cancelled, reading.bytesRead);
        if (reading.failure != MediaFailure::None)
            return reading;

        MediaProperties& properties = reading.properties;
        if (info.Count_Get(MediaInfoDLL::Stream_General) > 0)
            properties.general = partOf(info, MediaInfoDLL::Stream_General, 0);
        properties.video = tracksOf(info, MediaInfoDLL::Stream_Video);
        properties.audio = tracksOf(info, MediaInfoDLL::Stream_Audio);
        properties.text = tracksOf(info, MediaInfoDLL::Stream_Text);
        if (properties.general.get("IsTruncated") == "Yes")
            reading.failure = MediaFailure::Truncated;
        else if (properties.video.empty() && properties.audio.empty())
            reading.failure = MediaFailure::NotMedia;
        if (reading.failure != MediaFailure::None) {
            reading.properties = {};
            return reading;
        }
        properties.report = reportText(toUtf8(info.Inform()));
        if (source.folder) {
            // The release is the whole folder: its size is the sum of its files.
            std::vector<std::string> fileSizeTexts;
            for (const auto& [name, value] : properties.general.parameters()) {
                if (name.starts_with("FileSize/"))
                    fileSizeTexts.push_back(name);
            }
            for (const std::string& name : fileSizeTexts)
                properties.general.remove(name);
            if (source.sizeComplete)
                properties.general.set("FileSize", std::to_string(source.totalSize));
            else
                properties.general.remove("FileSize");
        }
    } catch (const std::exception&) {
        // MediaInfo or the standard library ran out of something; the member sees why not.
        reading.properties = {};
        reading.failure = MediaFailure::Unreadable;
    }
    return reading;
}

} // namespace relquill
