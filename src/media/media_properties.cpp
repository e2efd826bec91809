/*
 * Stores a media part's parameters as an ordered list of pairs and words the outcome of a reading
 * as a status line. Look-ups walk the list from the front, ignoring letter case, so the order in
 * which parameters were added is kept.
 */
#include "media/media_properties.h"

#include "core/case_fold.h"

#include <algorithm>

namespace relquill {

// If the initial list repeats a name, the first entry answers here and is the one set() changes,
// while remove() drops them all.
std::string MediaPart::get(std::string_view name) const {
    for (const auto& [key, value] : m_parameters) {
        if (equalsNoCase(key, name))
            return value;
    }
    return {};
}

void MediaPart::set(std::string_view name, std::string value) {
    for (auto& [key, old] : m_parameters) {
        if (equalsNoCase(key, name)) {
            // Only the text changes; the entry keeps its place and the spelling of its name.
            old = std::move(value);
            return;
        }
    }
    m_parameters.emplace_back(std::string(name), std::move(value));
}

void MediaPart::remove(std::string_view name) {
    std::erase_if(m_parameters,
                  [name](const auto& parameter) { return equalsNoCase(parameter.first, name); });
}

std::string mediaStatusText(const MediaReading& reading) {
    std::string text = "MediaInfo: " + reading.name;
    // An incomplete size is mentioned only for None and FolderWithoutMedia; the other outcomes
    // ignore the flag.
    switch (reading.failure) {
    case MediaFailure::None:
        return reading.sizeIncomplete ? text + " — размер не известен: папка просмотрена не вся" : text;
    case MediaFailure::Missing:
        return text + " — файл или папка не найдены";
    case MediaFailure::Unreadable:
        return text + " — не удалось прочитать (нет доступа?)";
    case MediaFailure::Empty:
        return text + " — пустой файл";
    case MediaFailure::NotMedia:
        return text + " — не видео и не звук";
    case MediaFailure::Truncated:
        return text + " — файл обрезан (недокачан?)";
    case MediaFailure::FolderWithoutMedia:
        return text + (reading.sizeIncomplete
                           ? " — в папке нет видео и звука, а размер не известен: папка просмотрена не вся"
                           : " — в папке нет видео и звука, известен только размер");
    case MediaFailure::Cancelled:
        return text + " — чтение прервано";
    }
    return text;
}

} // namespace relquill
