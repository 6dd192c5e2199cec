/*
 * Turns calls from the game into lists of name/value pairs and hands each list to the log manager
 * as one line of text. An event method checks that tracking has started, builds its pairs and
 * passes them to analysisLogWithTag, which puts the common pairs and the tag in front.
 * initializeWithUserID has to come first, since it creates the log manager and fills the common
 * pairs; onDesync undoes this. Loading steps share a map of start times: a start call stores the
 * time under a key, and the matching end call removes it and reports the difference.
 */
#include "BITracker/Tracker.h"

#include "foundation/ConsoleLog.h"
#include "foundation/DeviceInfo.h"
#include "foundation/RunLoop.h"

#include <cmath>
#include <cstdio>

namespace tessaly {

namespace {

constexpr const char* kYes = "1";
constexpr const char* kNo = "0";
constexpr const char* kLanguageDefault = "en_US";
constexpr const char* kLifecycleContext = "app_lifecycle";
constexpr const char* kDefaultPathName = "default";
constexpr const char* kManufacturer = "Apple";
constexpr const char* kStart = "start";
constexpr const char* kEnd = "end";
// Minutes after which the performance samples come, each counted from the previous one.
const std::vector<double> kPerformanceSchedule = { 0.5, 1, 2, 4, 8, 16 };

const char* flag(bool value)
{
    return value ? kYes : kNo;
}

// Formats in two passes: the first only measures, the second writes. The buffer has one extra
// character for the terminator, which the resize cuts off again: 42 with "%d" measures 2, gets 3
// characters and ends as 2. The arguments go through C varargs, so their types must match the
// pattern exactly; a std::string has to be passed as c_str(). A failed or empty measurement gives
// an empty string.
template <class... Args> std::string format(const char* pattern, Args... args)
{
    const int size = std::snprintf(nullptr, 0, pattern, args...);
    if (size <= 0)
        return {};
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), pattern, args...);
    text.resize(static_cast<std::size_t>(size));
    return text;
}

// Elapsed times come from the monotonic clock, so a change of the device's date cannot bend them.
double monotonicMs()
{
    return RunLoop::main().time() * 1000.0;
}

} // namespace

// The centre is kept by reference and has to outlive the tracker. The handlers capture this, so
// their tokens stay in m_observers for as long as the tracker may be called.
Tracker::Tracker(std::shared_ptr<BITransport> transport, NotificationCenter* center)
    : m_transport(std::move(transport))
    , m_center(center ? *center : NotificationCenter::defaultCenter())
{
    m_observers.push_back(m_center.observe(std::string(kDidEnterBackgroundNotification), nullptr,
        [this](const Notification&) { appEnteredBackground(); }));
    m_observers.push_back(m_center.observe(std::string(kWillEnterForegroundNotification), nullptr,
        [this](const Notification&) { appEnteredForeground(); }));
    m_observers.push_back(m_center.observe(
        std::string(kDidFinishLaunchingNotification), nullptr, [this](const Notification&) { appLaunched(); }));
    m_observers.push_back(m_center.observe(
        std::string(kWillTerminateNotification), nullptr, [this](const Notification&) { appTerminated(); }));
}

Tracker::~Tracker()
{
    // Notifications and samples are cut off before the log manager closes, so that neither can
    // start an event during the teardown.
    m_observers.clear();
    m_performance.reset();
    if (m_logManager)
        m_logManager->close();
}

// Built on the first call with the default transport and notification centre, then kept until the
// program ends.
Tracker& Tracker::sharedInstance()
{
    static Tracker tracker;
    return tracker;
}

