/*
 * Compares what the client shows or holds about the player with the server's record, figure by
 * figure. Client values come from the top bar's labels, the player model, the game model and the
 * scene manager; server values are parsed out of one playerState record. Both sides become
 * optional integers, where none means unreadable, and are paired in a table that a single loop
 * prints and compares. Pending replies must be pumped before anything is read, or the two sides
 * would come from different moments.
 */
#include "script/steps/LedgerSteps.h"

#include "foundation/StringUtils.h"
#include "garden/hud/ISOTopHudController.h"
#include "hog/scene/HOGManager.h"
#include "script/ScriptContext.h"
#include "script/ScriptJson.h"
#include "script/ScriptPlayer.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserModel.h"
#include "server/vo/UserNonPlaceableVO.h"
#include "ui/Label.h"

#include <cctype>
#include <optional>
#include <ostream>
#include <string>

namespace tessaly {

namespace {

// A figure as a label shows it ("5,900"): its digits, or none for a label without any.
std::optional<std::int64_t> shownFigure(const std::shared_ptr<Label>& label)
{
    if (!label)
        return std::nullopt;
    std::string digits;
    // A minus counts only ahead of the first digit, and separators are dropped: "-1,200" gives the
    // digits 1200 and the result -1200.
    bool negative = false;
    for (char c : label->text()) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits += c;
        else if (c == '-' && digits.empty())
            negative = true;
    }
    // Eighteen digits always fit a signed 64-bit integer, so stoll below cannot throw for range.
    if (digits.empty() || digits.size() > 18)
        return std::nullopt;
    const std::int64_t value = std::stoll(digits);
    return negative ? -value : value;
}

// A counter of the server's user record, a number or decimal text; none for anything else.
std::optional<std::int64_t> heldFigure(const Value& user, const char* key)
{
    const Value* held = user.isKeyed() ? user.find(key) : nullptr;
    if (!held)
        return std::nullopt;
    if (held->isInteger())
        return held->asInt();
    if (!held->isString())
        return std::nullopt;
    // The 18-character limit includes the sign. A lone "-" needs its own test, because the digit
    // search starts after the sign and finds nothing wrong with it.
    const std::string& text = held->asString();
    const bool digits = !text.empty() && text.size() <= 18
        && text.find_first_not_of("0123456789", text[0] == '-' ? 1 : 0) == std::string::npos && text != "-";
    return digits ? std::optional(std::stoll(text)) : std::nullopt;
}

// None becomes a null value, so an unreadable figure stays visible in the printed line.
Value figureValue(const std::optional<std::int64_t>& figure)
{
    return figure ? Value::integer(*figure) : Value();
}

// One compared figure; none on either side means it could not be read, which is different from 0.
struct Figure {
    const char* name;
    std::optional<std::int64_t> shown;
    std::optional<std::int64_t> held;
};

// Fails early when there is no server, player record or loaded top bar; past that point an
// unreadable figure is reported as a difference instead of stopping the step.
Status runLedger(ScriptContext& context, const ScriptCommand& c)
{
    // Replies on their way land first: the bars show what the last reply brought.
    context.pump();
    auto server = context.server();
    if (!server)
        return Status::failure(server.error());
    auto record = server->playerState();
    if (!record)
        return Status::failure(record.error());
    // Refers into the record, which therefore has to stay alive until the figures are read.
    const Value& user = (*record)["user"];
    if (!user.isKeyed())
        return Status::failure("the server holds no player");
    auto top = ISOTopHudController::sharedInstance();
    auto player = UserModel::shared();
    if (!top || !top->isViewLoaded() || !player)
        return Status::failure("no garden bars to read");
    auto models = ModelManager::getModelManagerInstance();
    auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
    // The held level is worked out from the held xp with the client's own calculation, so the
    // level label is tested against the server's xp. Without a game model it is none, and the
    // level counts as differing.
    const std::optional<std::int64_t> heldXp = heldFigure(user, "xp");
    const std::optional<std::int64_t> heldLevel = heldXp && game
        ? std::optional<std::int64_t>(game->calculateLevelWithXp(std::int32_t(*heldXp)))
        : std::nullopt;

    // The time crystals the game holds (none held: 0) and the server's.
    auto crystals = game ? game->getTimeCrystalMaterial() : nullptr;
    // The count is wrapped in a dictionary so that heldFigure can parse its text. A holding
    // without a count gives an empty text and so none, not 0.
    const std::optional<std::int64_t> shownCrystals = crystals
        ? heldFigure(Value::dictionary({ { "count", Value(crystals->count.value_or("")) } }), "count")
        : std::optional<std::int64_t>(0);
    // Stays 0 when the inventory lists no crystals. A matching entry replaces the value, and an
    // entry whose kind is unreadable never matches.
    std::optional<std::int64_t> heldCrystals = 0;
    for (const Value& holding : (*record)["nonplaceables_inventory"].items())
        if (heldFigure(holding, "kind") == UserNonPlaceableVO::kKindTimeCrystal)
            heldCrystals = heldFigure(holding, "count");
    // The scene a launch would offer as unfinished: the play the server took the start of and
    // nothing has ended, else the offer this launch made and the player has not answered; its
    // owner's id for a neighbour's blitz round (0: the player's own scene).
    auto hog = HOGManager::sharedInstance();
    std::optional<std::int64_t> shownScene = hog ? hog->openPlayMission() : 0;
    std::optional<std::int64_t> shownOwner = hog && !hog->openPlayOwner().empty()
        ? heldFigure(Value::dictionary({ { "uid", Value(hog->openPlayOwner()) } }), "uid")
        : 0;
    // Scene and owner are replaced together, so both describe the same source: the open play if
    // there is one, otherwise the saved offer.
    if (shownScene == 0) {
        const Value& offer = player->savedMission();
        shownScene = offer.isKeyed() ? heldFigure(offer, "mid").value_or(0) : 0;
        shownOwner = offer.isKeyed() && offer.contains("uid") ? heldFigure(offer, "uid") : 0;
    }
    const Value& unfinished = (*record)["saved_mission"];
    // No saved mission counts as 0, but a saved one whose "mid" cannot be read gives none and
    // shows up as a difference.
    const std::optional<std::int64_t> heldScene = unfinished.isKeyed() ? heldFigure(unfinished, "mid") : 0;
    const std::optional<std::int64_t> heldOwner
        = unfinished.isKeyed() && unfinished.contains("uid") ? heldFigure(unfinished, "uid") : 0;
    // A hint tool the server's record never counted is none.
    const auto heldTool
        = [&user](const char* key) { return user.find(key) ? heldFigure(user, key) : std::optional<std::int64_t>(0); };

    // Tools, maximum energy, crystals and the scene have no label read here; their shown side is
    // the client's own data.
    const Figure figures[] = {
        { "gold", shownFigure(top->goldText), heldFigure(user, "real_cash") },
        { "silver", shownFigure(top->silverText), heldFigure(user, "ingame_cash") },
        { "energy", shownFigure(top->energyLabel), heldFigure(user, "energy") },
        { "maxEnergy", player->maxEnergy(), heldFigure(user, "max_energy") },
        { "xp", shownFigure(top->xpLabel), heldXp },
        { "level", shownFigure(top->currentLevelLabel), heldLevel },
        { "reputation", shownFigure(top->reputationlabel), heldFigure(user, "reputation") },
        { "goggles", player->goggles(), heldTool("goggles") },
        { "thermometer", player->thermometer(), heldTool("thermometer") },
        { "flash", player->flash(), heldTool("flash") },
        { "crystals", shownCrystals, heldCrystals },
        { "unfinishedScene", shownScene, heldScene },
        { "unfinishedSceneOwner", shownOwner, heldOwner },
    };
    Value shown = Value::dictionary(), held = Value::dictionary();
    std::string differences;
    for (const Figure& figure : figures) {
        shown.set(figure.name, figureValue(figure.shown));
        held.set(figure.name, figureValue(figure.held));
        // Two unreadable sides do not agree: both must hold a number, and the same one. Gold of
        // 120 against 150 adds "gold shown 120, held 150" to the message.
        if (figure.shown && figure.held && *figure.shown == *figure.held)
            continue;
        if (!differences.empty())
            differences += "; ";
        differences += std::string(figure.name) + " shown "
            + (figure.shown ? std::to_string(*figure.shown) : std::string("nothing")) + ", held "
            + (figure.held ? std::to_string(*figure.held) : std::string("nothing readable"));
    }
    Value ledger = Value::dictionary({ { "name", Value(c.args.empty() ? std::string() : c.args[0]) },
        { "client", shown }, { "server", held }, { "agreed", differences.empty() } });
    // Printed before the verdict, so a failing step still leaves both full sets of figures in the
    // output.
    context.out() << ScriptJson::line(Value::dictionary({ { "line", c.line }, { "ledger", ledger } })) << std::endl;
    if (!differences.empty())
        return Status::failure("the bars and the server's record differ: " + differences);
    return {};
}

} // namespace

void LedgerSteps::attach(ScriptPlayer& player)
{
    player.registry().add(kStepName,
        { "ledger [NAME]",
            [](const ScriptCommand& c) {
                return c.args.size() <= 1 ? Status() : Status::failure("takes at most one name");
            },
            runLedger });
}

} // namespace tessaly
