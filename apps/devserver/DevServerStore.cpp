// The purchase store stand-in, its control routes and the server's state file.
//   GET  /store/products?ids=A,B     {"products": [{"id", "title", "description", "price", "locale"}],
//                                     "invalid": [ids]} from the content's "store/products.json"
//   POST /store/pay {"product", "device_id", "payment"}
//                                    {"transaction", "state", "receipt", "product", "payment"} under
//                                    the next outcome; 404 for a product the catalogue does not
//                                    hold. "device_id" (the installation identifier) and "payment"
//                                    (the client's own identifier of it) may be left out.
//   GET  /store/unfinished?device_id=D  {"transactions": [payments as /pay answers them]}: the
//                                    device's transactions not finished (a paid one until its
//                                    receipt is credited), oldest first
//   POST /store/finish {"device_id", "transaction"}  the device is done with the transaction
// The store's routes meet the fault rules whose "path" names them.
// A body field of the wrong type is answered 400 naming it.
//   GET  /store/transaction?id=T     the transaction's state now (a deferred one is approved)
//   POST /_control/store/next {"outcome": "purchased"|"failed"|"cancelled"|"deferred"}
//   POST /_control/player {"name"}   reseeds the player from "players/NAME.json" ({"user": members
//                                    of the user record, "rules": members of the game rules,
//                                    "placed": [{"mdid", members of that placed building}],
//                                    "missionsFirst": {"stid": [mids its chapter lists first]}})
//   GET  /_control/store             the receipts issued and whether each was credited

#include "AmfJson.h"
#include "DevServer.h"
#include "SavedState.h"
#include "foundation/FileUtils.h"
#include "foundation/JsonField.h"
#include "foundation/StringUtils.h"

#include <set>

