#pragma once

#include "../core/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace relquill::test {

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << file;
}

// Bytes that differ from piece to piece, so a piece hashed from the wrong place cannot match.
inline std::string patterned(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// A release folder as members drop it: Cyrillic names, a subfolder, an empty file, files that cross
// piece boundaries, system junk, unfinished downloads, and symbolic links to a file and a folder
// outside.
struct ReleaseFolder {
    TempFolder temp;
    std::filesystem::path folder = temp.file("Фильм (2008)");
    std::filesystem::path outside = temp.file("чужое");

    ReleaseFolder() {
        namespace fs = std::filesystem;
        writeBytes(folder / "Фильм.mkv", patterned(100 * 1024 + 7, 1));
        writeBytes(folder / "Обложка.jpg", patterned(5000, 2));
        writeBytes(folder / "Субтитры" / "рус.srt", patterned(40 * 1024, 3));
        writeBytes(folder / "Субтитры" / "eng.srt", patterned(1, 4));
        writeBytes(folder / "пусто.txt", "");
        for (const char* junk : {"Thumbs.db", "desktop.ini", ".DS_Store", ".скрытый", "Фильм.mkv.part",
                                 "серия.!qB", "Субтитры/THUMBS.DB"})
            writeBytes(folder / junk, "junk");
        writeBytes(folder / ".git" / "config", "junk");
        writeBytes(outside / "пароли.txt", "secret");
        fs::create_symlink(outside / "пароли.txt", folder / "ссылка.txt");
        fs::create_directory_symlink(outside, folder / "Субтитры" / "папка");
    }
};

} // namespace relquill::test
