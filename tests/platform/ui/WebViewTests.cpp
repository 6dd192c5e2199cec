// The web view against a loopback server: pages drawn with their text and pictures, links
// followed by a finger, scrolling by a drag, and pages that are broken or too big.
#include "UiFixture.h"

#include "support/LoopbackServer.h"
#include "ui/GraphicsContext.h"
#include "ui/HtmlPage.h"
#include "ui/Image.h"
#include "ui/SyntheticTouches.h"
#include "ui/WebView.h"
#include "ui/Window.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>

namespace tessaly {
namespace {

using test::LoopbackServer;
using test::UiFixture;

// A picture of one colour, as a server sends it.
std::string pngOf(Size size, Color fill)
{
    auto image = Image::draw(size, 1, [&](GraphicsContext& ctx) {
        ctx.setFillColor(fill);
        ctx.fillRect({ 0, 0, size.width, size.height });
    });
    auto png = image->pngData();
    return png ? std::string(png->begin(), png->end()) : std::string();
}

// What the view draws, as a picture of its bounds at one pixel a point.
class Drawn {
public:
    explicit Drawn(WebView& web)
    {
        GraphicsContext ctx(web.bounds().size, 1);
        web.draw(ctx, web.bounds());
        m_surface = ctx.takeSurface();
        cairo_surface_flush(m_surface);
    }
    ~Drawn() { cairo_surface_destroy(m_surface); }
    Drawn(const Drawn&) = delete;
    Drawn& operator=(const Drawn&) = delete;

    // How many pixels of the rectangle satisfy `test` (straight RGB, 0..255).
    int count(const Rect& r, const std::function<bool(int, int, int)>& test) const
    {
        const int width = cairo_image_surface_get_width(m_surface);
        const int height = cairo_image_surface_get_height(m_surface);
        const int stride = cairo_image_surface_get_stride(m_surface);
        const unsigned char* data = cairo_image_surface_get_data(m_surface);
        int found = 0;
        for (int y = std::max(0, int(r.y())); y < std::min(height, int(r.maxY())); ++y)
            for (int x = std::max(0, int(r.x())); x < std::min(width, int(r.maxX())); ++x) {
                std::uint32_t p = 0;
                std::memcpy(&p, data + std::size_t(y) * stride + std::size_t(x) * 4, 4);
                const int a = int(p >> 24);
                auto un = [a](std::uint32_t v) { return a == 0 ? 0 : int((v * 255 + a / 2) / a); };
                found += test(un((p >> 16) & 0xff), un((p >> 8) & 0xff), un(p & 0xff)) ? 1 : 0;
            }
        return found;
    }
    // Dark pixels: text drawn in black.
    int ink(const Rect& r) const
    {
        return count(r, [](int red, int green, int blue) { return red < 100 && green < 100 && blue < 100; });
    }
    int green(const Rect& r) const
    {
        return count(r, [](int red, int green, int blue) { return red < 30 && green > 170 && blue < 30; });
    }

private:
    cairo_surface_t* m_surface = nullptr;
};

class WebViewTests : public UiFixture {
protected:
    LoopbackServer server;
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect { 0, 0, 1024, 768 });
    SyntheticTouches touch { *window };
    std::shared_ptr<WebView> web = std::make_shared<WebView>(Rect { 0, 0, 800, 600 });

    void SetUp() override
    {
        window->makeKeyAndVisible();
        window->addSubview(web);
    }

    void serve(const std::string& path, std::string html)
    {
        server.setReply(path, LoopbackServer::Reply::text("").withBody(std::move(html), "text/html; charset=utf-8"));
    }

    // Loads an address and waits until the page and every picture it asked for have settled.
    void open(const std::string& path)
    {
        web->loadRequest(server.url(path));
        settle();
    }

