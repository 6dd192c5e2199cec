#pragma once

#include "audio/AudioManager.h"
#include "ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace tessaly {

class HOGManager;

class Label;

// The panel that opens a blitz round: its start and close buttons both start the clock; only
// the start button switches the round's music on (when music is on).
class BlitzGameStartPopUp : public ViewController {
public:
    static constexpr const char* kLayoutName = "BlitzStartPopup";
    static constexpr const char* kMusicTrack = "RororevuDedizuvozar";

    // The round's start plays its music through the coordinator of the play that opened it.
    explicit BlitzGameStartPopUp(std::weak_ptr<HOGManager> coordinator);

    // Loads the layout, centres it and sets its texts; false when the layout is missing.
    bool initWithNibName();
    void startButtonPressed();
    void closeButtonClicked();
    bool shouldAutorotateToInterfaceOrientation(int) const { return true; }

    std::shared_ptr<Label> m_title, m_description, m_start;

private:
    void startRound();

    std::weak_ptr<HOGManager> m_coordinator;
};

} // namespace tessaly
