/*
 * Shows a list of offers fetched from a wall address under the store's URL and reports the ones
 * the player completes. offersViewWithFrame hands out one shared view and starts reloadOffers,
 * whose answer showOffers turns into rows. A row's button leads to completeOffer, which posts the
 * offer's id, announces the credited amounts as a notification and reloads the list, so the rows
 * follow the server's state and not a local guess. Connecting is separate from this and sends no
 * request.
 */
#include "services/OfferWallClient.h"

#include "foundation/ConsoleLog.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/StringUtils.h"
#include "services/BoundedFetch.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace tessaly {

OfferWallClient& OfferWallClient::sharedClient()
{
    static OfferWallClient client;
    return client;
}

// Two non-empty strings are all that success takes. The result is fixed now but announced from the
// run loop, so the caller returns before m_connected changes and the notification is posted.
void OfferWallClient::requestConnect(std::string publisherId, std::string key)
{
    m_publisherId = std::move(publisherId);
    m_key = std::move(key);
    ++m_connectRequests;
    bool ok = !m_publisherId.empty() && !m_key.empty();
    RunLoop::main().performAfterDelay(0, [this, ok] {
        m_connected = ok;
        NotificationCenter::defaultCenter().post(ok ? kConnectSucceededNotification : kConnectFailedNotification, this);
    });
}

std::shared_ptr<View> OfferWallClient::offersViewWithFrame(const Rect& frame)
{
    // Counts the calls, not the views: the view itself is made once and then reused with a new
    // frame.
    ++m_viewsMade;
    if (!m_sharedView) {
        m_sharedView = std::make_shared<View>(frame);
        m_sharedView->setAccessibilityIdentifier("offerWall");
    }
    // The frame is set before the reload because showOffers lays the rows out from the view's
    // width when the answer arrives.
    m_sharedView->setFrame(frame);
    reloadOffers();
    return m_sharedView;
}

// An empty store address gives an empty result instead of a bare path; reloadOffers and
// completeOffer take that as no wall and send nothing.
std::string OfferWallClient::wallURL() const
{
    const std::string store = m_storeURL ? m_storeURL() : std::string();
    return store.empty() ? store : store + "/offerwall";
}

void OfferWallClient::reloadOffers()
{
    const std::string url = wallURL();
    if (url.empty() || !m_sharedView)
        return;
    fetchBounded(
        UrlRequest(url), kMaxAnswer,
        [this](FetchedAnswer answer) {
            if (answer.status != 200) {
                ConsoleLog::warning("The offer wall answered " + std::to_string(answer.status) + ".");
                return;
            }
            showOffers(answer.body);
        },
        [](const std::string& error) { ConsoleLog::warning("The offer wall cannot be reached: " + error); },
        "the offer wall cannot be reached", std::weak_ptr<const void>(m_alive));
}

