/*
 * Gives tests a throwaway program folder: relative names are resolved under one QTemporaryDir,
 * which by default deletes it all with the object.
 */
#include "form_fixture.h"

#include "core/cp1251.h"
#include "core/file_io.h"

#include <fstream>

namespace relquill::test {

ProgramFolder::ProgramFolder() = default;

std::filesystem::path ProgramFolder::path() const {
    return pathFromUtf8(m_dir.path().toStdString());
}

std::string ProgramFolder::pathText() const {
    return m_dir.path().toStdString();
}

void ProgramFolder::writeText(const std::string& relative, const std::string& text) const {
    writeBytes(relative, utf8ToCp1251(text));
}

void ProgramFolder::writeBytes(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path file = path() / pathFromUtf8(relative);
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps \r\n as given on Windows too. The unnamed stream closes at the end of the
    // statement, so the bytes are written out on return.
    std::ofstream(file, std::ios::binary) << bytes;
}

void ProgramFolder::makeFolder(const std::string& relative) const {
    std::filesystem::create_directories(path() / pathFromUtf8(relative));
}

} // namespace relquill::test
