/*
 * Checks how a given name is sorted into web address, document or data path, and which of these
 * are refused. Three table tests judge the text alone: namesWebAddress and browserAddress for
 * addresses, isDocumentName and staysInFolder for names under both path styles. The last test
 * builds real files and symbolic links, because documentInFolder answers with the place a name
 * really leads to. Each table row holds an input with its expected answers, and a failure prints
 * that input.
 */
#include "core/open_checks.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace relquill;
namespace fs = std::filesystem;
using relquill::test::TempFolder;

namespace {

TEST(OpenChecks, WebAddressesOnlyHttpAndHttpsWithAHost) {
    struct Case {
        const char* address;
        bool web;              // taken as a web address rather than a document
        const char* toBrowser; // what the browser gets; nullptr: refused
    };
    const Case cases[] = {
        {"http://tarnhall.example/rules", true, "http://tarnhall.example/rules"},
        {"HTTPS://tarnhall.example:8443/a?b=c#d", true, "HTTPS://tarnhall.example:8443/a?b=c#d"},
        {"www.tarnhall.example/rules", true, "http://www.tarnhall.example/rules"},
        {"WWW.Tarnhall.example", true, "http://WWW.Tarnhall.example"},
        {"http://user@tarnhall.example/", true, "http://user@tarnhall.example/"},
        {"http://форум.example/правила", true, "http://форум.example/правила"},
        {"file:///etc/passwd", true, nullptr},
        {"javascript:alert(1)", true, nullptr},
        {"ms-settings:privacy", true, nullptr},
        {"smb://server/share/x.exe", true, nullptr},
        {"search-ms:query=x&crumb=location:\\\\evil\\share", true, nullptr},
        {"mailto:a@b", true, nullptr},
        {"http:tarnhall.example", true, nullptr},
        {"http://", true, nullptr},
        {"http:///path", true, nullptr},
        {"http://:80/", true, nullptr},
        {"http://evil.example/a b", true, nullptr},
        {"http://evil.example/\r\nx", true, nullptr},
        {"http://evil.example\\@good.example", true, nullptr},
        {"www.evil.example\t", true, nullptr},
        {"rules.txt", false, nullptr},
        {"C:\\Windows\\system32\\calc.exe", false, nullptr}, // a drive, so a document (refused there)
        {"../config.ini", false, nullptr},
        {"", false, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(namesWebAddress(c.address), c.web) << c.address;
        const auto address = browserAddress(c.address);
        // A null pointer must not reach the std::string constructor, so a refused row is turned
        // into nullopt here.
        const auto expected = c.toBrowser ? std::optional<std::string>(c.toBrowser) : std::nullopt;
        EXPECT_EQ(address, expected) << c.address;
    }
}

// The path style is an argument, so the Windows rules are tested on Linux too, and no file has to
// exist. The kind is judged by the last ending: rules.txt.exe is refused although .txt occurs in
// it. Windows alone refuses drives, leading backslashes, wildcards and device names; con.txt is
// such a device while console.txt is an ordinary name.
TEST(OpenChecks, DocumentNamesOnBothSystems) {
    struct Case {
        const char* name;
        bool posix;
        bool windows;
    };
    const Case cases[] = {
        {"rules.txt", true, true},
        {"help/Правила.HTM", true, true},
        {"help\\rules.html", true, true}, // on Linux one odd file name, still a text kind
        {"manual.pdf", true, true},
        {"help.chm", true, true},
        {"img/a.png", true, true},
        {"img/a.JPEG", true, true},
        {"release/../rules.txt", true, true}, // where it really lies is checked on the file system
        {"", false, false},
        {"rules", false, false},
        {"run.exe", false, false},
        {"setup.bat", false, false},
        {"setup.cmd", false, false},
        {"link.lnk", false, false},
        {"site.url", false, false},
        {"script.js", false, false},
        {"script.vbs", false, false},
        {"script.ps1", false, false},
        {"app.hta", false, false},
        {"package.msi", false, false},
        {"config.ini", false, false},
        {"release.rql", false, false},
        {"rules.txt.exe", false, false},
        {"/etc/hosts.txt", false, false},
        {"rules\n.txt", false, false},
        {"\\\\server\\share\\rules.txt", true, false},
        {"//server/share/rules.txt", false, false},
        {"\\\\?\\C:\\rules.txt", true, false},
        {"\\\\.\\pipe\\rules.txt", true, false},
        {"\\rules.txt", true, false},
        {"C:\\prog\\rules.txt", true, false},
        {"C:rules.txt", true, false},
        {"rules.txt:run.exe", false, false},
        {"run.exe.", false, false},
        {"rules.txt.", false, false},
        {"rules.txt ", false, false},
        {"folder./rules.txt", true, false},
        {"con.txt", true, false},
        {"help/NUL.htm", true, false},
        {"com1.txt", true, false},
        {"LPT9.txt", true, false},
        {"console.txt", true, true},
        {"rules?.txt", true, false},
        {"rules*.txt", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isDocumentName(c.name, PathStyle::Posix), c.posix) << "posix: " << c.name;
        EXPECT_EQ(isDocumentName(c.name, PathStyle::Windows), c.windows) << "windows: " << c.name;
    }
}

// Looser than isDocumentName: the empty name and names without an ending, such as films, pass.
// Climbing out is what counts: films/../../x goes one level down and two up, so it ends above the
// folder. The two dots in a..b are part of a name and no step upwards.
TEST(OpenChecks, DataNamesStayInTheirFolder) {
    struct Case {
        const char* name;
        bool posix;
        bool windows;
    };
    const Case cases[] = {
        {"", true, true},
        {"films", true, true},
        {"Кино/HD", true, true},
        {"genres.txt", true, true},
        {"a..b/c.", true, false}, // a final dot goes on Windows
        {"..", false, false},
        {"../secret", false, false},
        {"films/../../x", false, false},
        {"/etc", false, false},
        {"..\\secret", true, false}, // on Linux one odd name inside the folder
        {"\\\\server\\share", true, false},
        {"C:\\Windows", true, false},
        {"C:x", true, false},
        {"nul", true, false},
        {"films\n", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(staysInFolder(c.name, PathStyle::Posix), c.posix) << "posix: " << c.name;
        EXPECT_EQ(staysInFolder(c.name, PathStyle::Windows), c.windows) << "windows: " << c.name;
    }
}

TEST(OpenChecks, DocumentsOnlyWhereTheyReallyLieInsideTheProgramFolder) {
    // The program folder is made inside this temporary one, so secret.txt lies next to it, outside
    // the program but still cleaned up.
    TempFolder outside;
    const fs::path folder = outside.file("program");
    fs::create_directories(folder / "help");
    fs::create_directories(folder / "rules.htm.d");
    for (const fs::path& file :
         {folder / "rules.txt", folder / "help/rules.htm", folder / "run.sh", outside.file("secret.txt")})
        std::ofstream(file) << "x";
    fs::create_symlink(outside.file("secret.txt"), folder / "leak.txt");
    // The link has a document's name and its target is inside the folder, so only looking at the
    // target's own kind can refuse it.
    fs::create_symlink(folder / "run.sh", folder / "start.txt");
    fs::create_symlink(folder / "help/rules.htm", folder / "shortcut.htm");
    // Through this link up/secret.txt leaves the folder without a single .. in its name.
    fs::create_symlink(outside.path(), folder / "up");

    struct Case {
        const char* name;
        const char* real; // relative to the program folder; nullptr: refused
    };
    const Case cases[] = {
        {"rules.txt", "rules.txt"},
        {"help/rules.htm", "help/rules.htm"},
        {"help/../rules.txt", "rules.txt"},
        {"shortcut.htm", "help/rules.htm"}, // a link that stays inside
        {"../secret.txt", nullptr},
        {"up/secret.txt", nullptr},
        {"leak.txt", nullptr},  // a link that leads out
        {"start.txt", nullptr}, // a link to a program
        {"missing.txt", nullptr},
        {"rules.htm.d", nullptr}, // a folder
        {"run.sh", nullptr},
    };
    for (const Case& c : cases) {
        const auto real = documentInFolder(folder, c.name);
        // The answer is compared with a canonical path, links resolved, so the test also holds
        // where the temporary folder itself is reached through a link. For shortcut.htm this gives
        // the path of help/rules.htm.
        const auto expected = c.real ? std::optional<fs::path>(fs::canonical(folder / c.real)) : std::nullopt;
        EXPECT_EQ(real, expected) << c.name;
    }
    // The file exists, is a document and lies inside the folder, so being absolute is the one
    // reason left to refuse it.
    const std::string absolute = (folder / "rules.txt").string();
    EXPECT_EQ(documentInFolder(folder, absolute), std::nullopt) << "names are relative to the folder";
    // A program folder that does not exist gives nullopt like any other refusal.
    EXPECT_EQ(documentInFolder(outside.file("nowhere"), "rules.txt"), std::nullopt);
}

} // namespace