    void settle()
    {
        ASSERT_TRUE(tickUntil(
            [&] {
                const HtmlPage* page = web->page();
                return !web->isLoading()
                    && (!page || page->picturesShown() + page->picturesFailed() == page->picturesAsked());
            },
            20));
    }
};

constexpr const char* kStyle = "<style>body { margin: 0; } h1 { margin: 0; font-size: 40px; color: black; }"
                               " img { display: block; } a { display: block; font-size: 30px; }</style>";

TEST_F(WebViewTests, APageShowsItsChineseTextAndItsPicture)
{
    serve("/help/index.html",
        std::string("<html><head><meta charset='utf-8'><title>帮助</title>") + kStyle
            + "</head><body><h1>游戏帮助</h1><img src='../pics/green.png' width='200' height='100'>"
              "<p>在场景里找出清单上的物品。</p></body></html>");
    server.setReply("/pics/green.png", LoopbackServer::Reply::text(pngOf({ 20, 10 }, Color::rgba(0, 0.8, 0))));
    open("/help/index.html");
    ASSERT_NE(web->page(), nullptr) << web->lastError();
    EXPECT_EQ(web->page()->title(), "帮助");
    EXPECT_EQ(web->page()->picturesShown(), 1u);
    Drawn drawn(*web);
    // The heading's line is the first 40-odd points; the picture, scaled to its box, below it.
    EXPECT_GT(drawn.ink({ 0, 0, 200, 60 }), 200) << "the heading has no ink";
    EXPECT_EQ(drawn.ink({ 300, 0, 500, 40 }), 0) << "four characters reach no further";
    EXPECT_GT(drawn.green({ 0, 40, 200, 560 }), 200 * 100 * 95 / 100);
    EXPECT_EQ(drawn.green({ 200, 0, 600, 600 }), 0);
}

// A picture that is missing, broken, too big or too wide leaves an empty box; the page is shown all the same.
TEST_F(WebViewTests, APictureThatCannotBeHadLeavesItsBoxEmpty)
{
    const std::string page = std::string("<html><head>") + kStyle
        + "</head><body><h1>花园</h1><img src='missing.png' width='100' height='50'>"
          "<img src='broken.png' width='100' height='50'><img src='huge.png' width='100' height='50'>"
          "<img src='wide.png' width='100' height='50'><img src='/green.png'></body></html>";
    serve("/page.html", page);
    server.setReply("/broken.png", LoopbackServer::Reply::text("not a picture at all"));
    server.setReply("/huge.png", LoopbackServer::Reply::text(std::string(WebView::kMaxPictureBytes + 1, 'x')));
    server.setReply("/wide.png",
        LoopbackServer::Reply::text(pngOf({ double(WebView::kMaxPictureSide) + 1, 1 }, Color::rgba(0, 0.8, 0))));
    server.setReply("/green.png", LoopbackServer::Reply::text(pngOf({ 30, 30 }, Color::rgba(0, 0.8, 0))));
    open("/page.html");
    ASSERT_NE(web->page(), nullptr) << web->lastError();
    EXPECT_EQ(web->page()->picturesAsked(), 5u);
    EXPECT_EQ(web->page()->picturesFailed(), 4u);
    EXPECT_EQ(web->page()->picturesShown(), 1u);
    Drawn drawn(*web);
    EXPECT_GT(drawn.ink({ 0, 0, 200, 50 }), 100);
    // The four empty boxes (200 points) come first, the good picture after them.
    EXPECT_EQ(drawn.green({ 0, 40, 800, 190 }), 0);
    EXPECT_GT(drawn.green({ 0, 40, 800, 600 }), 30 * 30 * 9 / 10);
}

TEST_F(WebViewTests, ATapOnALinkOpensItsPageAndBackReturns)
{
    serve("/a/index.html",
        std::string("<html><head>") + kStyle
            + "</head><body><h1>目录</h1><a href='topic.html#top'>寻宝场景</a><p>说明</p></body></html>");
    serve("/a/topic.html",
        std::string("<html><head><title>寻宝</title>") + kStyle + "</head><body><h1>寻宝</h1></body></html>");
    open("/a/index.html");
    ASSERT_NE(web->page(), nullptr) << web->lastError();
    auto links = web->page()->links();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].url, server.url("/a/topic.html#top"));
    EXPECT_FALSE(web->canGoBack());

    // A tap beside the link opens nothing.
    touch.tap({ 400, links[0].frame.maxY() + 100 });
    settle();
    EXPECT_EQ(web->currentURL(), server.url("/a/index.html"));

    touch.tap(web->convertPointTo(links[0].frame.center(), nullptr));
    settle();
    EXPECT_EQ(web->currentURL(), server.url("/a/topic.html#top"));
    ASSERT_NE(web->page(), nullptr) << web->lastError();
    EXPECT_EQ(web->page()->title(), "寻宝");
    EXPECT_TRUE(web->canGoBack());

    web->goBack();
    settle();
    EXPECT_EQ(web->currentURL(), server.url("/a/index.html"));
    EXPECT_FALSE(web->canGoBack());
    EXPECT_EQ(web->page()->links().size(), 1u);
}

