/*
 * Checks that literals written in the layouts are replaced by the text of the language in use,
 * which LayoutTexts looks up in a property list under layouts/texts. One test writes small tables
 * into a temporary resource folder; the other two read the project's own zh_tw table and its
 * layout files, so editing either can make them fail. The language folder, the resource folders
 * and the loader's text filter are shared by the process. The fixture puts the first two back, and
 * the test that sets the filter restores it itself.
 */
#include "app/startup/LayoutTexts.h"

#include "foundation/FileUtils.h"
#include "foundation/PropertyList.h"
#include "server/modelInterface/ProgramSettings.h"
#include "support/EditionCharacters.h"
#include "support/TempHome.h"
#include "ui/Button.h"
#include "ui/LayoutLoader.h"
#include "ui/LayoutOwner.h"
#include "ui/ResourcePaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace tessaly {
namespace {

// Takes what the settings menu's layout connects.
struct ToolBarOwner : LayoutOwner {
    std::shared_ptr<View> view;
    std::shared_ptr<Button> settingsButton, musicButton, soundButton, helpButton;
    // The names have to match those in the ToolBar layout. The actions do nothing, because the
    // test only reads titles and presses no button.
    ToolBarOwner()
    {
        outlet("view", view);
        outlet("settingsButton", settingsButton);
        outlet("musicButton", musicButton);
        outlet("soundButton", soundButton);
        outlet("helpButton", helpButton);
        for (const char* name :
            { "settingButtonTouched:", "musicButtonTouched:", "soundButtonTouched:", "helpButtonTouched:" })
            action(name, [](Control&) {});
    }
};

class LayoutTextsTest : public ::testing::Test {
protected:
    // Both old values are saved before the body replaces the folders. The home is declared first,
    // so it is ready when its root is used here and is destroyed only after the destructor body
    // has put the old folders back.
    LayoutTextsTest()
        : m_saved(ProgramSettings::snapshot())
        , m_folders(ResourcePaths::folders())
    {
        ResourcePaths::setFolders({ m_home.root() });
        std::filesystem::create_directories(m_home.root() / "layouts" / "texts");
    }
    ~LayoutTextsTest() override
    {
        ResourcePaths::setFolders(m_folders);
        ProgramSettings::restore(m_saved);
    }

    void writeTable(const char* folder, const std::string& body)
    {
        // The stream is a temporary, closed at the end of the statement, so the table is complete
        // on disk before a lookup reads it.
        std::ofstream(m_home.root() / "layouts" / "texts" / (std::string(folder) + ".plist")) << body;
    }

