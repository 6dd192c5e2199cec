/*
 * Builds a small popup by hand and compares its JSON dump with a literal, character for character
 * once layout spaces are stripped from the literal. Key order, number format and which keys appear
 * are therefore all part of the check. The tree form of the dump is then probed from the window
 * down, for the class and the child's id only.
 */
#include "UiFixture.h"

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ViewDump.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using test::UiFixture;

class ViewDumpTests : public UiFixture { };

TEST_F(ViewDumpTests, ASmallTreeDumpsItsScreenFramesAndContents)
{
    writeImage("coin.png", { 16, 16 }, Color::rgba(1, 0.8, 0));
    auto window = std::make_shared<Window>(Rect { 0, 0, 1024, 768 });
    auto popup = std::make_shared<View>(Rect { 100, 50, 300, 200 });
    popup->setAccessibilityIdentifier("popup");
    popup->setTag(7);
    popup->setBounds({ 0, 10, 300, 200 }); // scrolled: children show 10 points higher
    auto title = std::make_shared<Label>(Rect { 10, 20, 280, 30 });
    title->setText("升级");
    title->setAlpha(0.5);
    auto ok = std::make_shared<Button>(Rect { 100, 150, 100, 40 });
    ok->setTitle("OK");
    ok->setTitle("Wait", ControlStateDisabled);
    ok->setEnabled(false);
    auto icon = std::make_shared<ImageView>(Image::named("coin.png"));
    // The centre puts the 16 by 16 picture at (12, 92) in the popup; with the scroll it is dumped
    // at 100 + 12 = 112 and 50 + 92 - 10 = 132.
    icon->setCenter({ 20, 100 });
    icon->setHidden(true);
    window->addSubview(popup);
    popup->addSubview(title);
    popup->addSubview(ok);
    popup->addSubview(icon);

    const char* expected = R"({
  "class": "View",
  "id": "popup",
  "tag": 7,
  "frame": [100, 50, 300, 200],
  "hidden": false,
  "alpha": 1,
  "subviews": [
    {"class": "Label", "tag": 0, "frame": [110, 60, 280, 30], "hidden": false, "alpha": 0.5, "text": "升级", "subviews": []},
    {"class": "Button", "tag": 0, "frame": [200, 190, 100, 40], "hidden": false, "alpha": 1,
     "titles": {"normal": "OK", "disabled": "Wait"}, "enabled": false, "subviews": []},
    {"class": "ImageView", "tag": 0, "frame": [112, 132, 16, 16], "hidden": true, "alpha": 1, "image": "coin.png", "subviews": []}
  ]
})";
    auto dump = ViewDump::json(*popup, -1);
    // Drops spaces and newlines outside quotes only, so text values keep theirs. Each quote flips
    // the state, so the literal must hold no escaped quotes.
    auto strip = [](std::string s) {
        std::string out;
        bool inString = false;
        for (char c : s) {
            if (c == '"')
                inString = !inString;
            if (inString || (c != ' ' && c != '\n'))
                out.push_back(c);
        }
        return out;
    };
    EXPECT_EQ(dump, strip(expected));
    Value tree = ViewDump::tree(*window);
    EXPECT_EQ(tree["class"].asString(), "Window");
    EXPECT_EQ(tree["subviews"].at(0)["id"].asString(), "popup");
}

} // namespace
} // namespace tessaly
