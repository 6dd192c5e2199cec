// tessaly-content: writes the demo content folder (texts, reply fixtures, catalogue).
//   tessaly-content --out DIR
// The folder is replaced as a whole; one that holds anything not made by this tool is refused.

#include "DemoContent.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kUsage = "usage: tessaly-content --out DIR\n"
                               "Writes the demo content folder (texts, reply fixtures, catalogue, art, scenes).\n";

} // namespace

int main(int argc, char** argv)
{
    std::string out;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (out.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (tessaly::Status written = tessaly::content::DemoContent::generate(out); !written) {
        std::fprintf(stderr, "tessaly-content: %s\n", written.error().c_str());
        return 1;
    }
    return 0;
}
