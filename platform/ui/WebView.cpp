/*
 * Loads an HTML page by address or from a string, draws it scrolled and follows tapped links. A
 * load runs from begin through fetchPage, or straight from m_html, to showPage, which parses the
 * page; its pictures are then fetched one by one and each causes a new layout. m_generation ties
 * the asynchronous callbacks to their load, so late ones fall away. An optional home origin limits
 * pages, redirects, pictures and links, and failures end in fail or dropPage, which tell the
 * delegate.
 */
#include "ui/WebView.h"

#include "foundation/ConsoleLog.h"
#include "foundation/RunLoop.h"
#include "foundation/StringUtils.h"
#include "foundation/UrlSession.h"
#include "ui/GraphicsContext.h"
#include "ui/HtmlPage.h"
#include "ui/Image.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <utility>

namespace tessaly {

namespace {

// How far a finger moves before its touch scrolls the page instead of tapping it.
constexpr double kDragSlop = 8;

bool isWebAddress(const std::string& url)
{
    return hasPrefix(url, "http://") || hasPrefix(url, "https://");
}

// "scheme://host:port" of a web address, lower case; empty for any other.
std::string originOf(const std::string& url)
{
    if (!isWebAddress(url))
        return {};
    const std::size_t authority = url.find("://") + 3;
    const std::size_t end = url.find_first_of("/?#\\", authority);
    std::string origin = url.substr(0, end);
    std::transform(origin.begin(), origin.end(), origin.begin(), [](unsigned char c) { return std::tolower(c); });
    return origin;
}

// One bounded GET: the whole body and the address it came from once it has arrived, or why not.
// A redirect is followed only where `mayGo` allows; another fails the fetch before it is sent.
std::shared_ptr<UrlTask> fetch(const std::string& url, std::size_t limit, std::function<bool(const std::string&)> mayGo,
    std::function<void(int status, std::string body, std::string from)> done,
    std::function<void(std::string error)> failed)
{
    // Shared by the handlers, which outlive this call. The task is held weakly because the
    // handlers given to that task hold this state.
    struct State {
        int status = 0;
        std::string body;
        std::string from;
        std::string refused; // a redirect's target not followed
        std::weak_ptr<UrlTask> task;
        bool over = false;
    };
    auto state = std::make_shared<State>();
    state->from = url;
    UrlRequest request(url);
    request.timeoutSeconds = WebView::kTimeoutSeconds;
    UrlTaskHandlers handlers;
    handlers.onRedirect = [state, mayGo](const UrlResponse&, UrlRequest& next) {
        if (mayGo(next.url)) {
            state->from = next.url;
            return true;
        }
        // Remembered here and reported in onFinish, where it is tested first; otherwise the
        // redirect's own answer would reach done as if it were the content.
        state->refused = next.url;
        return false;
    };
    handlers.onResponse = [state](const UrlResponse& response) { state->status = response.status; };
    handlers.onData = [state, limit, failed](std::span<const std::uint8_t> data) {
        if (state->over)
            return;
        // Checked before appending, so body never passes the limit: with a limit of 100 and 60
        // bytes held, 40 more are taken and 41 end the fetch. The flag drops data that still
        // arrives, so this branch runs once.
        if (state->body.size() + data.size() > limit) {
            state->over = true;
            if (auto task = state->task.lock())
                task->cancel();
            // Not from inside the session's own call.
            RunLoop::main().performAfterDelay(
                0, [failed, limit] { failed("larger than " + std::to_string(limit) + " bytes"); });
            return;
        }
        state->body.append(data.begin(), data.end());
    };
    handlers.onFinish = [state, done, failed] {
        if (!state->refused.empty())
            return failed("redirected to " + state->refused + ", another host");
        done(state->status, std::move(state->body), std::move(state->from));
    };
    handlers.onFailure = [failed](const UrlError& error) {
        failed(error.message.empty() ? std::string("the address did not answer") : error.message);
    };
    auto task = UrlSession::shared().start(std::move(request), std::move(handlers));
    state->task = task;
    return task;
}

// The size a PNG or GIF announces in its header, before anything is decoded.
std::optional<std::pair<std::uint32_t, std::uint32_t>> announcedSize(const std::string& bytes)
{
    // Goes through unsigned char so that 0xFF reads as 255 and not as a negative number. PNG
    // stores width and height with the high byte first (00 00 01 2C is 300), GIF with the low byte
    // first (2C 01 is 300); the length tests keep the reads inside the string.
    auto byte = [&](std::size_t at) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])); };
    if (bytes.size() >= 24 && bytes.compare(1, 3, "PNG") == 0)
        return std::pair { (byte(16) << 24) | (byte(17) << 16) | (byte(18) << 8) | byte(19),
            (byte(20) << 24) | (byte(21) << 16) | (byte(22) << 8) | byte(23) };
    if (bytes.size() >= 10 && bytes.compare(0, 3, "GIF") == 0)
        return std::pair { byte(6) | (byte(7) << 8), byte(8) | (byte(9) << 8) };
    return std::nullopt;
}

} // namespace