bool Tracker::initializeWithUserID(const std::string& userId, const std::string& appString,
    const std::string& networkID, const std::string& appVersion, bool sendStartInFlash, bool flushOnInterval,
    const std::optional<std::string>& analyticsURL, const std::string& viewNetworkID,
    const std::optional<std::string>& language)
{
    // Refused before anything is changed, so an earlier session goes on with its own user and log
    // manager.
    if (userId.empty()) {
        ConsoleLog::warning("WARNING Tracker.initializeWithUserID: bad user id");
        return false;
    }
    const std::string lang = language.value_or(kLanguageDefault);

    // Set before the events further down, because trackStepTimingWithContext and trackSystem both
    // refuse to run without it.
    m_initialized = true;
    // On a repeated initialization the old manager is closed before the new one takes its place.
    if (m_logManager)
        m_logManager->close();
    m_logManager = LogManager::initWithURL(
        analyticsURL ? analyticsURL : std::optional<std::string>(std::string(kDefaultAnalyticsURL)), flushOnInterval,
        m_transport);
    m_appVersion = appVersion;

    // Starts from an empty container, so a second initialization does not append a second user_id
    // to the pairs of the first.
    m_commonPairs = NameValuesContainer();
    m_commonPairs.addPairWithName("app", appString);
    m_commonPairs.addPairWithName("user_id", userId);
    m_commonPairs.addPairWithName("network", networkID);
    m_commonPairs.addPairWithName("view_network", viewNetworkID.empty() ? networkID : viewNetworkID);
    m_commonPairs.addPairWithName("lang", lang);

    // Logs an error and leaves the schedule alone when the monitor is still running from an
    // earlier initialization.
    startPerformanceMonitorWithIntervalSeconds(0, 0);
    // Zero point of time_since_start in the performance events; a new initialization moves it.
    m_startTimeMs = monotonicMs();

    // The first start after onDesync ends here: the flag is used up, no start step or system event
    // goes out, and the page_load timing is not started. The start after that one is a normal one
    // again.
    if (m_desync) {
        m_desync = false;
        return true;
    }
    if (sendStartInFlash)
        trackStepTimingWithContext(std::string(kPageLoadKey), kStart, 0);
    // Runs whether or not the start step was sent, since preloadComplete needs this entry to work
    // out its elapsed time.
    startTimingForKey(std::string(kPageLoadKey));
    trackSystem();
    return true;
}

bool Tracker::initializeWithUserID(const std::string& userId, const std::string& appString)
{
    return initializeWithUserID(userId, appString, "", "", false, false, std::nullopt, "", kLanguageDefault);
}

bool Tracker::requireInitialized() const
{
    if (m_initialized)
        return true;
    ConsoleLog::error(kNotInitializedError);
    return false;
}

bool Tracker::addPlayerStats(NameValuesContainer& pairs) const
{
    if (!m_defaultPlayerStats) {
        ConsoleLog::error(kNoPlayerStatsError);
        return false;
    }
    pairs.addPairWithName("exp", format("%d", m_defaultPlayerStats->experience));
    pairs.addPairWithName("level", format("%d", static_cast<int>(m_defaultPlayerStats->level)));
    return true;
}

// Tests for the stats first, so that events which can do without them go out without exp and level
// and no error is logged.
void Tracker::addPlayerStatsIfSet(NameValuesContainer& pairs) const
{
    if (m_defaultPlayerStats)
        addPlayerStats(pairs);
}

// The common point through which the event methods send. It checks the pairs, the tag and the log
// manager, but not m_initialized, which is left to the callers. The tag is an index into
// kTagNames, so the enum and the array must keep the same order: Money is 5 and gives "money".
// Valid tags run from 0 to 14.
void Tracker::analysisLogWithTag(int tag, const NameValuesContainer* nvc, bool flush, bool synchronous)
{
    if (!nvc) {
        ConsoleLog::warning("WARNING Tracker.analysisLogWithTag: the event pairs are nil");
        return;
    }
    if (tag < 0 || static_cast<std::size_t>(tag) >= kTagNames.size()) {
        ConsoleLog::warning("WARNING Tracker.analysisLogWithTag: unknown tag " + std::to_string(tag));
        return;
    }
    if (!m_logManager) {
        ConsoleLog::warning("WARNING attempt to log nil to BI");
        return;
    }
    // The event is built in a fresh container, so m_commonPairs stays unchanged for the next one.
    // The order of the line is common pairs, tag, then the event's own pairs.
    NameValuesContainer event;
    event.addNVC(m_commonPairs);
    event.addPairWithName("tag", kTagNames[static_cast<std::size_t>(tag)]);
    event.addNVC(*nvc);
    m_logManager->log(event.toString(), flush, synchronous);
}

