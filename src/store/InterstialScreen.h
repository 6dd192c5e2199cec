#pragma once

#include "foundation/RunLoop.h"
#include "server/WireKinds.h"
#include "ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class Button;
class ImageView;
class ServerSession;

// The sponsor screen: the sponsor's picture (a tap opens the sponsor's address) and a close
// button; a timed sponsor hides the button and closes itself one second after its
// duration. Settings from the rules' sponsor fields. Closing posts "closesponsorpopup".
class InterstialScreen : public ViewController {
public:
    static constexpr const char* kLayoutName = "InterstitialScreen";
    static constexpr const char* kCloseSponsorPopup = "closesponsorpopup";
    static constexpr int kTimedType = wireNumber(SponsorType::Timed);

    // The settings as the rules hold them.
    struct Settings {
        std::optional<std::string> image;
        std::optional<std::string> url;
        int type = 0;
        int duration = 0;
    };

    // The rules are read from that server session's game model (the innermost open one's without it).
    explicit InterstialScreen(std::weak_ptr<ServerSession> server = {});
    ~InterstialScreen() override;

    // The settings are the rules' (the game model's) unless given.
    void setSettings(Settings settings) { m_settings = std::move(settings); }
    // iPad or not (the device's, unless given).
    void setPad(bool pad) { m_pad = pad; }

    void viewDidLoad() override;
    void close();
    void sponsorTap();
    bool shouldAutorotateToInterfaceOrientation(int) const override { return true; }

    // The picture's address after the device's form is chosen ("ipad" becomes "iphone" off iPad).
    static std::string pictureAddressFor(const std::string& address, bool pad);
    const std::optional<std::string>& streamedPicture() const { return m_streamed; }
    bool closeScheduled() const { return m_closeTimer != nullptr; }

    std::shared_ptr<ImageView> sponsorImage;
    std::shared_ptr<Button> sponsorImageButton;
    std::shared_ptr<Button> closeButton;

private:
    std::weak_ptr<ServerSession> m_server;
    std::optional<Settings> m_settings;
    std::optional<bool> m_pad;
    std::optional<std::string> m_streamed;
    TimerRef m_closeTimer;
};

} // namespace tessaly
