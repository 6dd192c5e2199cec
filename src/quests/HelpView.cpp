#include "quests/HelpView.h"

#include "server/NetController/NetController.h"
#include "server/ServerSession.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/vo/GameRulesVO.h"
#include "shell/ViewManager.h"
#include "ui/Label.h"
#include "ui/WebView.h"

namespace tessaly {

std::string HelpView::pageURL(const std::string& cdnBaseURL, const std::string& languageFolder)
{
    // The environment names the base without a closing "/"; joined bare, the page would be a
    // sibling of the content folder instead of inside it.
    const std::string separator = cdnBaseURL.empty() || cdnBaseURL.back() == '/' ? "" : "/";
    return cdnBaseURL + separator
        + (languageFolder == GameRulesVO::kChineseSimplifiedFolder ? kSimplifiedPage : kTraditionalPage);
}

HelpView::HelpView()
{
    outlet("pWebView", pWebView);
    outlet("pTitle", pTitle);
    outlet("pError", pError);
    action("backButtonTouched:", [this](Control&) { backButtonTouched(); });
}

HelpView::~HelpView()
{
    if (pWebView) {
        pWebView->stopLoading();
        pWebView->removeFromSuperview();
    }
}

bool HelpView::initWithDict(const Value& data)
{
    BasePanel::initWithDict(data);
    setPanelName(kPanelName);
    if (!loadLayout(kClassName))
        return false;
    const double width = ViewManager::screenWidthPoints();
    view()->setFrame({ 0, 0, width, ViewManager::screenHeightPoints() });
    if (pWebView && !ProgramSettings::isPadDevice()) {
        const Rect frame = pWebView->frame();
        pWebView->setFrame({ width / 2 - kPhoneWebWidth / 2, frame.origin.y, kPhoneWebWidth, frame.size.height });
    }
    if (pTitle)
        pTitle->setText(panelText(1, kPanelName));
    if (pError) {
        pError->setText(panelText(2, kPanelName));
        pError->setHidden(true);
    }
    if (pWebView) {
        pWebView->setDelegate(std::dynamic_pointer_cast<WebViewDelegate>(shared_from_this()));
        auto net = server().network();
        const std::string url = pageURL(net ? net->getCDNBaseURL() : std::string(), ProgramSettings::languageFolder());
        // The help's pictures and topics are the content server's: a page may name no other host.
        pWebView->keepToHost(url);
        pWebView->loadRequest(url);
    }
    ViewManager::setCustomFontAndShadow(*view());
    return true;
}

void HelpView::webViewDidStartLoad(WebView&)
{
    if (pError)
        pError->setHidden(true);
}

void HelpView::webViewDidFailLoad(WebView&, const std::string&)
{
    // The web view has written why to the console.
    if (pError)
        pError->setHidden(false);
}

void HelpView::backButtonTouched()
{
    // A page opened from a link returns to the one it was opened from; the index closes the view.
    if (pWebView && pWebView->canGoBack()) {
        pWebView->goBack();
        return;
    }
    auto keep = shared_from_this();
    close();
}

} // namespace tessaly