WebView::WebView() = default;

WebView::WebView(const Rect& frame)
    : View(frame)
{
}

WebView::~WebView()
{
    cancelTasks();
}

void WebView::keepToHost(const std::string& url)
{
    // An address that is not http or https has no origin; m_home is then empty and isAtHome
    // accepts every address.
    m_home = originOf(url);
}

bool WebView::isAtHome(const std::string& url) const
{
    return m_home.empty() || originOf(url) == m_home;
}

bool WebView::stillAtHome(const std::weak_ptr<View>& weak, const std::string& url)
{
    auto self = std::static_pointer_cast<WebView>(weak.lock());
    if (self && self->isAtHome(url))
        return true;
    if (self)
        ConsoleLog::warning(
            "a redirect to " + url + " of the page " + self->m_url + " is not followed: it is on another host");
    return false;
}

void WebView::cancelTasks()
{
    for (const auto& task : m_tasks)
        if (task)
            task->cancel();
    m_tasks.clear();
}

// Common path of every load. The delegate is asked before the running load is touched; after that
// the old tasks are cancelled and a new generation number makes their late callbacks return
// without effect.
void WebView::begin(std::string url, bool remember)
{
    if (auto d = m_delegate.lock(); d && !d->webViewShouldStartLoad(*this, url))
        return;
    if (remember && !m_url.empty() && m_url != url)
        m_backList.push_back(m_url);
    cancelTasks();
    m_url = std::move(url);
    m_history.push_back(m_url);
    m_loading = true;
    m_error.clear();
    const std::uint64_t generation = ++m_generation;
    setNeedsDisplay();
    if (auto d = m_delegate.lock())
        d->webViewDidStartLoad(*this);
    if (generation != m_generation)
        return; // the delegate loaded something else
    // A filled m_html is shown instead of fetching. After a fetch it holds the fetched source too,
    // which is why loadRequest, goBack and the reload of a web address clear it before coming
    // here. The page is shown from the loop, so the caller returns before webViewDidFinishLoad.
    if (!m_html.empty() || m_url == "about:blank") {
        std::weak_ptr<View> weak = weak_from_this();
        RunLoop::main().performAfterDelay(0, [weak, generation] {
            if (auto self = std::static_pointer_cast<WebView>(weak.lock()))
                self->showPage(self->m_html, generation);
        });
        return;
    }
    fetchPage(m_url, generation);
}

void WebView::fetchPage(const std::string& url, std::uint64_t generation)
{
    std::weak_ptr<View> weak = weak_from_this();
    auto failed = [weak, generation](std::string error) {
        if (auto self = std::static_pointer_cast<WebView>(weak.lock()))
            self->fail(std::move(error), generation);
    };
    if (!isWebAddress(url)) {
        RunLoop::main().performAfterDelay(0, [failed] { failed("only http and https pages are shown"); });
        return;
    }
    m_tasks.push_back(fetch(
        url, kMaxPageBytes, [weak](const std::string& next) { return stillAtHome(weak, next); },
        [weak, generation, failed](int status, std::string body, std::string from) {
            auto self = std::static_pointer_cast<WebView>(weak.lock());
            if (!self)
                return;
            if (status != 200)
                return failed("the server answered HTTP " + std::to_string(status));
            // Judged, and shown, where the page came from, as its links and pictures are resolved.
            if (!self->isAtHome(from))
                return failed("it came from " + from + ", another host");
            // The final address must be in place before showPage, which parses against m_url. The
            // test keeps a late answer from renaming a newer page.
            if (generation == self->m_generation && self->m_loading)
                self->m_url = std::move(from);
            self->showPage(std::move(body), generation);
        },
        failed));
}

static_assert(WebView::kMaxPageBytes <= HtmlPage::kMaxBytes);

void WebView::showPage(std::string html, std::uint64_t generation)
{
    if (generation != m_generation || !m_loading)
        return;
    // A page given as a string has not passed the limit in fetch, so the size is tested here for
    // both.
    if (html.size() > kMaxPageBytes)
        return fail("larger than " + std::to_string(kMaxPageBytes) + " bytes", generation);
    std::weak_ptr<View> weak = weak_from_this();
    auto page = HtmlPage::parse(html, m_url, [weak, generation](const std::string& picture) {
        auto self = std::static_pointer_cast<WebView>(weak.lock());
        if (self && self->m_generation == generation)
            self->askForPicture(picture);
    });
    if (!page)
        return fail(page.error(), generation);
    m_page = std::move(*page);
    m_pictureBytes = 0;
    m_picturePixels = 0;
    m_html = std::move(html);
    m_loading = false;
    m_scroll = 0;
    // Zero never equals a usable width, so relayout cannot skip the new page.
    m_laidOutWidth = 0;
    relayout();
    setNeedsDisplay();
    if (!m_page)
        return; // refused by its layout, through the delegate
    if (auto d = m_delegate.lock())
        d->webViewDidFinishLoad(*this);
}

