/*
 * Puts the process-wide application, offer wall client, exit hook and game model into a known
 * state around a test, and joins a delegate to recording fakes on request. The constructor takes
 * the snapshot of the program settings before it touches anything else, and the destructor
 * restores it last. A launch installs the device first, then builds the delegate, hands it to the
 * application and starts that with the options.
 */
#include "AppDelegateFixture.h"

#include "foundation/NotificationCenter.h"
#include "server/Backend/ProcessExit.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "services/CrashReporter.h"
#include "services/OfferWallClient.h"
#include "window/Application.h"

namespace tessaly::test {

AppDelegateFixture::AppDelegateFixture()
    : m_settings(ProgramSettings::snapshot())
{
    Application::shared().reset();
    OfferWallClient::sharedClient().reset();
    // The hook captures this fixture, so the destructor has to clear it before the fixture goes.
    ProcessExit::setHook([this](int status) { m_exitStatus = status; });
    m_serverSession.emplace(ServerSession::Parts { .actions = nullptr });
    resetGameModel();
}

void AppDelegateFixture::resetGameModel()
{
    if (auto model = ModelManager::getModelManagerInstance()->getModelAs<GameModel>(GameModel::kClassName))
        model->isGameResignedActive = false;
}

AppDelegateFixture::~AppDelegateFixture()
{
    Application::shared().reset();
    OfferWallClient::sharedClient().reset();
    NotificationCenter::defaultCenter().setPostHook({});
    CrashReporter::sharedReporter().disable();
    CrashReporter::sharedReporter().setCrashCallback(nullptr, nullptr);
    ProcessExit::setHook({});
    m_serverSession.reset();
    resetGameModel();
    // Null when the test never called launch; no device was replaced then, so none is put back.
    if (m_previousDevice)
        DeviceInfo::install(m_previousDevice);
    ProgramSettings::restore(m_settings);
}

void AppDelegateFixture::launch(const Value& options)
{
    // m_locale is read here, so a test that wants another locale sets it before launch.
    DeviceInfo::Options device;
    device.localeIdentifier = m_locale;
    device.identifierFile = m_home.root() / "installation-id";
    m_previousDevice = DeviceInfo::install(std::make_shared<DeviceInfo>(device));

    TessalyAppDelegate::Parts parts;
    parts.makeMainController = [this] {
        ++m_mainControllersMade;
        return m_main;
    };
    parts.makeSceneViewer = [this] { ++m_sceneViewersMade; };
    parts.popups = m_popups;
    parts.notificationSources = m_main;
    parts.backgroundWork = false;
    m_delegate = std::make_shared<TessalyAppDelegate>(std::move(parts));
    Application::shared().setDelegate(m_delegate);
    Application::shared().launch(options);
}

} // namespace tessaly::test
