#pragma once

#include "server/Backend/ProcessExit.h"
#include "server/modelInterface/GameModel.h"
#include "shell/BasePanel.h"
#include "shell/SharedNames.h"
#include "shell/popups/GenericPopUpDelegate.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class Button;
class Control;
class ImageView;
class Label;
class View;

// The game's message box, configured by its data: a style picks the parts that show (plain
// message, question, loading, yes/no, a wonder to share). Buttons report to a delegate. The
// fatal canned popups set the program-wide exit flag: dismissing them ends the process with
// their cause's non-zero status, and no other generic popup can take their place on screen.
class GenericPopUp : public BasePanel {
public:
    static constexpr const char* kClassName = "GenericPopUp";
    static constexpr const char* kSmallLayout = "GenericPopUpSmall";
    static constexpr const char* kConstantsTable = "Constants";
    static constexpr const char* kForcedUpdatePopUp = "ForcedUpdatePopUp";
    static constexpr const char* kSkipScenePopup = "skipScenePopup";
    static constexpr const char* kSkipSceneTexts = "SkipScenePopup";
    static constexpr const char* kVisitLoadingImage = "template_visitLoading.png";
    static constexpr const char* kInstantCompleteGold = "InstantCompleteGold";
    // A building's picture: "Buildings/<name>/thumb.png".
    static constexpr int kTutorialCloseStep = 3;
    // Data keys.
    static constexpr const char* kPopupSizeKey = "popupSize";
    static constexpr const char* kStyleKey = "style";
    static constexpr const char* kTitleKey = "title";
    static constexpr const char* kMessageKey = "message";
    static constexpr const char* kButton1TextKey = "button1Text";
    // Carries the cause of a fatal canned popup; set only by the canned operations.
    static constexpr const char* kFatalCauseKey = "fatalCause";

    enum Style { kPopUpNormal = 0, kPopUpQuestion = 1, kPopUpLoading = 2, kPopUpYesNo = 3, kPopUpViral = 5 };

    GenericPopUp();
    ~GenericPopUp() override;

    bool initWithDict(const Value& data) override;
    bool refusesReplacement() const override { return m_fatalCause.has_value(); }

    int style() const { return m_style; }
    void setDelegate(std::weak_ptr<GenericPopUpDelegate> delegate) { m_delegate = std::move(delegate); }
    bool hasDelegate() const { return !m_delegate.expired(); }
    // The delegate is held weakly. An owner that must outlive nothing but this popup (a tile whose
    // strip may go while its popup waits for an answer) is kept here and let go with the popup,
    // however it closes.
    void keepAlive(std::shared_ptr<void> owner) { m_keptAlive = std::move(owner); }
    const std::optional<FatalCause>& fatalCause() const { return m_fatalCause; }

    // The program-wide exit flag (the cause of the fatal popup on screen), none at start.
    static std::optional<FatalCause> exitOnDismiss();
    static void resetExitOnDismiss();

    // ---- Button actions
    void leftButtonPressed(Control* sender);
    void rightButtonPressed(Control* sender);
    void viralTellFriendsButtonPressed(Control* sender);
    void viralPreviewButtonPressed(Control* sender);
    void cancelButtonClicked(Control* sender);
    void closeButtonClicked(Control* sender);

    // ---- Canned popups of the whole program (the subsystems keep their own beside them)
    static void showServiceCallErrorPopUpWithErrorMessage(const std::string& message);
    static void showLoadingFailedPopUp();
    static void showServiceCallFailurePopUp(
        const std::optional<std::string>& message, const std::optional<std::string>& title);
    static void showForceRestartPopup();
    // The server answers again: the connection-error popup goes and no longer ends the process.
    static void closeServiceCallErrorPopUp();
    static void showForcedUpdatePopUp(std::weak_ptr<GenericPopUpDelegate> delegate);
    static void skipScenePopup(std::weak_ptr<GenericPopUpDelegate> delegate);
    static void closeGenericPopup();

    // The data a canned operation opens its popup with (tests read it).
    struct Canned {
        Value data;
        bool onMainView = false; // else the popup layer
    };
    static Canned cannedServiceCallError(const std::string& message);
    static Canned cannedLoadingFailed();
    static Canned cannedServiceCallFailure(
        const std::optional<std::string>& message, const std::optional<std::string>& title);
    static Canned cannedForceRestart();
    static Canned cannedForcedUpdate();
    static Canned cannedSkipScene();
    // A plain message box of this popup's own texts (title, message, button); small for the
    // narrow layout.
    static Canned plain(int titleKey, int messageKey, int buttonKey, bool small = false);
    // One of this popup's own texts.
    static std::string popupText(int key);

    // Opens a generic popup through the view manager: on the main view controller's view or the
    // popup layer. Null when it waits behind a fatal one.
    static std::shared_ptr<GenericPopUp> open(const Canned& canned, std::weak_ptr<GenericPopUpDelegate> delegate = {});

    // Outlets (tests and scripts read them).
    std::shared_ptr<View> popupView, profileImageView;
    std::shared_ptr<ImageView> backGroundImage, frontImage, goldImage;
    std::shared_ptr<Label> tileText, loadingText, messageText, messageTextRight, wonderText;
    std::shared_ptr<Button> button1, closeButton, leftButton, rightButton, viralTellFriendsButton, viralPreviewButton,
        waitButton, buyInstantlyButton;

private:
    void initializePopUpWithData(const Value& data);
    void setUpNormal(const Value& data);
    void setUpQuestion(const Value& data);
    void setUpLoading(const Value& data);
    void setUpYesNo(const Value& data);
    void setUpViral(const Value& data);
    void loadImageWithName(const std::string& buildingName, bool front);
    void report(Control* sender, int buttonId, const char* sound);
    void postTutorialCloseStep();
    bool endsProcess() const;

    int m_style = 0;
    std::weak_ptr<GenericPopUpDelegate> m_delegate;
    std::shared_ptr<void> m_keptAlive;
    std::optional<FatalCause> m_fatalCause;
};

} // namespace tessaly
