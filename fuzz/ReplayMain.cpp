// The entry point of a fuzz target built outside the fuzz preset (the sanitizer tree): every file
// named, or found under a folder named, goes once through the target, in a stable order. Without
// libFuzzer's mutations this only replays the seeds, which is what a test run needs: an input that
// once crashed a reader crashes again under the sanitizers, and the test fails naming it.
//   <target> SEED_FILE_OR_FOLDER...

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputsUnder(const fs::path& path)
{
    std::vector<fs::path> inputs;
    if (fs::is_directory(path)) {
        for (const auto& entry : fs::recursive_directory_iterator(path))
            if (entry.is_regular_file())
                inputs.push_back(entry.path());
        std::sort(inputs.begin(), inputs.end());
    } else {
        inputs.push_back(path);
    }
    return inputs;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SEED_FILE_OR_FOLDER...\n", argv[0]);
        return 2;
    }
    std::size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        if (!fs::exists(argv[i])) {
            std::fprintf(stderr, "%s: no such seed file or folder: %s\n", argv[0], argv[i]);
            return 2;
        }
        for (const auto& input : inputsUnder(argv[i])) {
            std::ifstream file(input, std::ios::binary);
            if (!file) {
                std::fprintf(stderr, "%s: cannot read %s\n", argv[0], input.c_str());
                return 2;
            }
            // Exactly the input's bytes in a buffer of their own, so a read past the end is an
            // address error.
            const std::vector<std::uint8_t> data(
                (std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            // Named before it runs: a sanitizer report that ends the process follows this line.
            std::fprintf(stderr, "running %s\n", input.c_str());
            LLVMFuzzerTestOneInput(data.data(), data.size());
            ++count;
        }
    }
    std::printf("%zu inputs ran\n", count);
    return 0;
}
