// The help page of the whole client against a content server that serves hostile pages: markup
// that hides its nesting, floats behind a media query, pictures too many and too large, and
// addresses of other hosts. Each is refused or bounded through the help view's own error path;
// the game stays up and the view still closes.
#include "quests/HelpView.h"
#include "server/NetController/NetController.h"
#include "shell/ViewManager.h"
#include "support/GameSession.h"
#include "ui/GraphicsContext.h"
#include "ui/HtmlPage.h"
#include "ui/Image.h"
#include "ui/WebView.h"
#include "window/WindowHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly::test {
namespace {

std::string repeat(const std::string& piece, std::size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// A picture of one colour as the server sends it: PNG compresses one colour to almost nothing.
std::string pngOf(double side)
{
    auto image = Image::draw({ side, side }, 1, [&](GraphicsContext& ctx) {
        ctx.setFillColor(Color::rgba(0, 0.8, 0));
        ctx.fillRect({ 0, 0, side, side });
    });
    auto png = image->pngData();
    return png ? std::string(png->begin(), png->end()) : std::string();
}

std::string pictures(const std::string& name, int count)
{
    std::string out = "<p>花园</p>";
    for (int i = 0; i < count; ++i)
        out += "<img src='" + name + "?" + std::to_string(i) + "' width=10 height=10>";
    return out;
}

class HelpPageHostile : public GameSessionFixture {
protected:
    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        options.edition = "zh_cn";
        return options;
    }
    void play(const std::string& lines)
    {
        ScriptOutcome outcome = session().runScript(lines);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << server().serverOutput();
    }
    Value help() { return session().context().state("questpopups")["questpopups"]["help"]; }
    // Opens the help page and waits until the page and its pictures have settled.
    void openHelp()
    {
        play("force-quest-popup help\nwait view id:helpView.back within 20\n");
        settle();
    }
    void settle()
    {
        play("wait state questpopups.help.page.loading false within 20\n");
        for (int i = 0; i < 300; ++i) {
            const Value pictures = help()["page"]["pictures"];
            if (!help()["page"]["loading"].asBool()
                && pictures["shown"].asInt() + pictures["failed"].asInt() == pictures["asked"].asInt())
                return;
            play("advance 0.1\n");
        }
        FAIL() << "the help page never settled";
    }
    void closeHelp()
    {
        play("tap id:helpView.back\nadvance 0.5\n");
        ASSERT_EQ(ViewManager::sharedInstance()->isPopupVisible(HelpView::kClassName), nullptr);
    }
};

TEST_F(HelpPageHostile, HostilePagesAreRefusedOrBoundedAndTheViewStaysUp)
{
    ASSERT_TRUE(server().writeContentFile("static/helpview/huge.png", pngOf(WebView::kMaxPictureSide)));
    ASSERT_TRUE(server().writeContentFile("static/helpview/large.png", pngOf(1024)));
    ASSERT_TRUE(session().runToReady());
    play("advance 2\n");

    const std::string deepAsAllowed = repeat("<div>", HtmlPage::kMaxDepth - 2) + "花园";
    std::string misnested;
    for (int i = 0; i < 2000; ++i)
        misnested += "<b id=" + std::to_string(i) + ">";
    misnested += repeat("<p>x", 2000);
    struct Case {
        const char* label;
        std::string page;
        const char* error; // part of the reason given; empty: the page is shown
        int shown = 0, failed = 0; // its pictures
    };
    const Case cases[] = {
        { "self-closed divs", repeat("<div/>", 10000), "elements" },
        { "stray end tags", repeat("<div></x>", 7000), "deeper than" },
        { "end tags inside attributes", repeat("<div title='</a>'>", 3500), "deeper than" },
        { "misnested formatting", misnested, "deeper than" },
        { "a megabyte", repeat("<div/>", (std::size_t { 1 } << 20) / 6 + 1), "larger than" },
        { "nested as deep as allowed", deepAsAllowed, "" },
        { "floats behind a media query",
            "<style>@media (min-width:100px) { div { float: left } }</style>" + repeat("<div>花", 24),
            "boxes sized to their content" },
        { "tables around much text", repeat("<table><tr><td>", 6) + repeat("<span>花 园</span>", 1500),
            "too long to lay out" },
        { "a selector that searches", "<style>x div div div div { color: red }</style>" + repeat("<div>", 100),
            "too long to match" },
        // One small file named 64 times: past the count none is asked for, and each asked for is
        // refused by its size or by what the page's pictures have taken before it.
        { "pictures too large", pictures("huge.png", 64), "", 0, 64 },
        { "pictures too many in all", pictures("large.png", 64), "", int(WebView::kMaxPagePixels >> 20),
            64 - int(WebView::kMaxPagePixels >> 20) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(server().writeContentFile("static/helpview/HelpIndex.html", c.page));
        openHelp();
        const Value page = help()["page"];
        if (*c.error) {
            EXPECT_NE(page["error"].asString().find(c.error), std::string::npos) << page["error"].asString();
            EXPECT_FALSE(help()["error"].isNull()) << "the view shows no word of it";
        } else {
            EXPECT_EQ(page["error"].asString(), "");
            EXPECT_EQ(page["pictures"]["shown"].asInt(), c.shown);
            EXPECT_EQ(page["pictures"]["failed"].asInt(), c.failed);
        }
        closeHelp();
    }
}

// A list's markers stay a few characters long, whatever counter the page starts its list at: a
// lower-roman list started at two billion wrote two million "m"s per marker and took seconds
// an item to draw. Each page is drawn, and what it handed the font engine is bounded.
TEST_F(HelpPageHostile, ListMarkersStayShortWhateverTheirStart)
{
    ASSERT_TRUE(session().runToReady());
    play("advance 2\n");
    auto list = [](const std::string& style, const std::string& start, int items) {
        return "<ol start='" + start + "' style='list-style-type:" + style + "'>" + repeat("<li>x", items) + "</ol>";
    };
    struct Case {
        std::string label;
        std::string page;
        std::size_t items; // drawn at most
    };
    std::vector<Case> cases = {
        { "the hang: 2,500 roman items from two billion", list("lower-roman", "2000000000", 2500), 2500 },
        { "ten roman items from two billion", list("lower-roman", "2000000000", 10), 10 },
    };
    const char* styles[] = { "decimal", "decimal-leading-zero", "lower-roman", "upper-roman", "lower-alpha",
        "upper-latin", "lower-greek", "armenian", "georgian", "cjk-ideographic", "hebrew" };
    const char* starts[] = { "2147483647", "-2147483648", "99999999999999999999", " +1999999999x", "-0", "3999" };
    for (const char* style : styles)
        for (const char* start : starts)
            cases.push_back({ std::string(style) + " from " + start, list(style, start, 10), 10 });
    // An item's own value, where the engine reads one, is held to the same bound.
    cases.push_back({ "items valued past the bound",
        "<ol style='list-style-type:upper-roman'>" + repeat("<li value='2000000000'>x", 10) + "</ol>", 10 });
    // "mmmdccclxxxviii." (3888) is the longest marker a counter within the bound makes.
    constexpr std::size_t kLongestMarker = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(server().writeContentFile("static/helpview/HelpIndex.html", c.page));
        openHelp();
        session().host().composeFrame(); // the window as the player sees it, page and markers drawn
        const Value page = help()["page"];
        EXPECT_EQ(page["error"].asString(), "");
        const std::size_t drawn = std::size_t(page["text"]["drawn"].asInt());
        EXPECT_GT(drawn, 0u) << "the page was drawn";
        EXPECT_LE(std::size_t(page["text"]["longest"].asInt()), kLongestMarker);
        EXPECT_LE(drawn, c.items * (kLongestMarker + 1));
        closeHelp();
    }
}

// Pictures and tapped links of another host than the content server's are left out; those of the
// content server are kept.
TEST_F(HelpPageHostile, ThePageKeepsToTheContentServersHost)
{
    ASSERT_TRUE(server().writeContentFile("static/helpview/green.png", pngOf(20)));
    ASSERT_TRUE(session().runToReady());
    play("advance 2\n");
    const std::string base = NetController::instance()->getCDNBaseURL();
    // The same server under another name is another host.
    std::string elsewhere = base;
    elsewhere.replace(elsewhere.find("127.0.0.1"), 9, "localhost");
    ASSERT_TRUE(server().writeContentFile("static/helpview/HelpIndex.html",
        "<style>a { display: block; font-size: 40px }</style><img src='green.png'><img src='" + elsewhere
            + "/static/helpview/green.png'><a href='" + elsewhere
            + "/static/helpview/HelpScenes.html'>别处</a><a href='HelpScenes.html'>寻宝场景</a>"));
    openHelp();
    Value page = help()["page"];
    EXPECT_EQ(page["pictures"]["shown"].asInt(), 1);
    EXPECT_EQ(page["pictures"]["failed"].asInt(), 1);
    ASSERT_EQ(page["links"].size(), 2u);
    const std::string index = page["url"].asString();
    auto tap = [&](const Value& link) {
        const auto& f = link["frame"].items();
        play("tap " + std::to_string(int(f[0].asDouble() + f[2].asDouble() / 2)) + ","
            + std::to_string(int(f[1].asDouble() + f[3].asDouble() / 2)) + "\nadvance 0.5\n");
    };
    tap(page["links"].items()[0]);
    EXPECT_EQ(help()["page"]["url"].asString(), index);
    tap(page["links"].items()[1]);
    settle();
    EXPECT_EQ(help()["page"]["url"].asString(), base + "/static/helpview/HelpScenes.html");
}

} // namespace
} // namespace tessaly::test