void Tracker::trackErrorWithContext(const std::string& context, const std::string& reason, const std::string& message)
{
    if (!requireInitialized())
        return;
    NameValuesContainer pairs { "reason", reason, "context", context, "message", message };
    analysisLogWithTag(Error, &pairs, false, false);
}

void Tracker::trackGameActionWithContext(const std::string& context, const std::string& action, bool allStats,
    const std::optional<std::string>& itemName, bool engaged, const std::optional<std::string>& message)
{
    if (!requireInitialized())
        return;
    NameValuesContainer pairs { "context", context, "action", action };
    // Only one kind of stats exists, so allStats gives exp and level either way.
    if (!addPlayerStats(pairs))
        return;
    if (itemName)
        pairs.addPairWithName("item_name", *itemName);
    if (message)
        pairs.addPairWithName("message", *message);
    pairs.addPairWithName("engaged", flag(engaged));
    analysisLogWithTag(GameAction, &pairs, false, false);
}

// Returns silently before initialization instead of logging an error, because the application's
// notifications can arrive before the game has started tracking. Life-cycle events ask for a flush
// at once.
void Tracker::trackLifecycle(const char* action, bool engaged, bool synchronous)
{
    if (!m_initialized)
        return;
    NameValuesContainer pairs { "context", kLifecycleContext, "action", action, "engaged", flag(engaged) };
    analysisLogWithTag(GameAction, &pairs, true, synchronous);
}

void Tracker::appEnteredBackground()
{
    trackLifecycle("enter_background", false, false);
}

void Tracker::appEnteredForeground()
{
    trackLifecycle("enter_foreground", true, false);
}

void Tracker::appLaunched() { }

// Asks for a synchronous send, since the process is about to end and may not live to finish a
// deferred one.
void Tracker::appTerminated()
{
    trackLifecycle("app_terminated", false, true);
}

void Tracker::trackPageviewWithContext(const std::string& context, bool engaged)
{
    if (!requireInitialized())
        return;
    NameValuesContainer pairs { "location", context, "engaged", flag(engaged) };
    analysisLogWithTag(Pageview, &pairs, false, false);
}

void Tracker::trackPopupWithStep(const std::string& step, const std::string& trackingCode, bool engaged)
{
    if (!requireInitialized())
        return;
    NameValuesContainer pairs { "tracking_code", trackingCode, "step", step, "engaged", flag(engaged) };
    analysisLogWithTag(Popup, &pairs, false, false);
}

void Tracker::trackLevelUp(
    const std::vector<BaseMoney>& accounts, const NameValuesContainer* additionalNVC, bool allStats, bool engaged)
{
    if (!requireInitialized())
        return;
    NameValuesContainer pairs;
    // As with game actions, a level-up without default player stats is not sent.
    if (!addPlayerStats(pairs))
        return;
    // One pair for each account, named after its currency: 250 of "gold" becomes balance_gold with
    // the value 250.000000.
    for (const BaseMoney& account : accounts)
        pairs.addPairWithName("balance_" + account.currency, format("%f", account.amount));
    if (additionalNVC)
        pairs.addNVC(*additionalNVC);
    pairs.addPairWithName("engaged", flag(engaged));
    analysisLogWithTag(LevelUp, &pairs, false, false);
}

