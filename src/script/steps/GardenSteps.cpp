/*
 * Lets a script work the garden: its steps start modes, touch grid cells, press popover buttons
 * and wait for construction, and a state provider reports what the garden holds. A step pairs a
 * checker, which judges the words alone, with a runner, which acts on the live game and reads its
 * arguments unchecked, so the checker must have accepted the command first. Touches at cells go
 * through cellPoint, which turns a cell into a window point by asking the game's own picking.
 * Controllers and models are looked up anew on each run and not kept between steps.
 */
#include "script/steps/GardenSteps.h"

#include "app/GameViewController.h"
#include "app/links/WorldGardenSurface.h"
#include "foundation/NotificationCenter.h"
#include "garden/world/EditModePopUp.h"
#include "garden/world/ModeManager.h"
#include "garden/world/ModeSelect.h"
#include "garden/world/PlacementPopover.h"
#include "garden/world/SellPopUp.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/BuildingView.h"
#include "isoEngine/grid/GridControllerManager.h"
#include "script/ScriptContext.h"
#include "script/ScriptJson.h"
#include "script/ScriptPlayer.h"
#include "script/StepWords.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserModel.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "ui/Button.h"
#include "ui/SyntheticTouches.h"

#include "foundation/StringUtils.h"
#include "garden/world/BuildingGamePlayController.h"
#include "garden/world/TapToFinish.h"
#include "shell/SharedNames.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace tessaly {

namespace {
// Declared ahead because attach calls it while the body stands further down. Unnamed namespaces in
// one source file are all the same namespace, so this declaration and that definition name one
// function.
void attachConstruction(ScriptPlayer& player);
} // namespace

