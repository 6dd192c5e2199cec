/*
 * Loads the gift catalogue into a locked and an unlocked list, and keeps on disk the times at
 * which neighbours were sent gifts. getAllGifts and the foreground observer both go through
 * loadCatalogue, whose reply comes back to one of the two execution callbacks. These set or clear
 * m_catalogueMissing, which decides whether a return to the foreground asks again, and release a
 * waiting start-up through endStartupLoad. GiftStamps stands apart from the catalogue: record adds
 * to the file after a send, load reads it, and isEligible judges one user against what was loaded.
 */
#include "social/GiftManager.h"

#include "amf/KeyedDecoder.h"
#include "foundation/ApplicationHome.h"
#include "foundation/PropertyList.h"
#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/vo/RecordFields.h"
#include "shell/IMainViewController.h"
#include "social/GiftActions.h"
#include "social/GiftVO.h"
#include "social/SocialSession.h"

namespace tessaly {

namespace {

void refill(std::vector<std::shared_ptr<GiftVO>>& list, const Value& gifts)
{
    // Cleared before the type check, so a value that is no array leaves the list empty instead of
    // keeping old gifts.
    list.clear();
    if (!gifts.isArray())
        return;
    std::size_t index = 0;
    for (const Value& item : gifts.items()) {
        // A record the reply's parser made, or the same keys read by name.
        if (auto gift = recordFrom<GiftVO>(item))
            list.push_back(std::move(gift));
        else if (item.isKeyed())
            list.push_back(std::make_shared<GiftVO>(KeyedDecoder(item)));
        else
            traceSkippedListEntry(index, item);
        // Counts skipped entries as well, so the traced index is the position in the reply and not
        // in the list.
        ++index;
    }
}

// A list worth taking: present and holding at least one entry.
const Value* nonEmptyList(const Value& payload, const char* key)
{
    const Value* list = payload.isKeyed() ? payload.find(key) : nullptr;
    if (!list || list->isNullish())
        return nullptr;
    if ((list->isArray() || list->isVector()) && list->items().empty())
        return nullptr;
    return list;
}

} // namespace

std::shared_ptr<GiftManager> GiftManager::sharedInstance()
{
    return SocialSession::currentGiftManager();
}

GiftManager::GiftManager(std::weak_ptr<ServerSession> server)
    : m_server(std::move(server))
{
}

GiftManager::~GiftManager() = default;

void GiftManager::init()
{
    // weak_from_this yields an empty pointer inside a constructor, which is why this is a separate
    // step to run once a shared_ptr owns the manager. The weak capture keeps the observer from
    // prolonging the manager's life.
    std::weak_ptr<GiftManager> weak = weak_from_this();
    m_foreground = NotificationCenter::defaultCenter().observe(
        IMainViewController::kUserDataUpdatedInEnteringForeground, nullptr, [weak](const Notification&) {
            auto self = weak.lock();
            // The flag falls only when a load completes, so each return to the foreground asks
            // again for as long as loads keep failing.
            if (self && self->m_catalogueMissing)
                self->loadCatalogue();
        });
}

void GiftManager::getAllGifts(StartupDone done)
{
    // Set before the request goes out, so that the reply finds both the flag and the callback in
    // place.
    m_startupLoad = true;
    m_startupDone = std::move(done);
    loadCatalogue();
}

void GiftManager::loadCatalogue()
{
    TRACE_SCOPE(kTraceInfo, "retry={}", m_catalogueMissing);
    ServerSession::of(m_server).actions()->execute<GetAllGiftsAction>(kGetAllGiftsActionId, weak_from_this());
}

void GiftManager::endStartupLoad()
{
    // Only the start-up's own load moves the start-up on; a later retry ends quietly.
    if (!m_startupLoad)
        return;
    // Lowered before the report, so a reply handled while the callback runs cannot report a second
    // time.
    m_startupLoad = false;
    StartupDone::reportOnce(m_startupDone);
}

void GiftManager::executionCompletedWithActionId(int actionId, const Value& object)
{
    if (actionId != kGetAllGiftsActionId)
        return;
    // Any completed reply counts as loaded, even one without usable lists; only a failure leads to
    // another request.
    m_catalogueMissing = false;
    const Value* payload = object.isKeyed() ? object.find("payload") : nullptr;
    if (payload && payload->isKeyed()) {
        // An absent, null or empty list is passed over, because refill clears first and would
        // throw away the gifts already held.
        if (const Value* locked = nonEmptyList(*payload, GiftsVO::kLockedKey))
            updateLockedGiftsData(*locked);
        if (const Value* unlocked = nonEmptyList(*payload, GiftsVO::kUnlockedKey))
            updateUnLockedGiftsData(*unlocked);
    }
    TRACE_LINE(kTraceInfo, "gift catalogue: {} unlocked, {} locked", m_unlocked.size(), m_locked.size());
    endStartupLoad();
}

bool GiftManager::executionFailedWithActionId(int actionId, const Value&)
{
    if (actionId != kGetAllGiftsActionId)
        return false;
    // The game runs without gifts rather than wait on a load it can do without.
    TRACE_LINE(kTraceErr, "gift catalogue not loaded; asked again on the next return to the foreground");
    m_catalogueMissing = true;
    endStartupLoad();
    return false;
}

void GiftManager::updateLockedGiftsData(const Value& gifts)
{
    refill(m_locked, gifts);
}

void GiftManager::updateUnLockedGiftsData(const Value& gifts)
{
    refill(m_unlocked, gifts);
}

// ---- Stamps

std::filesystem::path GiftStamps::path()
{
    // Without a home the path is empty, which load takes as no file and record as nothing to write
    // to.
    auto home = ApplicationHome::current();
    return home ? home->cachesFolder() / kFileName : std::filesystem::path();
}

std::optional<Value> GiftStamps::load()
{
    const auto file = path();
    std::error_code error;
    if (file.empty() || !std::filesystem::exists(file, error))
        return std::nullopt;
    auto read = PropertyList::fromFile(file);
    if (!read || !read->isKeyed()) {
        TRACE_LINE(kTraceWarn, "the gift stamps cannot be read; every neighbour may be sent a gift");
        // Differs from no file in form only: isEligible finds no stamp in the empty dictionary and
        // counts from 0.
        return Value::dictionary();
    }
    return std::move(read.value());
}

bool GiftStamps::record(const Value& reply)
{
    const Value* payload = reply.isKeyed() ? reply.find("payload") : nullptr;
    const Value* receivers = payload && payload->isKeyed() ? payload->find("recievers") : nullptr;
    if (!receivers || !(receivers->isArray() || receivers->isVector())) {
        TRACE_LINE(kTraceWarn, "the send reply names no receivers");
        return false;
    }
    const Value* serverTime = reply.find("serverTime");
    // Narrowed to float to match isEligible, which compares in the same precision. A reply without
    // a time stamps 0, which reads there like no stamp.
    const float sent = serverTime ? static_cast<float>(doubleValueOf(*serverTime)) : 0.0F;
    const auto file = path();
    if (file.empty())
        return false;
    Value stamps = Value::dictionary();
    std::error_code error;
    // Earlier stamps are read first because the whole file is rewritten below. Starting from an
    // empty dictionary over an unreadable file would lose the stamps of neighbours not in this
    // reply.
    if (std::filesystem::exists(file, error)) {
        auto read = PropertyList::fromFile(file);
        if (!read || !read->isKeyed()) {
            TRACE_LINE(kTraceErr, "the gift stamps cannot be read; they are left as they are");
            return false;
        }
        stamps = std::move(read.value());
    }
    for (const Value& receiver : receivers->items()) {
        const std::string uid = stringValueOf(receiver);
        if (!uid.empty())
            stamps.set(uid, Value(static_cast<double>(sent)));
    }
    // The error is not checked here, since a folder that could not be made shows up as a failed
    // write just below.
    std::filesystem::create_directories(file.parent_path(), error);
    const auto written = PropertyList::writeFile(file, stamps, PropertyList::Format::Xml);
    if (!written) {
        TRACE_LINE(kTraceErr, "the gift stamps were not written: {}", written.error());
        return false;
    }
    return true;
}

bool GiftStamps::isEligible(const std::optional<Value>& stamps, const std::string& userId, double now)
{
    // Tested before the stamps, so this id is refused even when there is no file.
    if (userId == kNoUser)
        return false;
    if (!stamps)
        return true;
    const Value* stamp = stamps->isKeyed() ? stamps->find(userId) : nullptr;
    const float sent = stamp && !stamp->isNullish() ? static_cast<float>(doubleValueOf(*stamp)) : 0.0F;
    // A stamp of 1700000000 gives 80000 at 1700080000, which is too soon, and 86400 at 1700086400,
    // which is allowed. Floats of that size move in steps of 128, so the limit is not exact to the
    // second. A user without a stamp counts from 0 and passes at any such time.
    return static_cast<float>(now) - sent >= kDay;
}

} // namespace tessaly
