/*
 * Shows a sponsor's picture until the close button or a timer ends it. viewDidLoad() settles the
 * settings first, since the timer, the hidden button and the picture all depend on them. close()
 * only posts a notification; the screen does not take itself down here.
 */
#include "store/InterstialScreen.h"

#include "foundation/NotificationCenter.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/vo/GameRulesVO.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "window/Application.h"

namespace tessaly {

namespace {

InterstialScreen::Settings rulesSponsorSettings(ServerSession& server)
{
    // Without a game model or rules the defaults stay: no picture, no address, type 0 and duration
    // 0.
    InterstialScreen::Settings settings;
    auto game = server.model<GameModel>();
    if (game && game->gameRules) {
        settings.image = game->gameRules->sponsor_img;
        settings.url = game->gameRules->sponsor_url;
        settings.type = game->gameRules->sponsor_type;
        settings.duration = game->gameRules->sponsor_duration;
    }
    return settings;
}

} // namespace

InterstialScreen::InterstialScreen(std::weak_ptr<ServerSession> server)
    : ViewController(kLayoutName)
    , m_server(std::move(server))
{
    outlet("sponsorImage", sponsorImage);
    outlet("sponsorImageButton", sponsorImageButton);
    outlet("closeButton", closeButton);
    action("close:", [this](Control&) { close(); });
    action("sponsorTap:", [this](Control&) { sponsorTap(); });
}

InterstialScreen::~InterstialScreen()
{
    if (m_closeTimer)
        m_closeTimer->invalidate();
}

std::string InterstialScreen::pictureAddressFor(const std::string& address, bool pad)
{
    if (pad)
        return address;
    // Copying resumes behind each match, so inserted text is not searched again:
    // "ipad/bg_ipad.png" becomes "iphone/bg_iphone.png". The match is case-sensitive.
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = address.find("ipad"); at != std::string::npos; at = address.find("ipad", from)) {
        result.append(address, from, at - from);
        result += "iphone";
        from = at + 4;
    }
    result.append(address, from, std::string::npos);
    return result;
}

void InterstialScreen::viewDidLoad()
{
    TRACE_SCOPE(kTraceInfo, "");
    // Settings given beforehand win; a later setSettings() changes the tap address but neither the
    // timer nor the picture.
    if (!m_settings)
        m_settings = rulesSponsorSettings(ServerSession::of(m_server));
    if (m_settings->type == kTimedType) {
        std::weak_ptr<ViewController> weak = weak_from_this();
        // A duration of 5 closes after 6.0 seconds. The weak reference keeps the timer from
        // holding the screen alive.
        m_closeTimer = RunLoop::main().performAfterDelay(m_settings->duration + 1.0, [weak] {
            if (auto self = std::dynamic_pointer_cast<InterstialScreen>(weak.lock())) {
                // Cleared before closing, so closeScheduled() is already false when the
                // notification's observers run.
                self->m_closeTimer.reset();
                self->close();
            }
        });
        if (closeButton)
            closeButton->setHidden(true);
    }
    if (m_settings->image && !m_settings->image->empty()) {
        const bool pad = m_pad.value_or(ProgramSettings::isPadDevice());
        m_streamed = pictureAddressFor(*m_settings->image, pad);
        const auto& stream = ViewManager::sharedInstance()->hooks().streamToImageView;
        if (stream && sponsorImage)
            stream(*m_streamed, sponsorImage);
    }
}

void InterstialScreen::close()
{
    NotificationCenter::defaultCenter().post(kCloseSponsorPopup);
}

void InterstialScreen::sponsorTap()
{
    if (m_settings && m_settings->url && !m_settings->url->empty())
        Application::shared().openURL(*m_settings->url);
}

} // namespace tessaly
