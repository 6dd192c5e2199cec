#pragma once

#include "ui/View.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class HtmlPage;
class UrlTask;
class WebView;

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool webViewShouldStartLoad(WebView&, const std::string& url) { return true; }
    virtual void webViewDidStartLoad(WebView&) { }
    virtual void webViewDidFinishLoad(WebView&) { }
    virtual void webViewDidFailLoad(WebView&, const std::string& error) { }
};

// A page of HTML and CSS, fetched over http(s) and drawn with litehtml in the toolkit's fonts (the
// CJK family behind every face). Its pictures come over the same session as they are asked for; one
// that cannot be had leaves its box empty. A tap on a link loads the linked page in the same view
// and goBack returns to the page before; a vertical drag scrolls. A page larger than kMaxPageBytes
// or one HtmlPage refuses to read or to lay out, and an address other than http(s), fails through
// the delegate and leaves the view blank. A picture larger than kMaxPictureBytes, kMaxPictureSide or
// kMaxPicturePixels is left out, and so is one past a page's kMaxPagePictureBytes or
// kMaxPagePixels. Kept to a host (keepToHost), the view fetches pictures and follows tapped links
// only there, and follows a redirect of a page or a picture only to there: the others are left
// out (a page redirected elsewhere fails) and written to the console. A page redirected within
// the host is shown under the address it ended at.
class WebView : public View {
public:
    WebView();
    explicit WebView(const Rect& frame);
    ~WebView() override;

    static constexpr std::size_t kMaxPageBytes = std::size_t { 64 } << 10;
    static constexpr std::size_t kMaxPictureBytes = std::size_t { 2 } << 20;
    // Pixels on either side of a picture and in all, checked before it is decoded.
    static constexpr std::uint32_t kMaxPictureSide = 4096;
    static constexpr std::uint64_t kMaxPicturePixels = std::uint64_t { 2 } << 20;
    // What all the pictures of one page may take, fetched and decoded.
    static constexpr std::size_t kMaxPagePictureBytes = std::size_t { 8 } << 20;
    static constexpr std::uint64_t kMaxPagePixels = std::uint64_t { 8 } << 20;
    // Seconds without progress before a page or a picture fails (the run loop's clock).
    static constexpr double kTimeoutSeconds = 30;

    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { m_delegate = std::move(delegate); }
    // Pictures and tapped links only on the scheme, host and port of `url` from now on.
    void keepToHost(const std::string& url);
    void loadRequest(std::string url);
    void loadHTMLString(std::string html, std::string baseURL);
    void stopLoading();
    void reload();
    // The page shown before this one (each loaded address is remembered; a reload is not).
    bool canGoBack() const { return !m_backList.empty(); }
    void goBack();

    const std::string& currentURL() const { return m_url; }
    const std::string& html() const { return m_html; }
    const std::vector<std::string>& loadedURLs() const { return m_history; }
    bool isLoading() const { return m_loading; }
    bool scalesPageToFit() const { return m_scalesPageToFit; }
    void setScalesPageToFit(bool on) { m_scalesPageToFit = on; }

    // What the page shows: null before a page has been read or after one failed.
    const HtmlPage* page() const { return m_page.get(); }
    // Why the last load failed; empty when it did not.
    const std::string& lastError() const { return m_error; }
    double contentHeight() const;
    double scrollOffset() const { return m_scroll; }
    // Clamped to the page.
    void setScrollOffset(double offset);

    void draw(GraphicsContext& ctx, const Rect& rect) override;
    void layoutSubviews() override;
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void touchesCancelled(const TouchList& touches) override;

private:
    void begin(std::string url, bool remember);
    void fetchPage(const std::string& url, std::uint64_t generation);
    void showPage(std::string html, std::uint64_t generation);
    void fail(std::string error, std::uint64_t generation);
    void askForPicture(const std::string& url);
    void cancelTasks();
    void relayout();
    void dropPage(std::string error);
    bool isAtHome(const std::string& url) const;
    // For a redirect of one of the view's fetches: false when the view is gone.
    static bool stillAtHome(const std::weak_ptr<View>& weak, const std::string& url);

    std::weak_ptr<WebViewDelegate> m_delegate;
    std::string m_url;
    std::string m_html;
    std::string m_error;
    std::vector<std::string> m_history;
    std::vector<std::string> m_backList;
    bool m_loading = false;
    bool m_scalesPageToFit = false;
    std::uint64_t m_generation = 0;
    std::string m_home; // scheme, host and port; empty: anywhere
    std::unique_ptr<HtmlPage> m_page;
    // What the pictures of the page shown have taken so far.
    std::size_t m_pictureBytes = 0;
    std::uint64_t m_picturePixels = 0;
    std::vector<std::shared_ptr<UrlTask>> m_tasks;
    double m_laidOutWidth = 0;
    double m_scroll = 0;
    // The finger on the page: where it went down, whether it has moved far enough to scroll.
    bool m_touching = false;
    bool m_dragging = false;
    Point m_touchStart;
    double m_scrollAtStart = 0;
};

} // namespace tessaly
