/*
 * Collects memory figures, uploads a pending crash report and shows build details over the main
 * view. The render loop passes its time to sampleMemory and showBuildOverlay, which do their own
 * throttling. Memory samples are saved in the user defaults, where uploadCrashData in a later run
 * picks them up as the state before the crash. The upload therefore has to come before the first
 * sample of the new run, which would overwrite the saved status.
 */
#include "app/GameDiagnostics.h"

#include "app/startup/CrashReportRecord.h"
#include "foundation/Bundle.h"
#include "foundation/ConsoleLog.h"
#include "foundation/DeviceInfo.h"
#include "foundation/UserDefaults.h"
#include "server/Logger/TraceLog.h"
#include "server/NetController/NetController.h"
#include "services/CrashReporter.h"
#include "shell/settings/SettingsMenuViewController.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace tessaly {

namespace {

// An identifier as the overlay may show it: enough to tell two devices apart, not to use.
std::string maskIdentifier(const std::string& id)
{
    // "12345678" becomes "1234***". An identifier shorter than four characters is kept whole
    // before the stars, and an empty one gives just "***".
    return id.substr(0, 4) + "***";
}

bool isPad()
{
    // With no device installed the answer is false, which selects the phone sizes.
    auto device = DeviceInfo::current();
    return device && device->isPad();
}

} // namespace

GameDiagnostics::GameDiagnostics(Options options)
    : m_options(std::move(options))
{
}

GameDiagnostics::~GameDiagnostics() = default;

// ---- Crash report

void GameDiagnostics::uploadCrashData()
{
    TRACE_SCOPE(kTraceInfo, "");
    auto defaults = UserDefaults::standardUserDefaults();
    CrashReporter& reporter = CrashReporter::sharedReporter();
    if (reporter.hasPendingCrashReport()) {
        // Built before the purge and before the saved memory status is removed, since it draws on
        // both.
        const Value record = CrashReportRecord::build({ reporter.loadPendingCrashReportData(), m_options.cachesFolder,
            DeviceInfo::current()->model(), defaults->stringForKey(kMemoryStatusKey) });
        // Purged before sending, whatever becomes of the call, so a report is handed over at most
        // once.
        reporter.purgePendingCrashReport();
        if (auto net = NetController::instance())
            net->callService(NetController::kLogClientErrorCommand, kParserTypeGeneric, Value::array({ record }),
                std::nullopt, std::nullopt);
    }
    // Cleared even when no crash is pending, so a status from a run that ended normally is not
    // attached to a later crash.
    defaults->removeObjectForKey(kMemoryStatusKey);
    defaults->synchronize();
}

// ---- Memory

std::string GameDiagnostics::getResidentMemory() const
{
    const auto resident = DeviceInfo::residentMemory();
    // A resident size of 0 is treated as unknown and gives an empty string.
    return resident ? std::to_string(resident) : std::string();
}

std::string GameDiagnostics::getMemoryStatus()
{
    const auto resident = DeviceInfo::residentMemory();
    const auto physical = DeviceInfo::physicalMemory();
    // Returns before the defaults are written, so the previously saved status stays in place.
    if (!physical) {
        ConsoleLog::info("Failed to fetch vm statistics");
        return {};
    }
    const std::string task = "resident_size=" + std::to_string(resident);
    // "Free" is physical memory less this process's own resident size, not what the system has
    // available, and it stops at 0. For 300 resident of 1000 physical the text is "used: 300 bytes
    // free: 700 bytes total: 1000 bytes, resident_size=300".
    const std::string status = "used: " + std::to_string(resident)
        + " bytes free: " + std::to_string(physical > resident ? physical - resident : 0)
        + " bytes total: " + std::to_string(physical) + " bytes, " + task;
    TRACE_LINE(kTraceInfo, "{}", status);
    UserDefaults::standardUserDefaults()->setString(status, kMemoryStatusKey);
    return status;
}

void GameDiagnostics::sampleMemory(double now)
{
    // The comparison is strict and starts from 0: nothing is sampled at 10 seconds, a frame at
    // 10.5 samples, and the next one comes after 20.5.
    if (now - m_lastMemorySample > kMemorySampleSeconds) {
        getMemoryStatus();
        m_lastMemorySample = now;
    }
}

