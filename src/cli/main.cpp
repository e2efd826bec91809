#include "relquill/build_config.h"

#include <cstring>
#include <iostream>
#include <string_view>

namespace {

constexpr const char* kUsage =
    "usage: relquill-cli [--root DIR] [--cp1251] COMMAND ...\n"
    "\n"
    "commands:\n"
    "  sections                      section names of the catalogue, one a line\n"
    "  templates SECTION             template names of a section\n"
    "  post FILE.rql TEMPLATE        the post text of a release with a template\n"
    "  title FILE.rql                the topic title of a release\n"
    "  preview FILE.rql TEMPLATE     the preview page of a release with a template\n"
    "  bbcode [FILE|-]               the preview page of a post text as it stands\n"
    "\n"
    "  --root DIR    the program folder (default: the folder of this program)\n"
    "  --cp1251      write windows-1251 instead of UTF-8\n"
    "  --help        this text\n"
    "  --version     the version\n";

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--version") {
            std::cout << "relquill-cli " << relquill::build::kVersion << '\n';
            return 0;
        }
    }
    std::cerr << kUsage;
    return 2;
}
