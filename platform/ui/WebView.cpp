#include "ui/WebView.h"

#include "foundation/RunLoop.h"
#include "ui/GraphicsContext.h"

namespace tessaly {

void WebView::begin(std::string url)
{
    if (auto d = m_delegate.lock(); d && !d->webViewShouldStartLoad(*this, url))
        return;
    m_url = std::move(url);
    m_history.push_back(m_url);
    m_loading = true;
    std::uint64_t generation = ++m_generation;
    setNeedsDisplay();
    if (auto d = m_delegate.lock())
        d->webViewDidStartLoad(*this);
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().performAfterDelay(0, [weak, generation] {
        auto self = std::static_pointer_cast<WebView>(weak.lock());
        if (!self || !self->m_loading || self->m_generation != generation)
            return;
        self->m_loading = false;
        if (auto d = self->m_delegate.lock())
            d->webViewDidFinishLoad(*self);
    });
}

void WebView::loadRequest(std::string url)
{
    m_html.clear();
    begin(std::move(url));
}

void WebView::loadHTMLString(std::string html, std::string baseURL)
{
    m_html = std::move(html);
    begin(baseURL.empty() ? std::string("about:blank") : std::move(baseURL));
}

void WebView::stopLoading()
{
    m_loading = false;
    ++m_generation;
}

void WebView::reload()
{
    if (!m_url.empty())
        begin(m_url);
}

void WebView::draw(GraphicsContext& ctx, const Rect& rect)
{
    ctx.setFillColor(Color::whiteColor());
    ctx.fillRect(rect);
    ctx.setFillColor(Color::rgba(0.9, 0.9, 0.92));
    ctx.fillRect({ rect.x(), rect.y(), rect.width(), 28 });
    TextStyle style;
    style.font = Font::system(13);
    style.color = Color::darkGray();
    style.lineBreak = LineBreakMode::MiddleTruncation;
    ctx.drawText(m_url, { rect.x() + 8, rect.y(), rect.width() - 16, 28 }, style);
}

} // namespace tessaly
