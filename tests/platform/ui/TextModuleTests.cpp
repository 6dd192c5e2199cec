// The text module loaded at run time: the real one beside the program measures and parses; one
// that cannot be had is an error that names the file and the reason, never a crash.
#include "support/TempHome.h"
#include "ui/Font.h"
#include "ui/TextModule.h"
#include "ui/TextRenderer.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <gnu/libc-version.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace tessaly;

namespace {

// The file of the shared library that holds `symbol`.
std::filesystem::path libraryOf(const void* symbol)
{
    Dl_info info {};
    return ::dladdr(symbol, &info) != 0 && info.dli_fname ? info.dli_fname : "";
}

} // namespace

TEST(TextModuleTests, TheModuleBesideTheProgramMeasuresAndParses)
{
    const auto& engine = TextModule::engine();
    ASSERT_TRUE(engine) << engine.error();
    const Size size = TextRenderer::measure("Tea house 茶館", Font("Helvetica", 14), 0, 1, LineBreakMode::Clip);
    EXPECT_GT(size.width, 40);
    EXPECT_GT(size.height, 10);
    auto page = HtmlPage::parse("<p>a <a href='b.html'>link</a></p>", "http://127.0.0.1/help/a.html", nullptr);
    ASSERT_TRUE(page) << page.error();
    ASSERT_TRUE((*page)->layout({ 300, 200 }));
    ASSERT_EQ((*page)->links().size(), 1u);
    EXPECT_EQ((*page)->links()[0].url, "http://127.0.0.1/help/b.html");
}

TEST(TextModuleTests, AModuleThatCannotBeHadSaysWhich)
{
    test::TempHome folder;
    const auto garbage = folder.root() / "libtessaly_text.so";
    std::ofstream(garbage) << "not a shared library";
    struct Case {
        std::filesystem::path path;
        const char* says;
    } const cases[] = {
        { folder.root() / "missing" / "libtessaly_text.so", "missing/libtessaly_text.so" },
        { garbage, "libtessaly_text.so" },
        // A real shared object, but not the module: another build id. The C library is found by a
        // function no sanitizer puts a wrapper of its own in the program for (strlen, say, would
        // name the test program itself under AddressSanitizer).
        { libraryOf(reinterpret_cast<const void*>(&::gnu_get_libc_version)), "is not the one built with this program" },
    };
    for (const Case& c : cases) {
        const auto loaded = TextModule::load(c.path);
        ASSERT_FALSE(loaded) << c.path;
        EXPECT_NE(loaded.error().find(c.says), std::string::npos) << loaded.error();
        EXPECT_EQ(loaded.error().rfind("the text module ", 0), 0u) << loaded.error();
    }
}

// A module beside the program cut short, or of another build, is refused before it is mapped:
// the failure names it, where a cut one mapped would fault on the first page past its end.
TEST(TextModuleTests, ACutOrForeignModuleIsRefusedBeforeItIsLoaded)
{
    const auto real = std::filesystem::read_symlink("/proc/self/exe").parent_path() / TextModule::kFileName;
    std::ifstream in(real, std::ios::binary);
    const std::string bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    ASSERT_GT(bytes.size(), 40000u);
    ASSERT_TRUE(TextModule::check(real)) << TextModule::check(real).error();
    const std::string_view id = TextModule::buildId();
    ASSERT_EQ(id.size(), 40u) << "the module is linked with a sha1 build id";

    // The id as stored: its bytes, then one of them changed.
    std::string idBytes;
    for (std::size_t i = 0; i < id.size(); i += 2)
        idBytes += static_cast<char>(std::stoi(std::string(id.substr(i, 2)), nullptr, 16));
    const std::size_t at = bytes.find(idBytes);
    ASSERT_NE(at, std::string::npos);
    std::string foreign = bytes;
    foreign[at] = static_cast<char>(foreign[at] ^ 0x5a);

    struct Case {
        const char* name;
        std::string content;
        const char* says;
    } const cases[] = {
        { "cut to 40,000 bytes", bytes.substr(0, 40000), "is cut short: 40000 bytes" },
        { "cut to 4,096 bytes", bytes.substr(0, 4096), "is cut short: 4096 bytes" },
        { "cut to its first 32 bytes", bytes.substr(0, 32), "is not a shared library of this machine" },
        { "an empty file", "", "is not a shared library of this machine" },
        { "another build's", foreign, "is not the one built with this program" },
    };
    test::TempHome folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder.root() / TextModule::kFileName;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
        const auto loaded = TextModule::load(path);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error().rfind("the text module " + path.string(), 0), 0u) << loaded.error();
        EXPECT_NE(loaded.error().find(c.says), std::string::npos) << loaded.error();
    }
}
