#pragma once

#include "ui/View.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class WebView;

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool webViewShouldStartLoad(WebView&, const std::string& url) { return true; }
    virtual void webViewDidStartLoad(WebView&) { }
    virtual void webViewDidFinishLoad(WebView&) { }
    virtual void webViewDidFailLoad(WebView&, const std::string& error) { }
};

// Stands in for an embedded browser: it renders no pages. It records each address it is asked
// to load, tells its delegate that loading started and (on the next turn of the run loop) that it
// finished, and shows the address it holds.
class WebView : public View {
public:
    using View::View;

    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { m_delegate = std::move(delegate); }
    void loadRequest(std::string url);
    void loadHTMLString(std::string html, std::string baseURL);
    void stopLoading();
    void reload();

    const std::string& currentURL() const { return m_url; }
    const std::string& html() const { return m_html; }
    const std::vector<std::string>& loadedURLs() const { return m_history; }
    bool isLoading() const { return m_loading; }
    bool scalesPageToFit() const { return m_scalesPageToFit; }
    void setScalesPageToFit(bool on) { m_scalesPageToFit = on; }

    void draw(GraphicsContext& ctx, const Rect& rect) override;

private:
    void begin(std::string url);

    std::weak_ptr<WebViewDelegate> m_delegate;
    std::string m_url;
    std::string m_html;
    std::vector<std::string> m_history;
    bool m_loading = false;
    bool m_scalesPageToFit = false;
    std::uint64_t m_generation = 0;
};

} // namespace tessaly
