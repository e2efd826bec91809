#pragma once

#include "support/fake_platform.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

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

// What a broken module leaves in the log: one warning, naming what the program goes without and why.
inline void expectOneWarningWhy(const QStringList& warnings, const QString& without,
                                const QStringList& moduleFiles, const QString& fileName) {
    ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings[0].contains(without)) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(moduleFiles.first()) || warnings[0].contains(fileName))
        << "and why: " << warnings[0].toStdString();
}

// What a broken module shows the member, from the event loop: one message, saying what does not work
// (the text starts with `what`) and, on a line of its own, why.
inline void expectOneMessageWhy(const FakeMessageBoxes& boxes, const QString& what) {
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(what)) << boxes.shown[0].text.toStdString();
    EXPECT_TRUE(boxes.shown[0].text.contains(QLatin1Char('\n')))
        << "and why: " << boxes.shown[0].text.toStdString();
    EXPECT_EQ(boxes.shown[0].icon, MessageBoxes::Icon::Error);
    EXPECT_FALSE(boxes.shown[0].question);
}

} // namespace relquill::test
