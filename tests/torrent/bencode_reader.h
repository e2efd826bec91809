/*
 * Decodes bencoded bytes into a tree of values and uses that tree to check a torrent's info
 * dictionary against files on disk. The decoder moves one position through the input recursively
 * and throws on malformed data. The piece check lists the files, joins their contents into one
 * stream and compares the SHA-1 of each piece with the stored one. Values keep views into the
 * decoded bytes, so that buffer must outlive them wherever raw is read.
 */
#pragma once

// A small bencode reader and a piece checker of the tests' own, so that a torrent is checked by other
// code than the library that made it. Hashes come from OpenSSL's libcrypto.
#include <openssl/evp.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace relquill::test {

// Only the member that belongs to kind is filled; the others keep their defaults, so reading
// integer from a text gives 0 and no error.
struct Bencoded {
    enum class Kind { Integer, Text, List, Dictionary } kind = Kind::Integer;
    long long integer = 0;
    std::string text;
    std::vector<Bencoded> list;
    std::vector<std::pair<std::string, Bencoded>> dictionary; // in the order written
    // Points into the decoder's input and is not a copy. Hashing it gives the info hash over the
    // bytes as written, with no encoding again.
    std::string_view raw;                                     // the value's own bytes

    // The pointer leads into this value's own dictionary and lasts as long as that does; a missing
    // key, or a value that is no dictionary, gives nullptr.
    const Bencoded* find(std::string_view key) const {
        for (const auto& [name, value] : dictionary)
            if (name == key)
                return &value;
        return nullptr;
    }
    const Bencoded& at(std::string_view key) const {
        if (const Bencoded* value = find(key))
            return *value;
        throw std::runtime_error("no key " + std::string(key));
    }
};

// Reads one value starting at pos and leaves pos just behind it, which lets lists and dictionaries
// call it again for their elements.
inline Bencoded decodeBencode(std::string_view bytes, std::size_t& pos) {
    const auto need = [&](bool ok) {
        if (!ok)
            throw std::runtime_error("bad bencode at " + std::to_string(pos));
    };
    need(pos < bytes.size());
    Bencoded value;
    const std::size_t start = pos;
    // Reads digits up to end and steps over it. For "i42e" pos is 1 and stop is 3, so it returns
    // 42 and leaves pos at 4.
    const auto number = [&](char end) {
        const std::size_t stop = bytes.find(end, pos);
        need(stop != std::string_view::npos && stop > pos);
        const long long n = std::stoll(std::string(bytes.substr(pos, stop - pos)));
        pos = stop + 1;
        return n;
    };
    const char c = bytes[pos];
    if (c == 'i') {
        ++pos;
        value.integer = number('e');
    } else if (c >= '0' && c <= '9') {
        // For "4:spam" the length is 4 and pos becomes 2; the text ends at 6. The check comes
        // first because substr would silently shorten a text that runs past the input.
        const auto length = static_cast<std::size_t>(number(':'));
        need(pos + length <= bytes.size());
        value.kind = Bencoded::Kind::Text;
        value.text = std::string(bytes.substr(pos, length));
        pos += length;
    } else if (c == 'l' || c == 'd') {
        ++pos;
        value.kind = c == 'l' ? Bencoded::Kind::List : Bencoded::Kind::Dictionary;
        // The comma operator runs the bounds check before each look at bytes[pos], so a list or
        // dictionary without its closing 'e' throws instead of reading past the end.
        while (need(pos < bytes.size()), bytes[pos] != 'e') {
            if (c == 'l') {
                value.list.push_back(decodeBencode(bytes, pos));
            } else {
                Bencoded key = decodeBencode(bytes, pos);
                need(key.kind == Bencoded::Kind::Text);
                // Strictly less, so a repeated key is refused as well as one out of order.
                need(value.dictionary.empty() || value.dictionary.back().first < key.text); // sorted keys
                value.dictionary.emplace_back(key.text, decodeBencode(bytes, pos));
            }
        }
        ++pos;
    } else {
        need(false);
    }
    value.raw = bytes.substr(start, pos - start);
    return value;
}