// Kept to its host, the view follows a redirect of a page or a picture only within that host's
// scheme, host and port: the other host (another port of this machine) hears nothing, and a page
// redirected there fails instead of being shown under the address that was asked for.
TEST_F(WebViewTests, RedirectsAreFollowedOnlyWithinTheHost)
{
    LoopbackServer elsewhere;
    web->keepToHost(server.url("/"));
    const std::string green = pngOf({ 30, 30 }, Color::rgba(0, 0.8, 0));
    server.setReply("/green.png", LoopbackServer::Reply::text(green));
    elsewhere.setReply("/green.png", LoopbackServer::Reply::text(green));
    server.setReply("/moved.png", LoopbackServer::Reply::redirect(301, elsewhere.url("/green.png")));
    server.setReply("/found.png", LoopbackServer::Reply::redirect(302, elsewhere.url("/green.png")));
    server.setReply("/temporary.png", LoopbackServer::Reply::redirect(307, elsewhere.url("/green.png")));
    server.setReply("/here.png", LoopbackServer::Reply::redirect(302, "/green.png"));
    serve("/pictures.html", "<img src='moved.png'><img src='found.png'><img src='temporary.png'><img src='here.png'>");
    open("/pictures.html");
    ASSERT_NE(web->page(), nullptr) << web->lastError();
    EXPECT_EQ(web->page()->picturesAsked(), 4u);
    EXPECT_EQ(web->page()->picturesShown(), 1u) << "the one redirected within the host";
    EXPECT_EQ(web->page()->picturesFailed(), 3u);

    elsewhere.setReply("/index.html", LoopbackServer::Reply::text("").withBody("<h1>别处</h1>", "text/html"));
    server.setReply("/help/index.html", LoopbackServer::Reply::redirect(302, elsewhere.url("/index.html")));
    open("/help/index.html");
    EXPECT_EQ(web->page(), nullptr);
    EXPECT_NE(web->lastError().find("another host"), std::string::npos) << web->lastError();
    EXPECT_EQ(elsewhere.requestCount(), 0u);

    // Within the host, the page is shown under the address it ended at, and resolves from there.
    serve("/help/real/index.html", "<a href='topic.html'>寻宝</a>");
    server.setReply("/help/old.html", LoopbackServer::Reply::redirect(302, "/help/real/index.html"));
    open("/help/old.html");
    ASSERT_NE(web->page(), nullptr) << web->lastError();
    EXPECT_EQ(web->currentURL(), server.url("/help/real/index.html"));
    ASSERT_EQ(web->page()->links().size(), 1u);
    EXPECT_EQ(web->page()->links()[0].url, server.url("/help/real/topic.html"));
}

TEST_F(WebViewTests, ADragScrollsTheLongPageAndFollowsNoLink)
{
    std::string body = "<a href='elsewhere.html'>别处</a>";
    for (int i = 0; i < 60; ++i)
        body += "<p>第" + std::to_string(i) + "段：声望越高，能玩的场景就越多。</p>";
    serve("/long.html", std::string("<html><head>") + kStyle + "</head><body>" + body + "</body></html>");
    open("/long.html");
    ASSERT_NE(web->page(), nullptr) << web->lastError();
    ASSERT_GT(web->contentHeight(), 1500);
    EXPECT_EQ(web->scrollOffset(), 0);

    // From the link itself upwards: the page moves with the finger and the link is not followed.
    const Rect link = web->page()->links().at(0).frame;
    touch.drag(link.center(), { link.center().x, link.center().y - 300 });
    settle();
    EXPECT_NEAR(web->scrollOffset(), 300, 1);
    EXPECT_EQ(web->currentURL(), server.url("/long.html"));

    // Never past either end.
    touch.drag({ 400, 100 }, { 400, 700 });
    EXPECT_EQ(web->scrollOffset(), 0);
    for (int i = 0; i < 20; ++i)
        touch.drag({ 400, 590 }, { 400, 10 });
    EXPECT_EQ(web->scrollOffset(), web->contentHeight() - 600);
}

