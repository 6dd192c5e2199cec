// The purchase store stand-in, its control routes and the server's state file.
//   GET  /store/products?ids=A,B     {"products": [{"id", "title", "description", "price", "locale"}],
//                                     "invalid": [ids]} from the content's "store/products.json"
//   POST /store/pay {"product"}      {"transaction", "state", "receipt"} under the next outcome;
//                                    404 for a product the catalogue does not hold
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
#include "foundation/FileUtils.h"
#include "foundation/JsonField.h"
#include "foundation/StringUtils.h"

#include <httplib.h>

#include <set>

namespace tessaly::devserver {

namespace {

using StoreJson = nlohmann::json;

void storeAnswer(httplib::Response& response, const StoreJson& json, int status = 200)
{
    response.status = status;
    response.set_content(json.dump(-1, ' ', false, StoreJson::error_handler_t::replace), "application/json");
}

StoreJson paymentJson(const StoreState::Payment& payment)
{
    return { { "transaction", payment.transaction }, { "state", payment.state }, { "receipt", payment.receipt } };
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
    httplib::Server& server = *m_server;
    const std::string store(kStorePrefix);
    server.Get(store + "/products", [this](const httplib::Request& request, httplib::Response& response) {
        const StoreJson catalogue = contentJson(m_content, "store/products.json");
        if (!catalogue.is_array())
            return storeAnswer(response, { { "error", "no store/products.json in the content" } }, 404);
        std::set<std::string> asked;
        const std::string ids = request.get_param_value("ids");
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
    // Bodies are read through bounded(), as every other POST route of the server: the library tries
    // such routes first.
    server.Post(store + "/pay", bounded([this](const httplib::Request& request, httplib::Response& response) {
        const StoreJson body = StoreJson::parse(request.body, nullptr, false);
        const auto product = readJsonField(body, "product", std::string(), "/store/pay");
        if (product.wrongType)
            return storeAnswer(response, { { "error", product.complaint("product") } }, 400);
        if (!body.is_object() || !product.present)
            return storeAnswer(response, { { "error", "the body is {\"product\": id}" } }, 400);
        // A product the catalogue does not hold is sold by no one.
        if (!StoreState::catalogue(m_content).contains(product.value))
            return storeAnswer(response, { { "error", "no product " + product.value + " in the catalogue" } }, 404);
        const StoreState::Payment payment = m_store.pay(product.value);
        persistState();
        storeAnswer(response, paymentJson(payment));
    }));
    server.Get(store + "/transaction", [this](const httplib::Request& request, httplib::Response& response) {
        auto payment = m_store.transaction(request.get_param_value("id"));
        if (!payment)
            return storeAnswer(response, { { "error", "unknown transaction" } }, 404);
        persistState();
        storeAnswer(response, paymentJson(*payment));
    });

    const std::string control = "/_control";
    server.Post(control + "/store/next", bounded([this](const httplib::Request& request, httplib::Response& response) {
        const StoreJson body = StoreJson::parse(request.body, nullptr, false);
        const auto read = readJsonField(body, "outcome", std::string(), "/_control/store/next");
        if (read.wrongType)
            return storeAnswer(response, { { "error", read.complaint("outcome") } }, 400);
        const std::string& outcome = read.value;
        if (!m_store.setNextOutcome(outcome))
            return storeAnswer(
                response, { { "error", "\"outcome\" is purchased, failed, cancelled or deferred" } }, 400);
        storeAnswer(response, { { "next", outcome } });
    }));
    server.Get(control + "/store", [this](const httplib::Request&, httplib::Response& response) {
        auto json = AmfJson::fromValue(m_store.saved());
        storeAnswer(response, json ? StoreJson::parse(json->dump()) : StoreJson::object());
    });
    server.Post(control + "/player", bounded([this](const httplib::Request& request, httplib::Response& response) {
        const StoreJson body = StoreJson::parse(request.body, nullptr, false);
        const auto read = readJsonField(body, "name", std::string(), "/_control/player");
        if (read.wrongType)
            return storeAnswer(response, { { "error", read.complaint("name") } }, 400);
        const std::string& name = read.value;
        if (Status seeded = reseedPlayer(name); !seeded)
            return storeAnswer(response, { { "error", seeded.error() } }, 409);
        storeAnswer(response, { { "player", name } });
    }));
}

Status DevServer::reseedPlayer(const std::string& name)
{
    const bool plainName = !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
    if (!plainName)
        return Status::failure("a player is named by letters, digits, \"_\" and \"-\"");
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
    persistState();
    return {};
}

Status DevServer::restoreState(bool& restored)
{
    restored = false;
    if (!m_stateFile.isEnabled())
        return {};
    auto read = m_stateFile.read();
    if (!read)
        return Status::failure("--state: " + read.error());
    if (!*read)
        return {};
    restored = true;
    const Value& saved = **read;
    if (saved["player"]["seeded"].isBool() && saved["player"]["seeded"].asBool()) {
        if (Status seeded = m_gateway.seedPlayer(); !seeded)
            return Status::failure("--state: " + seeded.error());
    }
    m_state.restore(saved["player"]);
    m_gateway.socialState().restore(saved["social"]);
    m_store.restore(saved["store"]);
    return {};
}

void DevServer::persistState()
{
    if (!m_stateFile.isEnabled())
        return;
    Status written = m_stateFile.write([this] {
        return Value::dictionary({ { "player", m_state.saved() }, { "social", m_gateway.socialState().saved() },
            { "store", m_store.saved() } });
    });
    if (!written)
        std::fprintf(stderr, "tessaly-devserver: the state file cannot be written: %s\n", written.error().c_str());
}

} // namespace tessaly::devserver