namespace {

// The pointer does not own the manager and may be null; callers test it before use.
ModeManager* machine()
{
    return ModeManager::sharedInstance().get();
}

// Callers take a null world to mean that the garden is not drawn yet.
World* gardenWorld()
{
    return GameViewController::sharedInstance()->collaborators().world;
}

// Folds two absences into one: a missing model manager and a missing user model both come back as
// null, so callers need a single test.
std::shared_ptr<UserModel> stepsUserModel()
{
    auto models = ModelManager::getModelManagerInstance();
    return models ? models->getModelAs<UserModel>(UserModel::kClassName) : nullptr;
}

std::shared_ptr<GameModel> stepsGameModel()
{
    auto models = ModelManager::getModelManagerInstance();
    return models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
}

// The footprint is half open: a building at 5,7 that is 2 wide and 3 high covers x 5 to 6 and z 7
// to 9. Width and height are asked for the current rotation, so a turned building is tested as it
// stands. Without static data it counts as a single cell.
bool covers(const BuildingController* b, int x, int z)
{
    const auto& d = b->staticData();
    const int w = d ? d->getWidth(b->rotation()) : 1;
    const int h = d ? d->getHeight(b->rotation()) : 1;
    return x >= b->gridX() && x < b->gridX() + w && z >= b->gridZ() && z < b->gridZ() + h;
}

// The window point where a finger lands on a grid cell as the game sees it: on the preview when the
// preview covers the cell, else on the building standing there, else (or with groundOnly) on the
// cell's ground tile.
// Pictures and tiles overlap their neighbours' diamonds, so points around the cell's middle are
// tried, nearest first, and the first that the game's own picking answers right is taken.
Result<Point> cellPoint(double x, double z, bool groundOnly = false)
{
    World* world = gardenWorld();
    if (!world)
        return Result<Point>::failure("the garden is not drawn yet");
    // The conversion cuts off the fraction, so 3.9 means cell 3.
    const int cx = int(x), cz = int(z);
    WorldGardenSurface surface([world] { return world; });
    const BuildingController* preview = machine() && !groundOnly ? machine()->fakeBuilding() : nullptr;
    if (preview && !covers(preview, cx, cz))
        preview = nullptr;
    // The index is the building's position in the world's controller list, because that is what
    // the surface's building pick is compared with below. The first building that covers the cell
    // wins. With a preview or groundOnly the loop does not run, and -1 is left to mean that no
    // building is the target.
    int buildingIndex = -1;
    const auto& list = world->buildingControllers();
    for (std::size_t i = 0; i < list.size() && !groundOnly && !preview && buildingIndex < 0; ++i)
        if (covers(list[i].get(), cx, cz))
            buildingIndex = int(i);
    // Tests one point, in garden view coordinates, against the target chosen above. The pick must
    // name exactly that preview, that building index or that cell; a point where the game would
    // pick a neighbouring building instead is refused.
    auto fits = [&](Point p) {
        const float px = float(p.x), py = float(p.y);
        if (preview)
            return surface.isFakeBuidling(preview, px, py);
        if (buildingIndex >= 0)
            return surface.isBuidlingScreenX(px, py) == buildingIndex;
        int gx = 0, gz = 0;
        return surface.getGridAtX(px, py, gx, gz) && gx == cx && gz == cz;
    };
    // The corners of the cell's neighbourhood on the screen, then points between them.
    auto corner = [world](double gx, double gz) -> std::optional<Point> {
        float sx = 0, sy = 0, depth = 0;
        // The point is projected at height 0, on the ground. A projection that fails gives no
        // corner, and one missing corner is enough to fail the whole lookup.
        if (!world->simToScreenX(float(gx), 0, float(gz), sx, sy, depth))
            return std::nullopt;
        return Point { double(sx), double(sy) };
    };
    auto origin = corner(cx, cz);
    auto stepX = corner(cx + 1, cz);
    auto stepZ = corner(cx, cz + 1);
    if (!origin || !stepX || !stepZ)
        return Result<Point>::failure("the garden is not drawn yet");
    // The screen offsets of one cell's step along x and along z. A place near the cell is then the
    // origin plus u times ex plus v times ez, with the middle at u = v = 0.5. For example, origin
    // 100,50 with ex 32,16 and ez -32,16 puts the middle at 100,66.
    const Point ex { stepX->x - origin->x, stepX->y - origin->y };
    const Point ez { stepZ->x - origin->x, stepZ->y - origin->y };
    std::vector<std::pair<double, Point>> candidates;
    // Quarter-cell steps from -2 to 3 on both axes give 21 by 21, or 441, candidates. The cell
    // itself spans 0 to 1, so the search reaches two cells beyond it on each side.
    for (int i = -8; i <= 12; ++i)
        for (int j = -8; j <= 12; ++j) {
            const double u = i / 4.0, v = j / 4.0;
            const Point p { origin->x + u * ex.x + v * ez.x, origin->y + u * ex.y + v * ez.y };
            // The squared distance from the cell's middle, measured in cells and not in pixels;
            // ordering needs no root. i = 2 and j = 2 give 0, so the exact middle is tried first,
            // while i = 4 and j = 2 give 0.25.
            candidates.push_back({ (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5), p });
        }
    // Only the distance is compared, and many candidates share one. The stable sort keeps those in
    // the order they were made, so the same camera and garden lead to the same point each time.
    std::stable_sort(
        candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The gestures hand the garden view's own coordinates to the picking; the window's touch
    // reaches the garden view through its place in the tree.
    const auto& gardenView = GameViewController::sharedInstance()->gardenView();
    // The test gets the unconverted point, since the picking works in the garden view's
    // coordinates; only the point that is returned is converted to the window's. Without a garden
    // view it is returned as it is.
    for (const auto& [distance, p] : candidates)
        if (fits(p))
            return gardenView ? gardenView->convertPointTo(p, nullptr) : p;
    return Result<Point>::failure(
        "no point of the screen reaches grid cell " + std::to_string(cx) + "," + std::to_string(cz));
}

// A window point on the placement preview, wherever the camera put it: found from its origin
// cell, which the preview covers.
Result<Point> previewPoint()
{
    const BuildingController* preview = machine() ? machine()->fakeBuilding() : nullptr;
    if (!preview)
        return Result<Point>::failure("there is no preview to grab");
    // The ground-only flag stays off here, so cellPoint aims at the preview even where a building
    // stands in the same cell.
    return cellPoint(preview->gridX(), preview->gridZ());
}

// The count is tested before the words. The text in what is the whole message for a wrong count
// and the start of the message for a bad word, as in: a grid cell X Z: "abc" is no number.
Status numbers(const ScriptCommand& c, std::size_t count, const char* what)
{
    if (c.args.size() != count)
        return Status::failure(what);
    for (const auto& word : c.args)
        if (!StepWords::number(word))
            return Status::failure(std::string(what) + ": \"" + word + "\" is no number");
    return {};
}

// Takes the parsed value without testing that there is one, so call it only for a word that a
// checker has already accepted as a number.
double number(const ScriptCommand& c, std::size_t i)
{
    return *StepWords::number(c.args[i]);
}

// Turns a missing window into a failure with a message, so that runners can report it in the same
// way as a cell that cannot be reached. The window is borrowed, not owned.
Result<Window*> window(ScriptContext& context)
{
    if (Window* w = context.window())
        return w;
    return Result<Window*>::failure("there is no window yet");
}

// The buttons a script may press, by the view they belong to and their outlet.
Button* buttonNamed(ModeManager& modes, const std::string& name)
{
    // The name is split at its first dot: "edit.sellButton" gives the owner "edit" and the outlet
    // "sellButton". A name without a dot, an unknown owner or outlet, and a popover that is not
    // shown all end as null, so the caller cannot tell these cases apart.
    const auto dot = name.find('.');
    if (dot == std::string::npos)
        return nullptr;
    const std::string owner = name.substr(0, dot);
    const std::string outlet = name.substr(dot + 1);
    if (owner == "placement") {
        // The popover may exist without being shown, so its buttons are handed out only while
        // isShown holds; otherwise a script could press something a finger could not reach.
        PlacementPopover& p = modes.placementPopover();
        const std::pair<const char*, Button*> buttons[] = { { "acceptButton", p.acceptButton.get() },
            { "flipButton", p.flipButton.get() }, { "cancelButton", p.cancelButton.get() } };
        for (const auto& [n, b] : buttons)
            if (outlet == n)
                return p.isShown() ? b : nullptr;
    } else if (owner == "edit") {
        EditModePopUp& p = modes.editModePopUp();
        const std::pair<const char*, Button*> buttons[] = { { "flipButton", p.flipButton.get() },
            { "sellButton", p.sellButton.get() }, { "cancelButton", p.cancelButton.get() },
            { "m_upgradeButton", p.m_upgradeButton.get() }, { "m_tcUpgradeButton", p.m_tcUpgradeButton.get() } };
        for (const auto& [n, b] : buttons)
            if (outlet == n)
                return p.isShown() ? b : nullptr;
    } else if (owner == "bar" && modes.modeSelect() && modes.modeSelect()->isShown()) {
        // The owner's condition has already made sure that the bar exists and is shown, so its two
        // outlets are returned without a further test.
        ModeSelect& bar = *modes.modeSelect();
        if (outlet == "backButton")
            return bar.backButton.get();
        if (outlet == "homeButton")
            return bar.homeButton.get();
    } else if (owner == "sell" && modes.sellPopUp()) {
        // There is no shown test for this popup: its existence stands for being open, which is
        // also how gardenState reports it.
        SellPopUp& sell = *modes.sellPopUp();
        const std::pair<const char*, Button*> buttons[] = { { "sellButton", sell.sellButton.get() },
            { "cancelButton", sell.cancelButton.get() }, { "closeButton", sell.closeButton.get() } };
        for (const auto& [n, b] : buttons)
            if (outlet == n)
                return b;
    }
    return nullptr;
}

// The components are compared exactly, without a tolerance, so a colour that differs even
// slightly, such as green with an alpha of 0.75, is reported as "other".
Value colourName(const std::array<float, 4>& c)
{
    if (c == std::array<float, 4> { 0, 1, 0, 0.8f })
        return "green";
    if (c == std::array<float, 4> { 1, 0, 0, 0.8f })
        return "red";
    if (c == std::array<float, 4> { 1, 1, 1, 1 })
        return "plain";
    return "other";
}

// Null entries are skipped, so the array can be shorter than the list, and a position in it need
// not be the position in the model.
Value recordsOf(const UserModel::DecorationList& list)
{
    Value items = Value::array();
    for (const auto& r : list)
        if (r)
            items.append(Value::dictionary({ { "mdid", Value::integer(r->mdid) }, { "did", r->didText() },
                { "x", Value::integer(r->m_x) }, { "z", Value::integer(r->m_z) },
                { "rotation", Value::integer(r->b_rotation) }, { "stage", Value::integer(r->cur_stage) } }));
    return items;
}

// Builds the garden's state from whatever exists at the moment. Without a mode manager the whole
// result is an empty value. Further on, a missing grid, world or user model leaves its keys out,
// while a missing preview is written as an empty value, so a reader has to handle both forms.
Value gardenState()
{
    ModeManager* modes = machine();
    if (!modes)
        return Value();
    Value state = Value::dictionary({ { "mode", Value::integer(modes->currentMode()) },
        { "visiblePopup", Value::integer(modes->visiblePopup()) }, { "isPopupAllowed", modes->isPopupAllowed() },
        { "selectedBuildingIndex", Value::integer(modes->selectedBuildingIndex()) },
        { "editPopover", modes->editModePopUp().isShown() },
        { "modeBar", modes->modeSelect() && modes->modeSelect()->isShown() },
        { "sellPopUp", modes->sellPopUp() != nullptr } });
    if (const GridControllerManager* grid = World::sharedInstance().gridControllerManager())
        state.set("grid",
            Value::dictionary(
                { { "width", Value::integer(grid->width()) }, { "height", Value::integer(grid->height()) } }));
    if (BuildingController* preview = modes->fakeBuilding()) {
        state.set("preview",
            Value::dictionary({ { "x", Value::integer(preview->gridX()) }, { "z", Value::integer(preview->gridZ()) },
                { "rotation", Value::integer(preview->rotation()) },
                { "colour", colourName(modes->fakeBuildingColor()) } }));
    } else {
        state.set("preview", Value());
    }
    PlacementPopover& placement = modes->placementPopover();
    // The enabled flags are reported whether or not the popover is shown, so a script should read
    // them together with "shown".
    state.set("placementButtons",
        Value::dictionary({ { "shown", placement.isShown() }, { "accept", placement.acceptButton->isEnabled() },
            { "flip", placement.flipButton->isEnabled() }, { "cancel", placement.cancelButton->isEnabled() } }));
    // The camera, and where each shown tap-to-finish button lies on the screen (window points):
    // a script taps through the tutorial's overlay at a place it can check.
    if (World* world = gardenWorld()) {
        const Vector4& camera = world->world();
        state.set("camera",
            Value::dictionary(
                { { "x", double(camera.x) }, { "y", double(camera.y) }, { "zoom", double(world->zoom()) } }));
        Value shown = Value::array();
        for (const auto& building : world->buildingControllers()) {
            // A building whose play controller is of another kind, or that has none, gives null
            // here and is passed over below.
            auto play = std::dynamic_pointer_cast<BuildingGamePlayController>(building->gamePlayController());
            TapToFinish* tap = play ? play->tapToFinishPopup() : nullptr;
            // The order of these tests matters: the view is asked for only after isViewLoaded has
            // said yes, and the button is used only after it is known to exist. A popup that is
            // loaded but has no superview is not on the screen and is left out.
            if (!tap || !tap->isViewLoaded() || !tap->view()->superview() || !tap->tapToFinishButton)
                continue;
            // The button's bounds are in its own coordinates; converting them with a null target
            // gives the window points that a tap needs.
            const Rect frame = tap->tapToFinishButton->convertRectTo(tap->tapToFinishButton->bounds(), nullptr);
            // An mdid of -1 marks a button whose controller has no record, so the entry still
            // tells where the button lies.
            shown.append(Value::dictionary(
                { { "mdid", Value::integer(play->record() ? play->record()->mdid : -1) }, { "x", frame.origin.x },
                    { "y", frame.origin.y }, { "width", frame.size.width }, { "height", frame.size.height } }));
        }
        state.set("tapToFinish", std::move(shown));
    }
    if (auto user = stepsUserModel()) {
        state.set("silver", Value::integer(user->ingameCash()));
        state.set("gold", Value::integer(user->realCash()));
        // A list that the user model does not have is written as an empty array, so a script
        // cannot tell it from a list with nothing in it. The same holds for the inventory.
        state.set("placed", user->museumDecorations() ? recordsOf(*user->museumDecorations()) : Value::array());
        state.set("inventory", user->getAllInventoryData() ? recordsOf(*user->getAllInventoryData()) : Value::array());
    }
    return state;
}

} // namespace

// Registers the touch, mode and press steps, the state provider and last the construction steps.
// The callbacks capture nothing and find the garden when they run, so attaching does not need a
// garden to exist.
void GardenSteps::attach(ScriptPlayer& player)
{
    ScriptStepRegistry& registry = player.registry();
    // The modes as the drawer's tiles and its edit button post them, without the drawer: a finger
    // taps id:drawer.edit or a tile's buy button instead.
    registry.add("force-garden-mode",
        { "force-garden-mode create|inventory DID [STAGE] | edit",
            [](const ScriptCommand& c) {
                // A lone "edit" needs no did. The other two modes do, and it must parse as a
                // number here because the runner converts it without a test.
                if (c.args.size() == 1 && c.args[0] == "edit")
                    return Status();
                if ((c.args.size() == 2 || c.args.size() == 3) && (c.args[0] == "create" || c.args[0] == "inventory")
                    && StepWords::number(c.args[1]))
                    return Status();
                return Status::failure("create DID, inventory DID [STAGE] or edit");
            },
            [](ScriptContext& context, const ScriptCommand& c) {
                // Asked before posting, so that a script gets a failure instead of a success for a
                // mode change made with no mode manager there.
                if (!machine())
                    return Status::failure("the garden's edit mode does not exist yet");
                if (c.args[0] == "edit") {
                    NotificationCenter::defaultCenter().post(ModeManager::kEditModeInitiated);
                    context.pump();
                    return Status();
                }
                auto game = stepsGameModel();
                // The did is narrowed to a 32-bit integer for the lookup. A missing game model and
                // an unknown did both lead to the same failure below.
                auto definition = game ? game->getDecorationWithDid(std::int32_t(number(c, 1))) : nullptr;
                if (!definition)
                    return Status::failure("no building definition has did " + c.args[1]);
                // The notification carries the definition object itself, not its did, so the
                // lookup has to succeed before anything is posted.
                Value info = Value::dictionary({ { ModeManager::kObjectKey, ModeManager::objectValue(definition) } });
                // The stage travels as text and only for the inventory mode: "inventory 12 3"
                // sends "3", and "inventory 12" sends "0".
                if (c.args[0] == "inventory")
                    info.set(ModeManager::kCurStageKey, c.args.size() == 3 ? c.args[2] : std::string("0"));
                NotificationCenter::defaultCenter().post(
                    c.args[0] == "create" ? names::kCreateModeInitiated : names::kInventoryModeInitiated, nullptr,
                    std::move(info));
                context.pump();
                return Status();
            } });
    registry.add("garden-tap",
        { "garden-tap X Z", [](const ScriptCommand& c) { return numbers(c, 2, "a grid cell X Z"); },
            [](ScriptContext& context, const ScriptCommand& c) {
                // The window and the point are both looked up before either is tested; if both are
                // missing, the window's message is the one reported.
                auto w = window(context);
                auto p = cellPoint(number(c, 0), number(c, 1));
                if (!w || !p)
                    return Status::failure(!w ? w.error() : p.error());
                // The first star takes the window pointer out of the result and the second gives
                // the window itself. Both are valid only because the failures were returned above.
                SyntheticTouches(**w).tap(*p);
                context.pump();
                return Status();
            } });
    // Where a finger of the garden-tap step would touch the cell (window points), printed as a
    // JSON line: a click from outside the script (the window system's pointer) aims there.
    registry.add("garden-point",
        { "garden-point X Z", [](const ScriptCommand& c) { return numbers(c, 2, "a grid cell X Z"); },
            [](ScriptContext& context, const ScriptCommand& c) {
                // This step sends no touch, so it pumps before measuring, where the touch steps
                // pump after their gesture.
                context.pump();
                auto p = cellPoint(number(c, 0), number(c, 1));
                if (!p)
                    return Status::failure(p.error());
                // The coordinates are rounded to whole numbers, and std::endl flushes the stream,
                // so a program reading the output need not wait for a buffer to fill.
                context.out() << ScriptJson::line(Value::dictionary({ { "line", c.line },
                    { "point", Value::array({ Value(std::round(p->x)), Value(std::round(p->y)) }) } }))
                              << std::endl;
                return Status();
            } });
    registry.add("garden-drag",
        { "garden-drag X Z|preview TO_X TO_Z",
            [](const ScriptCommand& c) {
                // The word "preview" is taken off a copy, because numbers wants each remaining
                // argument to be numeric: "preview 4 9" is checked as "4 9". An empty command
                // skips this branch and fails the count below.
                if (!c.args.empty() && c.args[0] == "preview") {
                    ScriptCommand cells = c;
                    cells.args.erase(cells.args.begin());
                    return numbers(cells, 2, "preview and a grid cell");
                }
                return numbers(c, 4, "two grid cells or preview and a grid cell");
            },
            [](ScriptContext& context, const ScriptCommand& c) {
                auto w = window(context);
                const bool grabPreview = c.args[0] == "preview";
                auto from = grabPreview ? previewPoint() : cellPoint(number(c, 0), number(c, 1));
                // The index of the target's X. In "preview 4 9" the target starts at 1, and in "2
                // 3 4 9" at 2, after the two numbers of the start cell.
                const std::size_t target = grabPreview ? 1 : 2;
                // Where the finger lets go only its ground tile counts.
                auto to = cellPoint(number(c, target), number(c, target + 1), true);
                // When several lookups fail, one message is given: the window's first, then the
                // start's, then the end's.
                if (!w || !from || !to)
                    return Status::failure(!w ? w.error() : !from ? from.error() : to.error());
                // A preview may be small: the finger moves a few pixels between events, so the
                // pan begins just past its threshold, still over the preview, as it does by hand.
                const double length = std::hypot(to->x - from->x, to->y - from->y);
                // With a preview the number of steps grows with the distance: a drag of 100 points
                // gives 13 steps, while one of 30 points would give 4 and is raised to the minimum
                // of 6. A drag that starts at a cell takes 6 whatever its length.
                const int steps = grabPreview ? std::max(6, int(std::ceil(length / 8))) : 6;
                SyntheticTouches(**w).drag(*from, *to, steps, 0.3);
                context.pump();
                return Status();
            } });
    registry.add("garden-pinch",
        { "garden-pinch X Z FROM_SPREAD TO_SPREAD",
            [](const ScriptCommand& c) { return numbers(c, 4, "a grid cell and two spreads"); },
            [](ScriptContext& context, const ScriptCommand& c) {
                auto w = window(context);
                // The cell gives the pinch its centre, so the usual search applies: a preview or
                // building on the cell is aimed at before the ground.
                auto p = cellPoint(number(c, 0), number(c, 1));
                if (!w || !p)
                    return Status::failure(!w ? w.error() : p.error());
                SyntheticTouches(**w).pinch(*p, number(c, 2), number(c, 3), 6, 0.3);
                context.pump();
                return Status();
            } });
    registry.add("garden-press",
        { "garden-press placement|edit|bar|sell.OUTLET",
            [](const ScriptCommand& c) {
                // Only the shape is checked here, one word with a dot in it. Whether that view and
                // outlet exist can be told only when the step runs.
                return c.args.size() == 1 && c.args[0].find('.') != std::string::npos
                    ? Status()
                    : Status::failure("names one button as VIEW.OUTLET");
            },
            [](ScriptContext& context, const ScriptCommand& c) {
                ModeManager* modes = machine();
                Button* button = modes ? buttonNamed(*modes, c.args[0]) : nullptr;
                if (!button)
                    return Status::failure("\"" + c.args[0] + "\" is not on screen");
                // A disabled button gets its own failure, so a script can tell it from one that is
                // not on screen, and no tap is sent to it.
                if (!button->isEnabled())
                    return Status::failure("\"" + c.args[0] + "\" is disabled");
                return context.tapView(*button, c.args[0]);
            } });
    player.context().setStateProvider(kStateName, gardenState);
    attachConstruction(player);
}

// ---- Construction
namespace {

// The construction controller of the newest placed building of `did`.
std::shared_ptr<BuildingGamePlayController> newestOf(const std::string& did)
{
    World* world = GameViewController::sharedInstance()->collaborators().world;
    if (!world)
        return nullptr;
    std::shared_ptr<BuildingGamePlayController> newest;
    // The highest mdid counts as the newest. Among mdids 4, 9 and 7 of the same did, 9 is kept
    // wherever it stands in the list. Starting at -1 lets an mdid of 0 qualify.
    std::int32_t newestMdid = -1;
    for (const auto& building : world->buildingControllers()) {
        auto controller = std::dynamic_pointer_cast<BuildingGamePlayController>(building->gamePlayController());
        auto record = controller ? controller->record() : nullptr;
        // The did is compared as text and not as a number, so the script must spell it just as the
        // record's did is written out.
        if (record && stringValueOf(record->did) == did && record->mdid > newestMdid) {
            newest = controller;
            newestMdid = record->mdid;
        }
    }
    return newest;
}

// The popup must exist, be loaded and have a superview. The tests stop at the first that fails, so
// the view is not asked for before it is loaded.
bool tapShown(const BuildingGamePlayController& controller)
{
    TapToFinish* tap = controller.tapToFinishPopup();
    return tap && tap->isViewLoaded() && tap->view()->superview();
}

// Checks the words of both construction steps. The "within" option is split off first, so that it
// does not count as a second building; what remains must be one numeric word. The flag adds the
// range test of the option, 0 to 1e6, for the step that waits.
Status checkDid(const ScriptCommand& c, bool within)
{
    auto words = StepWords::split(c, 0, { "within" });
    if (!words)
        return Status::failure(words.error());
    if (Status s = words->count(1, 1); !s)
        return s;
    if (!StepWords::number(words->positional[0]))
        return Status::failure("names a building by its did");
    return within ? words->numberOption("within", 0, 1e6) : Status();
}

} // namespace

namespace {
// Adds the two steps that deal with the newest building of a did. They share newestOf and
// tapShown, so what the one waits for is what the other requires.
void attachConstruction(ScriptPlayer& player)
{
    ScriptStepRegistry& registry = player.registry();
    registry.add("construction-wait",
        { "construction-wait DID [within S]", [](const ScriptCommand& c) { return checkDid(c, true); },
            [](ScriptContext& context, const ScriptCommand& c) {
                // The checker keeps nothing, so the words are split again. The result is used
                // untested, which holds because the same split has succeeded there.
                auto words = *StepWords::split(c, 0, { "within" });
                const std::string did = words.positional[0];
                // The condition finds the controller anew at each check instead of holding one. A
                // building placed during the wait is therefore noticed, and if it has a higher
                // mdid the wait moves on to it.
                Status waited = context.waitUntil(
                    [&] {
                        auto controller = newestOf(did);
                        return controller && tapShown(*controller);
                    },
                    words.option("within", context.defaultWaitSeconds), "the tap-to-finish over " + did);
                if (!waited) {
                    // Say where the countdown stands, so a failed wait tells why.
                    auto controller = newestOf(did);
                    // Two failures are told apart: no building of that did has a construction
                    // controller, or one exists and its state, remaining seconds and ticks are
                    // added to the message.
                    if (!controller)
                        return Status::failure(waited.error() + " (no construction controller)");
                    return Status::failure(waited.error() + " (state " + std::to_string(controller->activeState())
                        + ", " + std::to_string(controller->timeRemain()) + " s left, "
                        + std::to_string(controller->tickCount()) + " ticks)");
                }
                // The controller found by the condition was local to it, so it is fetched again.
                // It is used without a test on the strength of the condition having just held.
                auto controller = newestOf(did);
                auto models = ModelManager::getModelManagerInstance();
                auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
                // A server time of 0 is printed when there is no game model.
                context.out() << "tap-to-finish over " << did << " (mdid " << controller->record()->mdid << ") at tick "
                              << controller->tickCount() << ", server time " << (game ? game->m_currentServerTime : 0)
                              << ", built from " << controller->record()->created_time << "\n";
                return Status();
            } });
    registry.add("construction-tap",
        { "construction-tap DID", [](const ScriptCommand& c) { return checkDid(c, false); },
            [](ScriptContext& context, const ScriptCommand& c) {
                // This step does not wait. If the popup may not be up yet, construction-wait has
                // to come first, or the step fails at once.
                auto controller = newestOf(c.args[0]);
                if (!controller || !tapShown(*controller))
                    return Status::failure("no tap-to-finish over " + c.args[0]);
                return context.tapView(
                    controller->tapToFinishPopup()->tapToFinishButton.get(), "the tap-to-finish over " + c.args[0]);
            } });
}
} // namespace

} // namespace tessaly
