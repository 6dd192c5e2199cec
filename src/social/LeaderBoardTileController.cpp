/*
 * Shows one person in a leaderboard table and lets the player visit that person's garden.
 * cellForRow reuses or creates a tile, sets its data and kind, then calls updateData, which reads
 * both along with the game's rules. Tiles pass from row to row, so what depends on the row is set
 * again there, while fixed texts and layout are set once in load(). A tap on the visit button uses
 * the same data and kind, then closes the social popup.
 */
#include "social/LeaderBoardTileController.h"

#include "foundation/DeviceInfo.h"
#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/player/UserModel.h"
#include "server/vo/BaseUserVO.h"
#include "server/vo/GameRulesVO.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "social/InviteSupport.h"
#include "social/SocialManager.h"
#include "social/SocialUser.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"
#include "ui/View.h"

#include <fmt/format.h>

namespace tessaly {

// Only registers the outlets and the button's action; the layout that fills them is loaded
// afterwards by load(), so a tile is usable only when it comes from initWithStyle.
LeaderBoardTileController::LeaderBoardTileController(
    Style style, const std::string& reuseIdentifier, std::weak_ptr<ViewManager> views)
    : TableViewCell(style, reuseIdentifier)
    , m_views(std::move(views))
{
    outlet("view", view);
    outlet("thumbNailView", thumbNailView);
    outlet("nameText", nameText);
    outlet("levelText", levelText);
    outlet("likeText", likeText);
    outlet("rankText", rankText);
    outlet("itsYou", itsYou);
    outlet("visitLabel", visitLabel);
    outlet("badgeView", badgeView);
    outlet("visitButton", visitButton);
    action("visitButtonTouched:", [this](Control&) { visitButtonTouched(); });
}

LeaderBoardTileController::~LeaderBoardTileController() = default;

std::shared_ptr<LeaderBoardTileController> LeaderBoardTileController::initWithStyle(
    Style style, const std::string& reuseIdentifier, std::weak_ptr<ViewManager> views)
{
    auto tile = std::shared_ptr<LeaderBoardTileController>(
        new LeaderBoardTileController(style, reuseIdentifier, std::move(views)));
    // A tile whose layout failed is dropped here, and the caller gets null instead of a cell with
    // empty outlets.
    if (!tile->load())
        return nullptr;
    return tile;
}

std::shared_ptr<TableViewCell> LeaderBoardTileController::cellForRow(TableView& table, const IndexPath& path,
    const std::vector<std::shared_ptr<BaseUserVO>>& rows, Kind kind, std::weak_ptr<ViewManager> views)
{
    // The cast matters because the plain fallback cell below carries the same identifier; if the
    // table hands one back, the result is null and a real tile is tried again.
    auto tile = std::dynamic_pointer_cast<LeaderBoardTileController>(
        table.dequeueReusableCellWithIdentifier(kReuseIdentifier));
    // A reused tile keeps the view manager it was created with; views is used only for a new one.
    if (!tile)
        tile = initWithStyle(TableViewCell::Style::Default, kReuseIdentifier, std::move(views));
    if (!tile)
        return std::make_shared<TableViewCell>(TableViewCell::Style::Default, kReuseIdentifier);
    const std::size_t row = std::size_t(path.row);
    // A row outside the list gives null data, which updateData and the visit accept. Data and kind
    // must both be set before updateData reads them.
    tile->data = row < rows.size() ? rows[row] : nullptr;
    tile->kind = kind;
    tile->updateData(path.row);
    return tile;
}

double LeaderBoardTileController::rowHeight()
{
    return DeviceInfo::current()->isPad() ? 86 : 106;
}

bool LeaderBoardTileController::load()
{
    auto loaded = LayoutLoader::load(kLayoutName, *this);
    if (!loaded || !view) {
        TRACE_LINE(kTraceErr, "the leaderboard row has no layout: {}", loaded ? "no view" : loaded.error());
        return false;
    }
    // The cell takes the layout's size first, because the content view is then fitted to the
    // cell's bounds.
    setFrame({ 0, 0, view->frame().size.width, view->frame().size.height });
    contentView().setFrame(bounds());
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());
    setUserInteractionEnabled(true);
    visitButton->setTitle(BasePanel::panelText(1, kTexts));
    itsYou->setText(BasePanel::panelText(2, kTexts));
    ViewManager::setCustomFontAndShadow(*view);
    contentView().addSubview(view);
    return true;
}

void LeaderBoardTileController::updateData(int row)
{
    // Drops the previous row's person, so that a tile without data or with another kind does not
    // keep it.
    socialUser.reset();
    ServerSession& server = ViewManager::serverOf(m_views);
    auto user = server.user();
    auto models = server.model<GameModel>();
    auto rules = models ? models->gameRules : nullptr;
    if ((kind == kNeighbours || kind == kGlobal) && data) {
        // A player without an ID is never matched, even against a row that has none either. The
        // own row shows the "it's you" label in place of the visit button and label.
        const bool own = user && user->userId() && data->userId == user->userId();
        itsYou->setHidden(!own);
        visitButton->setHidden(own);
        visitLabel->setHidden(own);
        socialUser = SocialUser::initWithBaseUser(data);
        if (socialUser) {
            socialUser->getProfilePicture(thumbNailView);
            socialUser->getProfileName(nameText);
        }
        const std::string likes = rules && rules->likeString ? *rules->likeString : std::string();
        likeText->setText(fmt::format("{} {}", likes, data->garden_liking_score));
        // Missing experience counts as 0, and without a game model the level shown is 1.
        const int level = models ? models->calculateLevelWithXp(intValue(data->xp.value_or("0"))) : 1;
        levelText->setText(fmt::format("{} {}", BasePanel::panelText(3, kTexts), level));
    }
    // Set in both directions, since a reused tile may have been hidden under different rules.
    if (!rules || !rules->isGardenLikeEnable)
        likeText->setHidden(true);
    else
        likeText->setHidden(false);
    rankText->setHidden(true);
    badgeView->setHidden(false);
    static constexpr const char* kMedals[] = { kGoldMedal, kSilverMedal, kBronzeMedal };
    // Rows count from 0: 0, 1 and 2 get the gold, silver and bronze badge, and row 3 shows the
    // number 4. The range test also guards the index into kMedals.
    if (row >= 0 && row < 3) {
        m_medal = kMedals[row];
        badgeView->setImage(Image::namedUncached(m_medal));
    } else {
        m_medal.clear();
        badgeView->setHidden(true);
        rankText->setHidden(false);
        rankText->setText(fmt::format("{}", row + 1));
    }
}

void LeaderBoardTileController::visitButtonTouched()
{
    TRACE_LINE(kTraceInfo, "leaderboard visit: kind {}, uid {}", kind,
        data && data->userId ? *data->userId : std::string("none"));
    auto views = m_views.lock();
    if (views && views->hooks().playSound)
        views->hooks().playSound(sounds::kButtonClickYes);
    // Any other kind gives null, which must not reach the tracked event, as a std::string cannot
    // be made from a null pointer. Such a tap, or one without data, neither visits nor tracks.
    const char* context = kind == kGlobal ? "global_leaderboard" : kind == kNeighbours ? "friend_leaderboard" : nullptr;
    if (context && data) {
        SocialManager::sharedInstance()->visitFriendGardenwithId(
            data->userId.value_or(""), data->garden_name.value_or(""), kVisitSource);
        invite::track({ context, "visit_friend", true, std::nullopt, true });
    }
    // Runs for every tap while the view manager exists, whether or not a visit was started.
    if (views)
        views->closePopup(names::kSocialPopUp);
}

} // namespace tessaly
