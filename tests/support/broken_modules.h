#pragma once

#include "support/test_files.h"

#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace relquill::test {

// The two ways a module can be broken, as lists of where to look for it: its file missing, and a file
// of its name that is no library. The files lie in `dir`.
inline std::vector<QStringList> brokenModuleInstallations(const QTemporaryDir& dir, const QString& fileName) {
    const QString broken = writeTestFile(dir.filePath(fileName), "not a library");
    return {{dir.filePath("missing/" + fileName)}, {broken}};
}

} // namespace relquill::test