// Ends a load still under way; a late or repeated failure finds another generation or m_loading
// false and does nothing. The state is settled before the delegate is called, as the delegate may
// start a new load from there.
void WebView::fail(std::string error, std::uint64_t generation)
{
    if (generation != m_generation || !m_loading)
        return;
    m_loading = false;
    m_error = std::move(error);
    m_page.reset();
    setNeedsDisplay();
    ConsoleLog::warning("the page " + m_url + " cannot be shown: " + m_error);
    if (auto d = m_delegate.lock())
        d->webViewDidFailLoad(*this, m_error);
}

// For a page already parsed that its layout refuses. Unlike fail it raises the generation itself,
// so that pictures still on the way are ignored. It runs inside relayout, so whoever calls
// relayout must test m_page before using it again.
void WebView::dropPage(std::string error)
{
    // Whatever it still waits for is of no use now.
    ++m_generation;
    cancelTasks();
    m_loading = false;
    m_page.reset();
    m_error = std::move(error);
    setNeedsDisplay();
    ConsoleLog::warning("the page " + m_url + " cannot be shown: " + m_error);
    if (auto d = m_delegate.lock())
        d->webViewDidFailLoad(*this, m_error);
}

void WebView::askForPicture(const std::string& url)
{
    std::weak_ptr<View> weak = weak_from_this();
    const std::uint64_t generation = m_generation;
    if (!isAtHome(url)) {
        ConsoleLog::warning("the picture " + url + " of the page " + m_url + " is left out: it is on another host");
        // Told from the loop, since this may be running inside HtmlPage::parse, when m_page is not
        // yet the page that asked.
        RunLoop::main().performAfterDelay(0, [weak, generation, url] {
            auto self = std::static_pointer_cast<WebView>(weak.lock());
            if (self && self->m_generation == generation && self->m_page)
                self->m_page->setPicture(url, nullptr);
        });
        return;
    }
    // Ends the wait for one picture, as long as its page is still current. A null image stands for
    // a picture left out; the laid-out width is reset because a picture can change the layout at
    // the same width.
    auto settle = [weak, generation, url](std::shared_ptr<Image> image, const std::string& problem) {
        auto self = std::static_pointer_cast<WebView>(weak.lock());
        if (!self || self->m_generation != generation || !self->m_page)
            return;
        if (!image)
            ConsoleLog::warning("the picture " + url + " of the page " + self->m_url + " is left out: " + problem);
        self->m_page->setPicture(url, std::move(image));
        self->m_laidOutWidth = 0;
        self->relayout();
        self->setNeedsDisplay();
    };
    m_tasks.push_back(fetch(
        url, kMaxPictureBytes, [weak](const std::string& next) { return stillAtHome(weak, next); },
        [weak, generation, settle](int status, std::string body, std::string) {
            auto self = std::static_pointer_cast<WebView>(weak.lock());
            if (!self || self->m_generation != generation)
                return;
            if (status != 200)
                return settle(nullptr, "the server answered HTTP " + std::to_string(status));
            // The budgets are per page and shared by its pictures: one that would pass the total
            // is left out, and a smaller one after it can still fit.
            if (self->m_pictureBytes + body.size() > kMaxPagePictureBytes)
                return settle(nullptr,
                    "the page's pictures would take more than " + std::to_string(kMaxPagePictureBytes) + " bytes");
            self->m_pictureBytes += body.size();
            // The size is read from the header so that an oversized picture is refused before
            // decoding takes memory for it.
            const auto size = announcedSize(body);
            if (!size)
                return settle(nullptr, "only PNG and GIF pictures are shown");
            // Multiplied in 64 bits: 65536 by 65536 would be 0 in 32.
            const std::uint64_t pixels = std::uint64_t { size->first } * size->second;
            if (size->first > kMaxPictureSide || size->second > kMaxPictureSide || pixels > kMaxPicturePixels)
                return settle(nullptr,
                    std::to_string(size->first) + " by " + std::to_string(size->second) + " pixels is too large");
            if (self->m_picturePixels + pixels > kMaxPagePixels)
                return settle(
                    nullptr, "the page's pictures would take more than " + std::to_string(kMaxPagePixels) + " pixels");
            // Counted before decoding: a picture that turns out broken has still cost its bytes.
            self->m_picturePixels += pixels;
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(body.data());
            auto image = Image::fromData(std::span<const std::uint8_t>(bytes, body.size()));
            if (!image)
                return settle(nullptr, image.error());
            settle(*image, {});
        },
        [settle](std::string error) { settle(nullptr, error); }));
}