// Whatever a server sends, the view stays up: a page it can read is shown, one it refuses fails
// through the delegate with a reason, and nothing it drew before goes wrong.
TEST_F(WebViewTests, MalformedPagesNeverBringTheViewDown)
{
    struct Case {
        const char* label;
        std::string body;
        bool shown;
    };
    std::string deep, deepButLaidOut;
    for (int i = 0; i < 5000; ++i)
        deep += "<div><span>";
    // Two levels are the page's html and body.
    for (int i = 0; i < (HtmlPage::kMaxDepth - 2) / 2; ++i)
        deepButLaidOut += "<div><span>";
    deepButLaidOut += "花园";
    // Boxes sized to their content, each inside the last: layout doubles its work with each one.
    std::string fitted[2];
    for (int i = 0; i < 40; ++i) {
        const std::string box = i % 3 == 0 ? "<div style='float:left'>"
            : i % 3 == 1                   ? "<span style='display:inline-block'>"
                                           : "<table><tr><td>";
        fitted[i < HtmlPage::kMaxFittedNesting ? 0 : 1] += box + "花";
    }
    fitted[1] = fitted[0] + fitted[1];
    const Case cases[] = {
        { "unclosed tags", "<html><body><div><p>花园<b>粗<i>斜</div></table></td><ul><li>一<li>二", true },
        { "no markup at all", "\x01\x02<<<>>>&&&;;<!-- never closed <p", true },
        { "invalid UTF-8", "<p>\xff\xfe\xc3(花\xe5\x9b</p><title>\xc0\xaf</title>", true },
        { "a NUL byte", std::string("<p>前\0后</p>", 13), true },
        { "broken style", "<style>p { color: ; font-size: -5px; width: calc(; } @media (((</style><p>x</p>", true },
        { "absurd sizes",
            "<p style='font-size:100000px;margin:-99999px'>x</p><img width=99999 height=99999 src=big.png>"
            "<div style='width:-1px;height:99999999px;padding:-3px'>y</div>",
            true },
        { "table soup", "<table><tr><td>a<td colspan=0 rowspan=-1>b<tr><th colspan=99999>c</table><td>d", true },
        { "empty", "", true },
        { "nested as deep as allowed", deepButLaidOut, true },
        { "nested too deep", deep, false },
        { "fitted boxes as deep as allowed", fitted[0], true },
        { "fitted boxes nested too deep", fitted[1], false },
        { "too large", std::string(WebView::kMaxPageBytes + 1, 'x'), false },
    };
    struct Failures : WebViewDelegate {
        std::vector<std::string> errors;
        void webViewDidFailLoad(WebView&, const std::string& error) override { errors.push_back(error); }
    };
    auto failures = std::make_shared<Failures>();
    web->setDelegate(failures);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        failures->errors.clear();
        serve("/bad.html", c.body);
        open("/bad.html");
        EXPECT_EQ(web->page() != nullptr, c.shown) << web->lastError();
        EXPECT_EQ(failures->errors.size(), c.shown ? 0u : 1u);
        EXPECT_EQ(web->lastError().empty(), c.shown);
        Drawn drawn(*web);
        touch.tap({ 100, 100 });
        touch.drag({ 400, 500 }, { 400, 100 });
        settle();
    }
    // An address that answers with an error status, and one that does not answer.
    serve("/fine.html", "<p>好</p>");
    server.setReply("/gone.html", LoopbackServer::Reply::text("gone", 404));
    open("/gone.html");
    EXPECT_EQ(web->page(), nullptr);
    EXPECT_EQ(web->lastError(), "the server answered HTTP 404");
    web->loadRequest("ftp://127.0.0.1/x.html");
    settle();
    EXPECT_EQ(web->lastError(), "only http and https pages are shown");
    open("/fine.html");
    EXPECT_NE(web->page(), nullptr);
}

TEST_F(WebViewTests, LinksResolveAgainstThePageAsABrowserDoes)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        { "http://h:1/cdn/static/helpview/HelpIndex.html", "HelpScenes.html",
            "http://h:1/cdn/static/helpview/HelpScenes.html" },
        { "http://h:1/cdn/static/helpview/HelpIndex.html", "../pics/a.png", "http://h:1/cdn/static/pics/a.png" },
        { "http://h:1/cdn/static/helpview/HelpIndex.html", "/top.html", "http://h:1/top.html" },
        { "http://h:1/a/b.html", "c.html#part", "http://h:1/a/c.html#part" },
        { "http://h:1/a/b.html", "https://other.example/x", "https://other.example/x" },
        { "http://h:1/a/b/c.html", "./../../d/./e.png?x=1#f", "http://h:1/d/e.png?x=1#f" },
        { "http://h:1/a/b.html", "../../../..", "http://h:1/" },
    };
    for (const auto& [base, reference, expected] : cases)
        EXPECT_EQ(HtmlPage::resolve(base, reference), expected) << base << " + " << reference;
}

} // namespace
} // namespace tessaly
