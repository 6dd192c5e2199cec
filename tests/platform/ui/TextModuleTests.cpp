// The text module loaded at run time: the real one beside the program measures and parses; one
// that cannot be had is an error that names the file and the reason, never a crash.
#include "support/TempHome.h"
#include "ui/Font.h"
#include "ui/TextModule.h"
#include "ui/TextRenderer.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tessaly;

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
        // A real library, but not ours: it has no engine.
        { "libz.so.1", "has no tessaly_text_engine" },
    };
    for (const Case& c : cases) {
        const auto loaded = TextModule::load(c.path);
        ASSERT_FALSE(loaded) << c.path;
        EXPECT_NE(loaded.error().find(c.says), std::string::npos) << loaded.error();
        EXPECT_EQ(loaded.error().rfind("the text module ", 0), 0u) << loaded.error();
    }
}