    test::TempHome m_home;
    ProgramSettings::Snapshot m_saved;
    std::vector<std::filesystem::path> m_folders;
};

// The table of the language in use answers, read when first asked; a language without a table,
// an unreadable table or a folder name that is no plain name leaves every literal as it is.
TEST_F(LayoutTextsTest, TheLanguageInUsePicksItsTable)
{
    writeTable("zh_tw", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>设置</key><string>設定</string><key>number</key><integer>1</integer></dict></plist>)");
    writeTable("xx_broken", "<plist><dict><key>设置");
    // This creates a file named ...plist inside texts, the name that the folder ../ would lead to
    // once its slash is dropped. A lookup that finds nothing is therefore due to the name being
    // refused, not to a missing file.
    writeTable("..", R"(<plist version="1.0"><dict><key>设置</key><string>outside</string></dict></plist>)");
    LayoutTexts texts;
    struct Case {
        const char* folder;
        const char* literal;
        std::optional<std::string> shown;
    };
    // No value means that the literal stays as written. The entry number exists but holds an
    // integer, so it does not count as a text. The last row repeats the first to show that the
    // table still answers after other languages were in use.
    const Case cases[] = {
        { "zh_tw/", "设置", "設定" },
        { "zh_tw/", "帮助", std::nullopt },
        { "zh_tw/", "number", std::nullopt },
        { "zh_cn/", "设置", std::nullopt },
        { "xx_broken/", "设置", std::nullopt },
        { "../", "设置", std::nullopt },
        { "zh_tw/", "设置", "設定" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.literal);
        // One LayoutTexts serves all the cases, so it has to follow the setting at each lookup and
        // not keep the first language it saw.
        ProgramSettings::setLanguageFolder(c.folder);
        EXPECT_EQ(texts.lookup(c.literal), c.shown);
    }
}

// The project's own table: every entry turns a text some layout writes into another text, and
// the settings menu loads with its traditional titles.
TEST_F(LayoutTextsTest, TheTraditionalTableCoversTheLayoutsItNames)
{
    // Replaces the temporary folder set by the fixture, so that the loader finds the project's
    // layouts. The destructor still restores the original list.
    ResourcePaths::setFolders({ TESSALY_RESOURCES_DIR });
    auto table = PropertyList::fromFile(std::filesystem::path(TESSALY_RESOURCES_DIR) / "layouts/texts/zh_tw.plist");
    ASSERT_TRUE(table) << table.error();
    ASSERT_TRUE(table->isDictionary());
    std::string layouts;
    for (const auto& entry :
        std::filesystem::directory_iterator(std::filesystem::path(TESSALY_RESOURCES_DIR) / "layouts"))
        if (entry.path().extension() == ".xml")
            layouts += readTextFile(entry.path()).value();
    for (const auto& [literal, shown] : table->entries()) {
        EXPECT_TRUE(shown.isString()) << literal;
        EXPECT_NE(shown.asString(), literal);
        // The quotes make the literal match a whole attribute value; a key that is only part of a
        // longer text is reported as being in no layout.
        EXPECT_NE(layouts.find("\"" + literal + "\""), std::string::npos) << literal << " is in no layout";
    }

    ProgramSettings::setLanguageFolder("zh_tw/");
    auto texts = std::make_shared<LayoutTexts>();
    auto previous = LayoutLoader::setTextFilter([texts](std::string_view literal) { return texts->lookup(literal); });
    ToolBarOwner owner;
    auto views = LayoutLoader::load("ToolBar", owner);
    // The previous filter goes back before the assertion, which would otherwise leave the test on
    // a failed load with this filter still in place.
    LayoutLoader::setTextFilter(std::move(previous));
    ASSERT_TRUE(views) << views.error();
    std::vector<std::string> titles;
    for (const auto& button : { owner.settingsButton, owner.musicButton, owner.soundButton, owner.helpButton })
        titles.push_back(button->titleForState(ControlStateNormal));
    EXPECT_EQ(titles, (std::vector<std::string> { "設定", "音樂", "音效", "幫助" }));
    // The selected state has a title of its own, so this shows that the filter reaches more than
    // the normal titles.
    EXPECT_EQ(owner.musicButton->titleForState(ControlStateSelected), "音樂關");
}

// Every text a layout carries in characters of the simplified script only has its traditional
// form in the table, and that form holds none of them: the traditional edition shows no layout
// text in the other edition's characters.
TEST_F(LayoutTextsTest, EveryLayoutTextWrittenInSimplifiedOnlyCharactersHasItsTraditionalForm)
{
    auto table = PropertyList::fromFile(std::filesystem::path(TESSALY_RESOURCES_DIR) / "layouts/texts/zh_tw.plist");
    ASSERT_TRUE(table) << table.error();
    // The leading whitespace makes text or title the start of an attribute name: title and
    // title.selected match, subtitle does not. Group 1 is the value between the quotes.
    const std::regex shownText(R"re(\s(?:text|title(?:\.\w+)?)="([^"]*)")re");
    std::size_t checked = 0;
    for (const auto& entry :
        std::filesystem::directory_iterator(std::filesystem::path(TESSALY_RESOURCES_DIR) / "layouts")) {
        if (entry.path().extension() != ".xml")
            continue;
        const std::string layout = readTextFile(entry.path()).value();
        // The iterator refers into the string, so the layout is kept in a named variable for as
        // long as the loop runs.
        for (std::sregex_iterator it(layout.begin(), layout.end(), shownText), end; it != end; ++it) {
            const std::string literal = (*it)[1];
            if (test::EditionCharacters::simplifiedOnlyIn(literal).empty())
                continue;
            ++checked;
            const Value* shown = table->find(literal);
            if (!shown || !shown->isString()) {
                // Records the failure and goes on, so one run lists every text that lacks an
                // entry.
                ADD_FAILURE() << entry.path().filename() << ": \"" << literal << "\" has no traditional form";
                continue;
            }
            EXPECT_EQ(test::EditionCharacters::simplifiedOnlyIn(shown->asString()), "") << literal;
        }
    }
    // Without a lower bound the test would also pass if the pattern or the folder matched nothing;
    // at least 21 texts must have been compared.
    EXPECT_GT(checked, 20u);
}

} // namespace
} // namespace tessaly