void WebView::loadRequest(std::string url)
{
    m_html.clear();
    begin(std::move(url), true);
}

void WebView::loadHTMLString(std::string html, std::string baseURL)
{
    m_html = std::move(html);
    if (m_html.empty())
        m_html = " "; // shown as it is, never fetched
    begin(baseURL.empty() ? std::string("about:blank") : std::move(baseURL), true);
}

// Also ends the fetching of pictures for a page already shown. The page itself stays, and the
// delegate is not told.
void WebView::stopLoading()
{
    m_loading = false;
    ++m_generation;
    cancelTasks();
}

void WebView::reload()
{
    if (m_url.empty())
        return;
    // A web address is fetched again, even if its page came from a string with that base address.
    // Other pages are shown again from m_html.
    if (isWebAddress(m_url))
        m_html.clear();
    begin(m_url, false);
}

void WebView::goBack()
{
    if (m_backList.empty())
        return;
    std::string previous = std::move(m_backList.back());
    m_backList.pop_back();
    m_html.clear();
    begin(std::move(previous), false);
}

double WebView::contentHeight() const
{
    return m_page ? m_page->contentSize().height : 0;
}

void WebView::setScrollOffset(double offset)
{
    // Content of 1000 in a view of 400 scrolls from 0 to 600. Content shorter than the view gives
    // 0: std::max keeps the upper bound from falling below the lower, which std::clamp requires.
    const double most = std::max(0.0, contentHeight() - bounds().height());
    const double clamped = std::clamp(offset, 0.0, most);
    if (clamped == m_scroll)
        return;
    m_scroll = clamped;
    setNeedsDisplay();
}

void WebView::relayout()
{
    // A changed height alone causes no new layout. Callers set m_laidOutWidth to 0 to force one.
    if (!m_page || bounds().width() <= 0 || m_laidOutWidth == bounds().width())
        return;
    if (auto laidOut = m_page->layout(bounds().size); !laidOut)
        return dropPage(laidOut.error());
    m_laidOutWidth = bounds().width();
    // A shorter layout may leave the offset past the end; setting it again clamps it.
    setScrollOffset(m_scroll);
}

void WebView::layoutSubviews()
{
    View::layoutSubviews();
    if (m_page && m_laidOutWidth != bounds().width()) {
        relayout();
        setNeedsDisplay();
    }
}

void WebView::draw(GraphicsContext& ctx, const Rect& rect)
{
    ctx.setFillColor(Color::whiteColor());
    ctx.fillRect(rect);
    if (!m_page)
        return;
    relayout();
    if (!m_page)
        return;
    ctx.save();
    ctx.clip(rect);
    m_page->draw(ctx.cairo(), { rect.x(), rect.y() - m_scroll }, rect);
    ctx.restore();
}

void WebView::touchesBegan(const TouchList& touches)
{
    if (touches.empty() || m_touching)
        return;
    m_touching = true;
    m_dragging = false;
    m_touchStart = touches.front()->locationInView(this);
    m_scrollAtStart = m_scroll;
}

void WebView::touchesMoved(const TouchList& touches)
{
    if (!m_touching || touches.empty())
        return;
    const Point p = touches.front()->locationInView(this);
    // 6 points across and 6 down make about 8.49 and start a drag; exactly 8 does not. Once begun,
    // a drag stays one even if the finger returns, so it cannot end as a tap.
    if (!m_dragging && std::hypot(p.x - m_touchStart.x, p.y - m_touchStart.y) > kDragSlop)
        m_dragging = true;
    // Measured from where the touch began, not from the last move: with an offset of 100 at the
    // start and the finger 50 points higher, the offset becomes 150.
    if (m_dragging)
        setScrollOffset(m_scrollAtStart - (p.y - m_touchStart.y));
}

void WebView::touchesEnded(const TouchList& touches)
{
    if (!m_touching)
        return;
    m_touching = false;
    if (m_dragging || touches.empty() || !m_page || m_loading)
        return;
    const Point p = touches.front()->locationInView(this);
    // Converts from view to page coordinates: with bounds starting at 0, a tap at 50 with a scroll
    // of 300 asks for the link at 350.
    auto link = m_page->linkAt({ p.x - bounds().x(), p.y - bounds().y() + m_scroll });
    if (!link)
        return;
    if (!isAtHome(*link)) {
        ConsoleLog::warning(
            "the link to " + *link + " of the page " + m_url + " is not followed: it is on another host");
        return;
    }
    loadRequest(*link);
}

void WebView::touchesCancelled(const TouchList&)
{
    m_touching = false;
    m_dragging = false;
}

} // namespace tessaly