void OfferWallClient::showOffers(const std::string& answer)
{
    const nlohmann::json json = nlohmann::json::parse(answer, nullptr, false);
    // The contains test has to come first: on a const json object, operator[] must not be used
    // with a missing key.
    const nlohmann::json* offers = json.is_object() && json.contains("offers") ? &json["offers"] : nullptr;
    if (!offers || !offers->is_array()) {
        ConsoleLog::warning("The offer wall's answer lists no offers.");
        return;
    }
    // Runs over a copy, since removing a row changes the view's own list. The old rows go only now
    // that the answer has proved usable, so a bad one leaves the last list on screen.
    for (const auto& row : std::vector(m_sharedView->subviews()))
        row->removeFromSuperview();
    m_offersShown = 0;
    const double width = m_sharedView->bounds().size.width;
    for (const auto& offer : *offers) {
        if (!offer.is_object())
            continue;
        const auto field = [&](const char* key) {
            const auto found = offer.find(key);
            return found != offer.end() && found->is_string() ? found->get<std::string>() : std::string();
        };
        const std::string id = field("id");
        // A local text found under the offer's id wins over the title the server sent.
        const std::string title = id.empty() ? std::string() : text(id, field("title"));
        const auto gold = offer.find("gold");
        // An offer without an id, a title or a whole-number gold is left out; a gold of 5.5 or "5"
        // does not count.
        if (id.empty() || title.empty() || gold == offer.end() || !gold->is_number_integer())
            continue;
        const auto completed = offer.find("completed");
        const bool done = completed != offer.end() && completed->is_boolean() && completed->get<bool>();
        // Placed by the rows shown so far, so a skipped offer leaves no gap: the third row starts
        // at 10 + 70 * 2 = 150. For a view 320 wide the row is 300 wide, its labels end at 172 and
        // its button spans 180 to 290.
        auto row = std::make_shared<View>(Rect { 10, 10 + 70.0 * m_offersShown, width - 20, 60 });
        row->setBackgroundColor(::tessaly::Color::rgba(1.0, 0.93, 0.8));
        row->setCornerRadius(8);
        row->setAccessibilityIdentifier("offerWall.offer-" + id);
        auto name = std::make_shared<Label>(Rect { 12, 4, width - 160, 30 });
        name->setText(title);
        name->setFont(Font::system(18));
        row->addSubview(name);
        auto reward = std::make_shared<Label>(Rect { 12, 32, width - 160, 24 });
        // The %d is replaced as plain text, not formatted, so a gold of 50 with the fallback text
        // reads "+50".
        reward->setText(replaceAll(text("gold_reward", "+%d"), "%d", std::to_string(gold->get<long long>())));
        reward->setFont(Font::system(15));
        reward->setTextColor(::tessaly::Color::rgba(0.6, 0.4, 0.0));
        row->addSubview(reward);
        auto button = std::make_shared<Button>(Rect { width - 140, 10, 110, 40 });
        button->setAccessibilityIdentifier("offerWall.complete-" + id);
        button->setTitle(done ? text("completed", "✓") : text("complete", "+"));
        button->setBackgroundColor(done ? ::tessaly::Color::gray() : ::tessaly::Color::rgba(0.26, 0.55, 0.23));
        button->setCornerRadius(8);
        button->setEnabled(!done);
        // The id is captured by value, as the button outlives this pass of the loop.
        button->addTarget([this, id](Control&) { completeOffer(id); }, ControlEventTouchUpInside);
        row->addSubview(button);
        m_sharedView->addSubview(row);
        ++m_offersShown;
    }
}

// An empty text counts as not found, so the fallback is used for it as well.
std::string OfferWallClient::text(std::string_view key, std::string fallback) const
{
    std::optional<std::string> found = m_texts ? m_texts(key) : std::nullopt;
    return found && !found->empty() ? *found : fallback;
}

void OfferWallClient::completeOffer(const std::string& offer)
{
    const std::string url = wallURL();
    if (url.empty())
        return;
    UrlRequest request(url + "/complete", "POST");
    request.setHeader("Content-Type", "application/json");
    request.setBody(nlohmann::json({ { "offer", offer } }).dump());
    fetchBounded(
        std::move(request), kMaxAnswer,
        [this, offer](FetchedAnswer answer) {
            const nlohmann::json json = nlohmann::json::parse(answer.body, nullptr, false);
            // A missing or non-integer number becomes 0, so the notification carries both amounts
            // in any case.
            const auto number = [&](const char* key) -> long long {
                return json.is_object() && json.contains(key) && json[key].is_number_integer()
                    ? json[key].get<long long>()
                    : 0;
            };
            if (answer.status != 200 || !json.is_object()) {
                ConsoleLog::warning(
                    "The offer wall refused the offer " + offer + " (" + std::to_string(answer.status) + ").");
                return;
            }
            NotificationCenter::defaultCenter().post(kOfferCompletedNotification, this,
                Value::dictionary({ { "offer", Value(offer) }, { "credited", Value::integer(number("credited")) },
                    { "gold", Value::integer(number("gold")) } }));
            // Fetches the list anew so that the completed offer's row shows what the server now
            // says of it.
            reloadOffers();
        },
        [offer](const std::string& error) {
            ConsoleLog::warning("The offer wall cannot complete the offer " + offer + ": " + error);
        },
        "the offer wall cannot be reached", std::weak_ptr<const void>(m_alive));
}

// Only takes the view off the screen; it keeps its rows, and offersViewWithFrame hands out the
// same one again.
void OfferWallClient::removeSharedViewFromSuperview()
{
    if (m_sharedView)
        m_sharedView->removeFromSuperview();
}

void OfferWallClient::reset()
{
    *this = OfferWallClient();
}

} // namespace tessaly