void Tracker::trackMoneyTransactionWithType(const std::string& type, const BaseMoney& transaction,
    const std::string& subtype, double balance, bool allStats, bool engaged)
{
    if (!requireInitialized())
        return;
    NameValuesContainer pairs { "type", type, "currency", transaction.currency, "amount",
        format("%f", transaction.amount), "subtype", transaction.itemBaseMoney, "subtype", subtype };
    // NaN marks an unknown balance. A balance of 0 is a real value and is sent.
    if (!std::isnan(balance))
        pairs.addPairWithName("balance", format("%f", balance));
    addPlayerStatsIfSet(pairs);
    pairs.addPairWithName("engaged", flag(engaged));
    analysisLogWithTag(Money, &pairs, false, false);
}

// Reports one step of a loading sequence and asks for a flush. An elapsed time of 0 means that
// nothing was measured, as in the start steps, and leaves elapsed_time_ms out. A missing or empty
// path name becomes "default", and a missing result is sent as an empty value.
void Tracker::trackStepTimingWithContext(const std::string& context, const std::string& location, double elapsed,
    const std::optional<std::string>& pathName, const std::optional<std::string>& result)
{
    if (!requireInitialized())
        return;
    NameValuesContainer pairs { "context", context, "location", location, "path_name",
        pathName && !pathName->empty() ? *pathName : std::string(kDefaultPathName), "result", result.value_or("") };
    if (elapsed > 0)
        pairs.addPairWithName("elapsed_time_ms", format("%f", elapsed));
    analysisLogWithTag(StepTiming, &pairs, true, false);
}

void Tracker::trackStatChangeForStatName(const std::string& statName, std::int32_t amount, const std::string& context,
    const std::string& action, bool engaged)
{
    if (!requireInitialized())
        return;
    NameValuesContainer pairs { "stat_name", statName, "amount", format("%d", amount), "action", action, "context",
        context, "engaged", flag(engaged) };
    analysisLogWithTag(UserStatChange, &pairs, false, false);
}

// Called by the performance delegate for each sample. The loading totals are running sums over the
// session, not values for this sample, and are left out while they are 0. time_since_start is cut
// to whole milliseconds.
void Tracker::trackPerformanceWithFPS(std::int32_t fps, double memoryUsed)
{
    if (!requireInitialized())
        return;
    NameValuesContainer pairs { "fps", format("%.1d", fps), "memory_used", format("%.2f", memoryUsed),
        "time_since_start", format("%lld", static_cast<long long>(monotonicMs() - m_startTimeMs)) };
    addPlayerStatsIfSet(pairs);
    if (m_totalLoadedBytes != 0)
        pairs.addPairWithName("loaded_bytes", format("%f", m_totalLoadedBytes));
    if (m_totalLoadedTime != 0)
        pairs.addPairWithName("loading_time", format("%f", m_totalLoadedTime));
    analysisLogWithTag(Performance, &pairs, true, false);
}

void Tracker::trackUserInfoWithNetworkType(const std::string& networkType, const std::string& userLocale)
{
    if (!requireInitialized())
        return;
    const auto device = DeviceInfo::current();
    // The birthday and gender are sent with empty values, so their names still appear in the line.
    NameValuesContainer pairs { "birthday_date", "", "gender", "", "user_locale", userLocale, "network_type",
        networkType, "app_version", m_appVersion, "os_version", device->systemVersion(), "device_type", device->model(),
        "device_id", device->uniqueIdentifier() };
    analysisLogWithTag(UserInfo, &pairs, true, false);
}

void Tracker::trackSystem()
{
    if (!requireInitialized())
        return;
    const auto device = DeviceInfo::current();
    NameValuesContainer pairs { "app_version", m_appVersion, "manufacturer", kManufacturer, "os",
        device->systemVersion(), "player_type", device->model(), "platform_string", device->machine(), "fp_version",
        "" };
    analysisLogWithTag(System, &pairs, false, false);
}

void Tracker::trackTestImpression(const std::string& test, const std::string& variant, bool control)
{
    if (!requireInitialized())
        return;
    NameValuesContainer pairs { "test", test, "variant", control ? std::string("control") : variant };
    analysisLogWithTag(TestImpression, &pairs, false, false);
}

