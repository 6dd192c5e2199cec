#pragma once

#include "app/TessalyAppDelegate.h"
#include "app/fakes/RecordingAppPopups.h"
#include "app/fakes/RecordingMainController.h"
#include "foundation/DeviceInfo.h"
#include "foundation/UserDefaults.h"
#include "server/ServerSession.h"
#include "server/modelInterface/ProgramSettings.h"
#include "support/ManualClockFixture.h"
#include "support/TempHome.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaly::test {

// A launched-or-not application with the delegate joined to recording fakes, in a temporary home
// on the manual clock. The process-wide pieces it touches (application, program settings,
// process exit, crash handlers, notification hook, action manager) are put back afterwards.
class AppDelegateFixture : public ManualClockFixture {
protected:
    AppDelegateFixture();
    ~AppDelegateFixture() override;

    // Creates the delegate (once) and launches the application with the options.
    void launch(const Value& options = {});
    UserDefaults& defaults() { return *UserDefaults::standardUserDefaults(); }
    void advanceHours(double hours) { advance(hours * 3600); }
    static void resetGameModel();

    TempHome m_home;
    std::shared_ptr<DeviceInfo> m_previousDevice;
    ProgramSettings::Snapshot m_settings;
    std::shared_ptr<RecordingMainController> m_main = std::make_shared<RecordingMainController>();
    std::shared_ptr<RecordingAppPopups> m_popups = std::make_shared<RecordingAppPopups>();
    std::shared_ptr<TessalyAppDelegate> m_delegate;
    std::optional<int> m_exitStatus;
    int m_mainControllersMade = 0;
    int m_sceneViewersMade = 0;
    std::string m_locale = "zh_CN";
    // An action manager of the test's own, made on first ask and let go as the test ends.
    std::optional<ServerSession> m_serverSession;
};

} // namespace tessaly::test
