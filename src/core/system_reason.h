#pragma once

// The system's reason for a failed file operation in the member's words, inline so that the libraries
// loaded as modules of their own (which link nothing of the program's) word it the same way.

#include <cerrno>
#include <string>
#include <system_error>

namespace relquill {

// The usual causes (no room, no access, a read-only disk, ...) in Russian, anything else as the system
// words it; "" for no error.
inline std::string systemReason(const std::error_code& code) {
    struct Wording {
        std::errc code;
        const char* text;
    };
    static constexpr Wording kWordings[] = {
        {std::errc::no_space_on_device, "нет места на диске"},
        {std::errc::permission_denied, "нет доступа"},
        {std::errc::operation_not_permitted, "нет доступа"},
        {std::errc::read_only_file_system, "диск только для чтения"},
        {std::errc::no_such_file_or_directory, "нет такого файла или папки"},
        {std::errc::not_a_directory, "часть пути — не папка"},
        {std::errc::is_a_directory, "на этом месте папка"},
        {std::errc::filename_too_long, "слишком длинное имя"},
        {std::errc::file_too_large, "файл слишком велик для этого диска"},
        {std::errc::io_error, "ошибка ввода-вывода (диск неисправен или отключён)"},
        {std::errc::too_many_files_open, "открыто слишком много файлов"},
        {std::errc::too_many_files_open_in_system, "открыто слишком много файлов"},
        {std::errc::device_or_resource_busy, "файл занят другой программой"},
        {std::errc::text_file_busy, "файл занят другой программой"},
        {std::errc::too_many_symbolic_link_levels, "в пути слишком много ссылок"},
    };
    if (!code)
        return {};
#ifdef EDQUOT
    if (code == std::error_condition(EDQUOT, std::generic_category()))
        return "превышена квота диска";
#endif
    for (const Wording& wording : kWordings) {
        if (code == wording.code)
            return wording.text;
    }
    return code.message();
}

} // namespace relquill