void Tracker::trackSendMessageWithTrackingCode(
    const std::string& trackingCode, const std::vector<std::string>& recipientIDs)
{
    // The initialization check comes first, so a call made too early logs its error even with no
    // recipients. An empty list then sends nothing.
    if (!requireInitialized() || recipientIDs.empty())
        return;
    std::string targets;
    // Joins the ids with commas: "7" and "9" become "7,9", and num_sent is 2.
    for (const std::string& id : recipientIDs) {
        if (!targets.empty())
            targets += ',';
        targets += id;
    }
    NameValuesContainer pairs { "tracking_code", trackingCode, "num_sent",
        format("%d", static_cast<int>(recipientIDs.size())), "send_timestamp", format("%f", RunLoop::main().now()),
        "target_user_id", targets };
    analysisLogWithTag(SendMessage, &pairs, false, false);
}

void Tracker::startTimingForKey(const std::string& key)
{
    if (key.empty()) {
        ConsoleLog::warning("WARNING Tracker.startTimingForKey: the key is nil");
        return;
    }
    // A key can time one thing at a time. A second start is refused and the first start time
    // stays, so the later end measures from the first start.
    if (m_startTimes.count(key)) {
        ConsoleLog::error("Timing has already been started for " + key);
        return;
    }
    m_startTimes[key] = monotonicMs();
}

std::optional<double> Tracker::getElapsedTimeForKey(const std::string& key)
{
    // An empty key answers 0 instead of nullopt, so endStep carries on and sends its step without
    // elapsed_time_ms.
    if (key.empty()) {
        ConsoleLog::warning("WARNING Tracker.getElapsedTimeForKey: the key is nil");
        return 0.0;
    }
    auto it = m_startTimes.find(key);
    if (it == m_startTimes.end()) {
        ConsoleLog::error("Key does not exist");
        return std::nullopt;
    }
    const double elapsed = monotonicMs() - it->second;
    // Reading a timing ends it. A second read of the same key finds nothing and logs an error,
    // while the key becomes free for a new start.
    m_startTimes.erase(it);
    return elapsed;
}

// Closes the page_load timing opened by initializeWithUserID. A second call finds no entry, logs
// an error and sends no step.
void Tracker::preloadComplete()
{
    if (!requireInitialized())
        return;
    const auto elapsed = getElapsedTimeForKey(std::string(kPageLoadKey));
    if (!elapsed)
        return;
    trackStepTimingWithContext(std::string(kPageLoadKey), kEnd, *elapsed);
}

// Shared second half of the loading steps: takes the time for the key, reports it, and adds to the
// totals. A start at 1000 ms and an end at 1250 ms with 4096 bytes report 250 and add 250 to the
// time and 4096 to the bytes. Steps with no bytes do not touch the totals, so the two sums cover
// the same loads. Callers check for initialization themselves.
void Tracker::endStep(
    const std::string& key, const std::string& context, const std::string& location, double bytesLoaded)
{
    const auto elapsed = getElapsedTimeForKey(key);
    if (!elapsed)
        return;
    trackStepTimingWithContext(context, location, *elapsed);
    if (bytesLoaded > 0) {
        m_totalLoadedBytes += bytesLoaded;
        m_totalLoadedTime += *elapsed;
    }
}

void Tracker::trackPageLoadStepForLocation(const std::string& location)
{
    trackStepTimingWithContext(std::string(kPageLoadKey), location, 0);
}

// For the label "map" the reported location is dataLoading_map_start, while the timing key is
// dataLoadingmap. trackDataLoadingEnd builds the same key, so both calls must pass the same label.
void Tracker::trackDataLoadingStart(const std::string& label)
{
    if (!requireInitialized())
        return;
    trackStepTimingWithContext(std::string(kPageLoadKey), "dataLoading_" + label + "_" + kStart, 0);
    startTimingForKey("dataLoading" + label);
}