// ---- Debug overlay

std::optional<std::string> GameDiagnostics::getBuildInformation()
{
    auto bundle = Bundle::mainBundle();
    const std::string environment = bundle->infoString("tsl_env");
    // A player's build shows nothing of the device, whatever server it talks to.
    if (environment == SettingsMenuViewController::kProductionEnvironment || !m_options.developerBuild)
        return std::nullopt;
    // The device and build details are put together once and kept; only the memory figure is read
    // again on each call.
    if (!m_buildInfo) {
        auto device = DeviceInfo::current();
        std::string info = device->deviceName() + " (" + environment + ")";
        info += " OSVersion:" + device->systemVersion() + " AppVersion:" + bundle->infoString("CFBundleVersion");
        if (device->isPad()) {
            // Shown on screen, so masked as the trace log masks it.
            auto debugId = UserDefaults::standardUserDefaults()->stringForKey("DebugUDID");
            // A DebugUDID in the defaults takes the place of the device's identifier, and either
            // one is masked.
            info += " UDID:" + maskIdentifier(debugId ? *debugId : device->uniqueIdentifier());
        }
        info += " Sprint:" + bundle->infoString("tsl_sprint") + " FE-SVN-REV:"
            + bundle->infoString("tsl_FE_svn_revision") + " BE-SVN-REV:" + bundle->infoString("tsl_BE_svn_revision");
        m_buildInfo = info;
    }
    return *m_buildInfo + " Memory:" + getResidentMemory();
}

void GameDiagnostics::displayBuildInformation(View* parent)
{
    // The old label goes first, so a call that then returns early leaves no overlay behind.
    if (m_platformView) {
        m_platformView->removeFromSuperview();
        m_platformView.reset();
    }
    auto bundle = Bundle::mainBundle();
    if (!parent || bundle->infoString("CFBundleIdentifier").empty())
        return;
    auto text = getBuildInformation();
    if (!text)
        return;
    // Sized for the 1152 x 768 point scene, which a phone shows scaled down to its screen.
    const bool iPad = isPad();
    // On a phone at scale 0.5 the label is 100 x 90 with a 10 point font; in a 576 x 384 parent
    // its origin is (472, 290), which leaves 4 points at the right and bottom edges.
    const double scale = iPad ? 1.0 : m_options.phoneSceneScale;
    const double width = 200 * scale;
    const double height = (iPad ? 90 : 180) * scale;
    const Rect bounds = parent->bounds();
    m_platformView = std::make_shared<Label>(
        Rect { bounds.size.width - width - 4, bounds.size.height - height - 4, width, height });
    m_platformView->setAccessibilityIdentifier(kBuildInformationAccessibilityId);
    m_platformView->setFont(Font("Arial", (iPad ? 10 : 20) * scale));
    m_platformView->setAdjustsFontSizeToFitWidth(true);
    m_platformView->setMinimumFontSize(10 * scale);
    m_platformView->setTextColor(Color::whiteColor());
    m_platformView->setBackgroundColor(Color::black());
    m_platformView->setAlpha(0.6);
    m_platformView->setTextAlignment(TextAlignment::Center);
    m_platformView->setNumberOfLines(0);
    m_platformView->setLineBreakMode(LineBreakMode::WordWrap);
    // The label covers a corner of the main view, so it must not take touches meant for the game.
    m_platformView->setUserInteractionEnabled(false);
    m_platformView->setText(*text);
    parent->addSubview(m_platformView);
}

void GameDiagnostics::updateBuildInformation()
{
    if (!m_platformView)
        return;
    if (auto text = getBuildInformation())
        m_platformView->setText(*text);
}

void GameDiagnostics::showBuildOverlay(double now, View* parent)
{
    // Only the first frame tries to put up the label; if there is no parent or no text then, later
    // frames do not try again. That frame leaves m_lastOverlayUpdate at 0, so when `now` is
    // already past 5 the second frame refreshes at once.
    if (!m_overlayShown) {
        m_overlayShown = true;
        displayBuildInformation(parent);
    } else if (now - m_lastOverlayUpdate > kOverlayUpdateSeconds) {
        // The overlay's memory line, once every five seconds.
        m_lastOverlayUpdate = now;
        updateBuildInformation();
    }
}

} // namespace tessaly
