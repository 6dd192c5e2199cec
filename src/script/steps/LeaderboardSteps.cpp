/*
 * Lets a script read both boards of the open social popup and press their buttons. The state
 * provider and the step both look the board up anew through the popup, so nothing is held between
 * calls. The state builds its own tile for each record and reads the texts back from it, while the
 * visit step works on the table's real cell, since a tap needs a view on screen. The step's check
 * settles the shape of the command, and its run indexes the words on the strength of that.
 */
#include "script/steps/LeaderboardSteps.h"

#include "foundation/StringUtils.h"
#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "script/ScriptStepRegistry.h"
#include "script/StepWords.h"
#include "server/vo/BaseUserVO.h"
#include "shell/ViewManager.h"
#include "social/FriendLeaderBoardViewController.h"
#include "social/GlobalLeaderBoardViewController.h"
#include "social/LeaderBoardTileController.h"
#include "social/LeaderBoardViewController.h"
#include "social/SocialPopUp.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TableView.h"

#include <string>
#include <vector>

namespace tessaly {

namespace {

// Null both when the popup is closed and when it is open without a leaderboard controller, so
// callers need a single test.
std::shared_ptr<LeaderBoardViewController> openLeaderboard()
{
    auto popup = std::dynamic_pointer_cast<SocialPopUp>(
        ViewManager::sharedInstance()->getPopupIfOpen(SocialPopUp::kClassName));
    return popup ? popup->leaderBoardController : nullptr;
}

// A row as the board draws it: a tile filled with the row's entry.
std::shared_ptr<LeaderBoardTileController> leaderboardRow(
    const std::vector<std::shared_ptr<BaseUserVO>>& rows, int kind, std::size_t index)
{
    // An index past the end gives null rather than reading beyond the records.
    if (index >= rows.size())
        return nullptr;
    auto tile = LeaderBoardTileController::initWithStyle(
        TableViewCell::Style::Default, LeaderBoardTileController::kReuseIdentifier, ViewManager::sharedInstance());
    if (!tile)
        return nullptr;
    // The record and kind go in before updateData, which is called to fill the texts and hidden
    // flags that rowsState reads.
    tile->data = rows[index];
    tile->kind = kind;
    tile->updateData(int(index));
    return tile;
}

// Takes what a player would see from a tile built off screen, so rows that are not scrolled into
// view are reported too.
Value rowsState(const std::vector<std::shared_ptr<BaseUserVO>>& rows, int kind)
{
    Value list = Value::array();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto tile = leaderboardRow(rows, kind, i);
        if (!tile)
            continue;
        // A record without a user id still gets a row, with an empty uid.
        Value row = Value::dictionary({ { "uid", Value(rows[i]->userId.value_or("")) } });
        // A row carries either "medal" or "rank", never both; the rank is the label's text turned
        // into a number.
        if (!tile->medalName().empty())
            row.set("medal", Value(tile->medalName()));
        else
            row.set("rank", Value::integer(intValue(tile->rankText->text())));
        // "likes" is the text as drawn, or null while its label is hidden; "likeCount" comes
        // straight from the record.
        row.set("likes", tile->likeText->isHidden() ? Value() : Value(tile->likeText->text()));
        row.set("likeCount", Value::integer(rows[i]->garden_liking_score));
        row.set("level", Value(tile->levelText->text()));
        row.set("itsYou", Value(!tile->itsYou->isHidden()));
        row.set("visit", Value(!tile->visitButton->isHidden()));
        list.append(std::move(row));
    }
    return list;
}

Value leaderboardState()
{
    auto board = openLeaderboard();
    Value state = Value::dictionary({ { "open", Value(bool(board)) } });
    if (!board)
        return state;
    // Each board is left out of the state while its controller is missing, which differs from an
    // empty list.
    if (board->friendLeaderBoard)
        state.set("friends", rowsState(board->friendLeaderBoard->tilesData, LeaderBoardTileController::kNeighbours));
    if (board->globalLeaderBoard)
        state.set("global", rowsState(board->globalLeaderBoard->tileData, LeaderBoardTileController::kGlobal));
    return state;
}

// Accepts one word for the list buttons and exactly three for a visit, so "global 2" is refused.
Status checkLeaderboard(const ScriptCommand& c)
{
    auto words = StepWords::split(c, 0, {});
    if (!words)
        return Status::failure(words.error());
    if (Status counted = words->count(1, 3); !counted)
        return counted;
    const std::string& first = words->positional[0];
    if ((first == "recommended" || first == "global") && words->positional.size() == 1)
        return {};
    if (first == "visit" && words->positional.size() == 3
        && (words->positional[1] == "friends" || words->positional[1] == "global")
        && StepWords::wholeNumber(words->positional[2]))
        return {};
    return Status::failure("leaderboard recommended|global | leaderboard visit friends|global ROW");
}

// Reads the words without testing them again, so the command must have passed checkLeaderboard.
Status runLeaderboard(ScriptContext& context, const ScriptCommand& c)
{
    auto words = StepWords::split(c, 0, {});
    auto board = openLeaderboard();
    // Both boards are required whichever one the command names, because the code below
    // dereferences them freely.
    if (!board || !board->friendLeaderBoard || !board->globalLeaderBoard)
        return Status::failure("the leaderboard tab is not open");
    const std::string& first = words->positional[0];
    if (first == "recommended")
        return context.tapView(board->globalLeaderBoard->leader_recommand.get(), "the recommended button");
    if (first == "global")
        return context.tapView(board->globalLeaderBoard->leader_global.get(), "the global button");
    // The row's own cell on screen, its table scrolled to it first.
    const bool friends = words->positional[1] == "friends";
    TableView* table = friends ? board->friendLeaderBoard->tableView.get() : board->globalLeaderBoard->tableView.get();
    const int index = int(*StepWords::wholeNumber(words->positional[2]));
    // ROW counts from 0: with 5 rows, 4 is the last one accepted.
    if (!table || index >= table->numberOfRowsInSection(0))
        return Status::failure("the board has no row " + std::to_string(index));
    table->scrollToRowAtIndexPath(IndexPath::forRow(index), TableViewScrollPosition::None, false);
    // Layout has to run after the scroll, so that the row's cell exists when it is asked for.
    table->layoutIfNeeded();
    auto tile
        = std::dynamic_pointer_cast<LeaderBoardTileController>(table->cellForRowAtIndexPath(IndexPath::forRow(index)));
    if (!tile)
        return Status::failure("row " + std::to_string(index) + " is not on screen");
    if (tile->visitButton->isHidden())
        return Status::failure("row " + std::to_string(index) + " has no visit button");
    return context.tapView(tile->visitButton.get(), "row " + std::to_string(index) + "'s visit button");
}

} // namespace

void LeaderboardSteps::attach(ScriptPlayer& player)
{
    player.registry().add("leaderboard",
        { "leaderboard recommended|global | leaderboard visit friends|global ROW", checkLeaderboard, runLeaderboard });
    player.context().setStateProvider("leaderboard", [] { return leaderboardState(); });
}

} // namespace tessaly