void Tracker::trackDataLoadingEnd(double bytesLoaded, const std::string& label)
{
    if (!requireInitialized())
        return;
    endStep("dataLoading" + label, std::string(kPageLoadKey), "dataLoading_" + label + "_" + kEnd, bytesLoaded);
}

void Tracker::trackAssetLoadingStart(const std::string& label)
{
    if (!requireInitialized())
        return;
    trackStepTimingWithContext(std::string(kPageLoadKey), "assetLoading_" + label + "_" + kStart, 0);
    // The prefix keeps asset timings apart from data timings, so the same label may be in use for
    // both at once.
    startTimingForKey("assetLoading" + label);
}

void Tracker::trackAssetLoadingEnd(double bytesLoaded, const std::string& label)
{
    if (!requireInitialized())
        return;
    endStep("assetLoading" + label, std::string(kPageLoadKey), "assetLoading_" + label + "_" + kEnd, bytesLoaded);
}

// The location alone is the timing key; the block name only becomes the context. Two blocks that
// load the same location at the same time therefore share one key, and the second start is
// refused.
void Tracker::trackRuntimeLoadStepStartWithBlockName(const std::string& blockName, const std::string& location)
{
    if (!requireInitialized())
        return;
    trackStepTimingWithContext(blockName, location + "_" + kStart, 0);
    startTimingForKey(location);
}

void Tracker::trackRuntimeLoadStepEndWithBlockName(
    const std::string& blockName, double bytesLoaded, const std::string& location)
{
    if (!requireInitialized())
        return;
    endStep(location, blockName, location + "_" + kEnd, bytesLoaded);
}

void Tracker::trackSocialCallRequestWithLabel(const std::string& label)
{
    if (!requireInitialized())
        return;
    // The same string serves as the step's context and as its timing key, so the response must
    // carry the label of its request.
    const std::string key = "socialPlatformCall_" + label;
    trackStepTimingWithContext(key, kStart, 0);
    startTimingForKey(key);
}

void Tracker::trackSocialCallResponseWithLabel(const std::string& label)
{
    if (!requireInitialized())
        return;
    const std::string key = "socialPlatformCall_" + label;
    // No byte count is known for a social call; the 0 keeps it out of the loading totals.
    endStep(key, key, kEnd, 0);
}

void Tracker::flushLogQueue()
{
    if (m_logManager)
        m_logManager->flushQue();
}

std::string Tracker::analyticsURL() const
{
    return m_logManager ? m_logManager->url() : std::string();
}

void Tracker::startPerformanceMonitorWithIntervalSeconds(std::int32_t, std::int32_t)
{
    // The delegate is created on first use and kept after its last sample. By then it is no longer
    // running, so the monitor can be started again with the same object.
    if (!m_performance)
        m_performance = PerformanceDelegate::initWithTracker(this);
    if (m_performance->running()) {
        ConsoleLog::error("Can not start performance monitor while it is already running.");
        return;
    }
    m_performance->startPMWithTrackInterval(kPerformanceSchedule);
}

void Tracker::stopPerformanceMonitor()
{
    if (m_performance)
        m_performance->stopPM();
}

// Takes the tracker back to its state before initialization, apart from the default player stats,
// which stay, and the flag that quiets the next start. Open timings are forgotten, so an end call
// that arrives later finds no entry.
void Tracker::onDesync()
{
    m_desync = true;
    // Sampling stops before the log manager goes away, so no sample comes due without one.
    stopPerformanceMonitor();
    m_initialized = false;
    m_totalLoadedTime = 0;
    m_totalLoadedBytes = 0;
    m_appVersion.clear();
    m_startTimes.clear();
    if (m_logManager)
        m_logManager->close();
    m_logManager.reset();
    m_commonPairs = NameValuesContainer();
    m_performance.reset();
}

} // namespace tessaly