inline Bencoded decodeBencode(std::string_view bytes) {
    std::size_t pos = 0;
    Bencoded value = decodeBencode(bytes, pos);
    // The inner decoder stops after one value, so anything left over has to be caught here.
    if (pos != bytes.size())
        throw std::runtime_error("bytes after the bencoded value");
    return value;
}

// Returns the 20 raw digest bytes, the form in which "pieces" stores them; hex() makes them
// readable.
inline std::string sha1(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha1(), nullptr);
    return std::string(reinterpret_cast<const char*>(digest), length);
}

inline std::string hex(std::string_view bytes) {
    constexpr const char* kDigits = "0123456789abcdef";
    std::string text;
    for (const char byte : bytes) {
        // Without the unsigned cast, bytes from 0x80 up could be negative as char.
        text += kDigits[(static_cast<unsigned char>(byte) >> 4) & 0xF];
        text += kDigits[static_cast<unsigned char>(byte) & 0xF];
    }
    return text;
}

inline std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One file of a torrent as its info dictionary lists it: the path joined with '/', and whether it is a
// pad file (zeros that keep the next file on a piece boundary).
struct ListedFile {
    // Empty for a single-file torrent, where the content path is itself the file.
    std::string path;
    std::uint64_t size = 0;
    bool pad = false;
};

inline std::vector<ListedFile> listedFiles(const Bencoded& info) {
    // An info dictionary without "files" describes a single file, whose length stands at the top
    // level.
    const Bencoded* files = info.find("files");
    if (!files)
        return {{"", static_cast<std::uint64_t>(info.at("length").integer), false}};
    std::vector<ListedFile> listed;
    for (const Bencoded& file : files->list) {
        ListedFile entry;
        for (const Bencoded& part : file.at("path").list)
            entry.path += (entry.path.empty() ? "" : "/") + part.text;
        entry.size = static_cast<std::uint64_t>(file.at("length").integer);
        const Bencoded* attributes = file.find("attr");
        // "attr" is a string of flag letters, so 'p' is searched for and not compared with the
        // whole text.
        entry.pad = attributes && attributes->text.find('p') != std::string::npos;
        listed.push_back(entry);
    }
    return listed;
}

// Checks every piece of the torrent against the files under `folder` (a multi-file torrent's folder,
// or for a single file the file itself). Returns "" when all match, otherwise what does not.
inline std::string verifyPieces(const Bencoded& info, const std::filesystem::path& content) {
    // The whole content is held in memory, because pieces run across file boundaries; this suits
    // small test data.
    std::string stream;
    for (const ListedFile& file : listedFiles(info)) {
        // Pad files are not expected on disk, but their zeros count in the hashes.
        if (file.pad) {
            stream.append(file.size, '\0');
            continue;
        }
        const std::string bytes = readAll(file.path.empty() ? content : content / file.path);
        if (bytes.size() != file.size)
            return file.path + ": size " + std::to_string(bytes.size()) + " on disk";
        stream += bytes;
    }
    const auto pieceLength = static_cast<std::size_t>(info.at("piece length").integer);
    const std::string& pieces = info.at("pieces").text;
    // Rounds up: 600000 bytes in pieces of 262144 give 3 pieces.
    const std::size_t count = (stream.size() + pieceLength - 1) / pieceLength;
    if (pieces.size() != count * 20)
        return std::to_string(pieces.size() / 20) + " piece hashes for " + std::to_string(count) + " pieces";
    for (std::size_t i = 0; i < count; ++i) {
        // substr stops at the end of the stream, so the last piece may be shorter: 75712 bytes in
        // the example of 600000.
        if (sha1(std::string_view(stream).substr(i * pieceLength, pieceLength)) != pieces.substr(i * 20, 20))
            return "piece " + std::to_string(i) + " does not match";
    }
    return {};
}

} // namespace relquill::test