namespace tessaly::devserver {

namespace {

using StoreJson = nlohmann::json;

void storeAnswer(HttpResponse& response, const StoreJson& json, int status = 200)
{
    response.status = status;
    response.setContent(json.dump(-1, ' ', false, StoreJson::error_handler_t::replace), "application/json");
}

StoreJson paymentJson(const StoreState::Payment& payment)
{
    return { { "transaction", payment.transaction }, { "state", payment.state }, { "receipt", payment.receipt },
        { "product", payment.product }, { "payment", payment.payment } };
}

std::pair<int, std::string> storeBody(const StoreJson& json, int status = 200)
{
    return { status, json.dump(-1, ' ', false, StoreJson::error_handler_t::replace) };
}

// A change the state file could not take: refused, so the client neither shows it nor forgets it.
std::pair<int, std::string> unsavedBody(const Status& saved)
{
    return storeBody(
        { { "error", "the server cannot save the change now (" + saved.error() + "); nothing changed" } }, 503);
}

// A content file's JSON; discarded when missing or broken.
StoreJson contentJson(const ContentFolder& content, std::string_view relativePath)
{
    const auto file = content.file(relativePath);
    if (!file)
        return StoreJson(StoreJson::value_t::discarded);
    auto text = readTextFile(*file);
    return text ? StoreJson::parse(*text, nullptr, false) : StoreJson(StoreJson::value_t::discarded);
}

} // namespace

void DevServer::addStoreRoutes()
{
    HttpFront& server = *m_server;
    const std::string store(kStorePrefix);
    server.get(store + "/products", [this](const HttpRequest& request, HttpResponse& response) {
        const StoreJson catalogue = contentJson(m_content, "store/products.json");
        if (!catalogue.is_array())
            return storeAnswer(response, { { "error", "no store/products.json in the content" } }, 404);
        std::set<std::string> asked;
        const std::string ids = request.parameter("ids");
        for (std::size_t start = 0; start <= ids.size();) {
            const std::size_t comma = std::min(ids.find(',', start), ids.size());
            if (comma > start)
                asked.insert(ids.substr(start, comma - start));
            start = comma + 1;
        }
        StoreJson products = StoreJson::array();
        std::set<std::string> found;
        for (const auto& product : catalogue) {
            const auto id = readJsonField(product, "id", std::string(), "store/products.json");
            if (!id.value.empty() && asked.count(id.value)) {
                products.push_back(product);
                found.insert(id.value);
            }
        }
        StoreJson invalid = StoreJson::array();
        for (const std::string& id : asked)
            if (!found.count(id))
                invalid.push_back(id);
        storeAnswer(response, { { "products", products }, { "invalid", invalid } });
    });
    server.post(store + "/pay", [this](const HttpRequest& request, HttpResponse& response) {
        answerStoreRoute(request, response, [&]() -> std::pair<int, std::string> {
            const StoreJson body = StoreJson::parse(request.body, nullptr, false);
            const auto product = readJsonField(body, "product", std::string(), "/store/pay");
            const auto device = readJsonField(body, "device_id", std::string(), "/store/pay");
            const auto payment = readJsonField(body, "payment", std::string(), "/store/pay");
            if (product.wrongType)
                return storeBody({ { "error", product.complaint("product") } }, 400);
            if (device.wrongType)
                return storeBody({ { "error", device.complaint("device_id") } }, 400);
            if (payment.wrongType)
                return storeBody({ { "error", payment.complaint("payment") } }, 400);
            if (!body.is_object() || !product.present)
                return storeBody({ { "error", "the body is {\"product\": id}" } }, 400);
            // A product the catalogue does not hold is sold by no one.
            if (!StoreState::catalogue(m_content).contains(product.value))
                return storeBody({ { "error", "no product " + product.value + " in the catalogue" } }, 404);
            StoreState::Payment paid;
            if (Status saved = commitChange([&] { paid = m_store.pay(product.value, device.value, payment.value); });
                !saved)
                return unsavedBody(saved);
            return storeBody(paymentJson(paid));
        });
    });
    // The offer wall's stand-in: the demo offers, and an offer completed, whose gold the player
    // gets once.
    server.get(store + "/offerwall", [this](const HttpRequest&, HttpResponse& response) {
        const StoreJson offers = contentJson(m_content, "store/offerwall.json");
        if (!offers.is_array())
            return storeAnswer(response, { { "error", "no store/offerwall.json in the content" } }, 404);
        StoreJson listed = StoreJson::array();
        for (const auto& offer : offers) {
            const auto id = readJsonField(offer, "id", std::string(), "store/offerwall.json");
            if (id.value.empty())
                continue;
            StoreJson entry = offer;
            entry["completed"] = m_store.wallOfferCompleted(id.value);
            listed.push_back(entry);
        }
        storeAnswer(response, { { "offers", listed } });
    });
    server.post(store + "/offerwall/complete", [this](const HttpRequest& request, HttpResponse& response) {
        answerStoreRoute(request, response, [&]() -> std::pair<int, std::string> {
            const StoreJson body = StoreJson::parse(request.body, nullptr, false);
            const auto offer = readJsonField(body, "offer", std::string(), "/store/offerwall/complete");
            if (offer.wrongType)
                return storeBody({ { "error", offer.complaint("offer") } }, 400);
            if (!body.is_object() || offer.value.empty())
                return storeBody({ { "error", "the body is {\"offer\": id}" } }, 400);
            std::int64_t gold = 0;
            const StoreJson offers = contentJson(m_content, "store/offerwall.json");
            bool known = false;
            for (const auto& listed : offers.is_array() ? offers : StoreJson::array())
                if (readJsonField(listed, "id", std::string(), "store/offerwall.json").value == offer.value) {
                    known = true;
                    gold = readJsonField(listed, "gold", std::int64_t(0), "store/offerwall.json").value;
                }
            if (!known || gold <= 0)
                return storeBody({ { "error", "no offer " + offer.value + " on the wall" } }, 404);
            std::int64_t credited = 0;
            bool fits = true;
            const Status saved = commitChange([&] {
                if (!m_store.completeWallOffer(offer.value))
                    return;
                if (!m_state.creditGold(gold)) {
                    m_store.forgetWallOffer(offer.value);
                    fits = false;
                    return;
                }
                credited = gold;
            });
            if (!saved)
                return unsavedBody(saved);
            if (!fits)
                return storeBody({ { "error", "the gold does not fit the player's balance" } }, 409);
            return storeBody({ { "offer", offer.value }, { "credited", credited }, { "gold", m_state.realCash() } });
        });
    });
    server.get(store + "/unfinished", [this](const HttpRequest& request, HttpResponse& response) {
        answerStoreRoute(request, response, [&] {
            const std::string device = request.parameter("device_id");
            if (device.empty())
                return storeBody({ { "error", "device_id is required" } }, 400);
            StoreJson list = StoreJson::array();
            for (const StoreState::Payment& payment : m_store.unfinished(device))
                list.push_back(paymentJson(payment));
            return storeBody({ { "transactions", list } });
        });
    });
    server.post(store + "/finish", [this](const HttpRequest& request, HttpResponse& response) {
        answerStoreRoute(request, response, [&] {
            const StoreJson body = StoreJson::parse(request.body, nullptr, false);
            const auto device = readJsonField(body, "device_id", std::string(), "/store/finish");
            const auto transaction = readJsonField(body, "transaction", std::string(), "/store/finish");
            if (device.wrongType || transaction.wrongType || !body.is_object())
                return storeBody({ { "error", "the body is {\"device_id\": id, \"transaction\": id}" } }, 400);
            bool known = false;
            if (Status saved = commitChange([&] { known = m_store.finish(device.value, transaction.value); }); !saved)
                return unsavedBody(saved);
            if (!known)
                return storeBody({ { "error", "no transaction of this device" } }, 404);
            return storeBody({ { "finished", transaction.value } });
        });
    });
    server.get(store + "/transaction", [this](const HttpRequest& request, HttpResponse& response) {
        std::optional<StoreState::Payment> payment;
        if (Status saved = commitChange([&] { payment = m_store.transaction(request.parameter("id")); }); !saved)
            return storeAnswer(response, { { "error", unsavedBody(saved).second } }, 503);
        if (!payment)
            return storeAnswer(response, { { "error", "unknown transaction" } }, 404);
        storeAnswer(response, paymentJson(*payment));
    });

    const std::string control = "/_control";
    server.post(control + "/store/next", [this](const HttpRequest& request, HttpResponse& response) {
        const StoreJson body = StoreJson::parse(request.body, nullptr, false);
        const auto read = readJsonField(body, "outcome", std::string(), "/_control/store/next");
        if (read.wrongType)
            return storeAnswer(response, { { "error", read.complaint("outcome") } }, 400);
        const std::string& outcome = read.value;
        if (!m_store.setNextOutcome(outcome))
            return storeAnswer(
                response, { { "error", "\"outcome\" is purchased, failed, cancelled or deferred" } }, 400);
        storeAnswer(response, { { "next", outcome } });
    });
    server.get(control + "/store", [this](const HttpRequest&, HttpResponse& response) {
        auto json = AmfJson::fromValue(m_store.saved());
        storeAnswer(response, json ? StoreJson::parse(json->dump()) : StoreJson::object());
    });
    server.post(control + "/player", [this](const HttpRequest& request, HttpResponse& response) {
        const StoreJson body = StoreJson::parse(request.body, nullptr, false);
        const auto read = readJsonField(body, "name", std::string(), "/_control/player");
        if (read.wrongType)
            return storeAnswer(response, { { "error", read.complaint("name") } }, 400);
        const std::string& name = read.value;
        Status seeded;
        if (Status saved = commitChange([&] { seeded = reseedPlayer(name); }); !saved)
            return storeAnswer(response, { { "error", saved.error() } }, 503);
        if (!seeded)
            return storeAnswer(response, { { "error", seeded.error() } }, 409);
        storeAnswer(response, { { "player", name } });
    });
}

void DevServer::answerStoreRoute(
    const HttpRequest& request, HttpResponse& response, const std::function<std::pair<int, std::string>()>& carryOut)
{
    const std::optional<FaultRule> fault = m_faults.take(request.path, {}, false, true);
    if (fault && fault->delayMs > 0 && !m_holds.sleep(std::chrono::milliseconds(fault->delayMs)))
        return storeAnswer(response, { { "error", "the server is stopping" } }, 503);
    if (fault && fault->hold && m_holds.wait() != HoldGate::Outcome::Released)
        return storeAnswer(response, { { "error", "the request was not released" } }, 503);
    if (fault && fault->kind == FaultKind::Drop) {
        response.dropConnection = true;
        return;
    }
    auto [status, body] = carryOut();
    deliver(response, Answer { status, "application/json", std::move(body) }, fault);
}

Status DevServer::reseedPlayer(const std::string& name)
{
    if (!DevServerSettings::isPlayerName(name))
        return Status::failure(DevServerSettings::kPlayerNameRule);
    const StoreJson player = contentJson(m_content, "players/" + name + ".json");
    if (!player.is_object())
        return Status::failure("no players/" + name + ".json in the content");
    auto members = AmfJson::toValue(AmfJson::Json::parse(player.dump()));
    if (!members)
        return Status::failure(members.error());
    m_state.reset();
    if (Status seeded = m_gateway.seedPlayer(); !seeded)
        return seeded;
    m_state.overrideUser((*members)["user"]);
    m_state.overrideRules((*members)["rules"]);
    m_state.overridePlaced((*members)["placed"]);
    m_state.overrideMissionsFirst((*members)["missionsFirst"]);
    return {};
}

Status DevServer::restoreState(bool& restored)
{
    restored = false;
    if (!m_stateFile.isEnabled())
        return {};
    if (Status claimed = m_stateFile.claim(); !claimed)
        return Status::failure("--state: " + claimed.error());
    auto read = m_stateFile.read();
    if (!read)
        return Status::failure("--state: " + read.error());
    if (!*read)
        return {};
    const Value& saved = **read;
    // A state of another shape or with amounts out of range is refused whole, and the file left as
    // it is: playing on would replace what it holds at the first change.
    if (Status checked = checkSavedState(saved); !checked)
        return Status::failure(
            "--state: " + m_stateFile.path().string() + ": " + checked.error() + "; the file is left as it is");
    restored = true;
    if (saved["player"]["seeded"].isBool() && saved["player"]["seeded"].asBool()) {
        if (Status seeded = m_gateway.seedPlayer(); !seeded)
            return Status::failure("--state: " + seeded.error());
    }
    m_state.restore(saved["player"]);
    m_gateway.socialState().restore(saved["social"]);
    m_store.restore(saved["store"]);
    if (m_stateFile.holdsJson()) {
        // The JSON form the server kept before: read this once, from here on the database.
        if (Status converted = m_stateFile.convert(saved); !converted)
            return Status::failure("--state: " + converted.error());
        std::fprintf(stderr,
            "tessaly-devserver: converted %s from JSON to its database (read once; "
            "tessaly-devserver --dump-state FILE prints it as JSON)\n",
            m_stateFile.path().c_str());
    }
    m_socialWritten = m_gateway.socialState().changes();
    return {};
}

Status DevServer::persistState()
{
    if (!m_stateFile.isEnabled())
        return {};
    // The player and the store are the player's own and small; the social circle (thousands of
    // neighbours) is taken only when a call changed it. Counted before it is taken: a change
    // made meanwhile is taken again next time.
    SocialState& social = m_gateway.socialState();
    const std::uint64_t socialChanges = social.changes();
    std::vector<std::pair<std::string, Value>> parts { { "player", m_state.saved() }, { "store", m_store.saved() } };
    const bool socialToo = socialChanges != m_socialWritten || !m_stateFile.holdsPart("social");
    if (socialToo)
        parts.emplace_back("social", social.saved());
    Status written = m_stateFile.write(parts);
    if (!written)
        std::fprintf(stderr, "tessaly-devserver: the state file cannot be written: %s\n", written.error().c_str());
    else if (socialToo)
        m_socialWritten = socialChanges;
    return written;
}

void DevServer::undoUnsaved()
{
    // The transaction was rolled back: the disk holds the state before the change, and the parts
    // the change may have touched are taken back from it.
    auto player = m_stateFile.committedPart("player");
    const Value playerPart = player && *player ? **player : Value::dictionary({ { "seeded", Value(false) } });
    // A player seeded by the refused change goes back to unseeded; the next call seeds it again.
    if (!playerPart["seeded"].isBool() || !playerPart["seeded"].asBool())
        m_state.reset();
    m_state.restore(playerPart);
    auto store = m_stateFile.committedPart("store");
    m_store.restore(store && *store ? **store : Value::dictionary());
    SocialState& social = m_gateway.socialState();
    if (social.changes() != m_socialWritten) {
        auto held = m_stateFile.committedPart("social");
        social.reset();
        if (held && *held)
            social.restore(**held);
        m_socialWritten = held && *held ? social.changes() : m_socialWritten;
    }
}

Status DevServer::commitChange(const std::function<void()>& change)
{
    std::lock_guard commit(m_commitMutex);
    change();
    if (!m_stateFile.isEnabled())
        return {};
    Status written = persistState();
    if (!written)
        undoUnsaved();
    return written;
}

} // namespace tessaly::devserver
