#pragma once

#include "shell/BasePanel.h"
#include "shell/SharedNames.h"
#include "ui/WebView.h"

#include <memory>
#include <string>

namespace tessaly {

class Label;

// The help page of the settings menu: the help index of the content server in a web view, the
// "zh_cn/" edition's page or the other one. Its links open their pages in the same view, and the
// back button returns through them before it closes the view. A page that cannot be shown leaves
// the view up with a word that help cannot be had now.
class HelpView : public BasePanel, public WebViewDelegate {
public:
    static constexpr const char* kClassName = names::kHelpView;
    static constexpr const char* kPanelName = kClassName;
    static constexpr const char* kSimplifiedPage = "static/helpview/HelpIndex.html";
    static constexpr const char* kTraditionalPage = "static/helpview/HelpIndex_taiwan.html";
    static constexpr double kPhoneWebWidth = 1024;

    // The page for a content base address and language folder.
    static std::string pageURL(const std::string& cdnBaseURL, const std::string& languageFolder);

    HelpView();
    ~HelpView() override;
    bool initWithDict(const Value& data) override;
    bool init() override { return initWithDict(Value()); }

    void backButtonTouched();

    void webViewDidStartLoad(WebView&) override;
    void webViewDidFailLoad(WebView&, const std::string& error) override;

    std::shared_ptr<WebView> pWebView;
    std::shared_ptr<Label> pTitle;
    std::shared_ptr<Label> pError;
};

} // namespace tessaly
