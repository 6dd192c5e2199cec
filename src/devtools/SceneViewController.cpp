/*
 * Runs the screen of one scene: its item list in pages, its archive load and the link between list
 * rows and clips. showScene fetches the item texts, hands them to setItems and starts the load
 * action, whose completion passes the root clip and the touchable clips to the scene view.
 * itemList and itemKeyNameList run in parallel, and the page counter turns a visible row into an
 * index for both. That counter is shared by the class, so setItems puts it back to page 1 for the
 * new scene. Taps in the scene arrive as notifications.
 */
#include "devtools/SceneViewController.h"

#include "AssetManager/SceneArchive.h"
#include "devtools/ClipTreeScene.h"
#include "devtools/DevToolNavigationController.h"
#include "devtools/SceneRootViewController.h"
#include "devtools/SceneViewerFetch.h"
#include "foundation/Bundle.h"
#include "foundation/ConsoleLog.h"
#include "foundation/FileUtils.h"
#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "foundation/UserDefaults.h"
#include "foundation/XmlDocument.h"
#include "hog/scene/HOGLoadSceneAssetAction.h"
#include "hog/scene/ItemVO.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/MovieClipHandle.h"
#include "server/actionInterface/ActionManager.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>

namespace tessaly {

namespace {

// Pages count from 1, and both fields start at 1, so the display has a valid pair before a list is
// set.
struct Pages {
    int current = 1;
    int count = 1;
};

// One instance for the process, made on the first call; the screen that last set its items or
// turned a page decides what the others read.
Pages& pages()
{
    static Pages shared;
    return shared;
}

// Case-insensitive first, as a person reads the list; exact order breaks ties.
bool localizedLess(const std::string& a, const std::string& b)
{
    // Lowercase copies decide unless they are equal: "apple" comes before "Banana", while "Box"
    // and "box" tie and the exact comparison puts "Box" first.
    const std::string la = toLowerAscii(a), lb = toLowerAscii(b);
    return la != lb ? la < lb : a < b;
}

} // namespace

int SceneViewController::currentPage()
{
    return pages().current;
}

int SceneViewController::pageCount()
{
    return pages().count;
}

SceneViewController::SceneViewController()
    : ViewController(kLayoutName)
{
    // Ties the layout's names to the members before the view loads; the methods below test each of
    // these pointers before using it.
    outlet("tableView", tableView);
    outlet("activityIndicator", activityIndicator);
    outlet("prevButton", prevButton);
    outlet("nextButton", nextButton);
    outlet("display", display);
    action("prevButtonPressed:", [this](Control&) { prevButtonPressed(); });
    action("nextButtonPressed:", [this](Control&) { nextButtonPressed(); });
    action("backButtonPressed:", [this](Control&) { backButtonPressed(); });
    setTitle(kTouchedTitle);
    // The callback holds a bare this, so the registration must not outlive the object; the
    // destructor ends it.
    NotificationCenter::defaultCenter().addObserver(
        UIHOGScene::kValidMovieClipTapped, nullptr, this, [this](const Notification& notification) {
            if (auto clip = MovieClipHandle::unwrap(notification.userInfo[UIHOGScene::kMovieClipKey]))
                validMovieClipTapped(clip);
        });
}

SceneViewController::~SceneViewController()
{
    // Without this, a tap posted later would call into a destroyed screen.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void SceneViewController::viewDidLoad()
{
    if (!m_scene)
        m_scene = std::make_shared<ClipTreeScene>();
    // Needs the screen to be owned by a shared_ptr already, which is why the table is attached
    // here and not in the constructor.
    auto self = std::static_pointer_cast<SceneViewController>(shared_from_this());
    if (tableView) {
        // A page of six fits the strip under the scene.
        tableView->setRowHeight(kRowHeight);
        tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
        tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    }
}

std::optional<std::vector<std::pair<std::string, std::string>>> SceneViewController::readItemTexts(std::string_view xml)
{
    auto document = XmlDocument::fromBytes(xml);
    if (!document)
        return std::nullopt;
    auto items = document->select(kItemsPath);
    if (!items)
        return std::nullopt;
    std::vector<std::pair<std::string, std::string>> found;
    for (const XmlElement& item : *items) {
        const std::string key = item.localName();
        if (key.starts_with(kAnimatedPrefix))
            continue;
        std::string itemName;
        // The first matching child gives the name. An item without one is kept with an empty name,
        // so it still takes a row.
        for (const XmlElement& child : item.elementsForName(kItemNameChild)) {
            itemName = child.stringValue();
            break;
        }
        found.emplace_back(key, itemName);
    }
    // The sort looks at the key alone and is stable, so entries with equal keys stay in document
    // order.
    std::stable_sort(
        found.begin(), found.end(), [](const auto& a, const auto& b) { return localizedLess(a.first, b.first); });
    return found;
}

void SceneViewController::showScene(const std::string& sceneName, const std::string& sceneVersion)
{
    // Makes sure the view is loaded first: the outlets and the default scene view from viewDidLoad
    // are needed below.
    view();
    name = sceneName;
    version = sceneVersion;
    if (activityIndicator)
        activityIndicator->startAnimating();
    const std::string base
        = UserDefaults::standardUserDefaults()->stringForKey(SceneRootViewController::kSavedURLKey).value_or("");
    // Names come from a list on the network: checked before any address or path is built.
    const bool validName = SceneArchive::isValidSceneName(sceneName);
    // Stays empty when the texts cannot be fetched or parsed. That does not stop the archive from
    // loading; a refused name does.
    std::vector<std::pair<std::string, std::string>> items;
    if (validName) {
        // The item texts lie beside the scene folder, not inside it. With a base ending in
        // /cdn/scenes, version 3 and scene attic, the address ends in
        // /cdn/qa/catalog/xml/en_us/3/text_manager_items_attic.xml.
        auto bytes = SceneViewerFetch::read(
            fmt::format(kItemTextsFormat, SceneViewerFetch::parentAddress(base), sceneVersion, sceneName));
        if (!bytes)
            ConsoleLog::info(SceneRootViewController::kXmlNull);
        else if (auto read = readItemTexts(*bytes))
            items = std::move(*read);
        else
            ConsoleLog::info(SceneRootViewController::kFileNotFound);
    }
    setItems(items);
    if (m_scene) {
        auto sceneView = m_scene->view();
        // Index 0 puts the scene behind the layout's own views, so the list and the buttons stay
        // visible and reachable above it.
        view()->insertSubview(sceneView, 0);
    }
    // Handled after setItems, so the rows of a scene shown earlier are already gone. The failure
    // handler is called directly because no action has been started, and it stops the indicator.
    if (!validName) {
        ConsoleLog::warning(fmt::format("scene viewer: refused scene name \"{}\"", sceneName));
        executionFailedWithActionId(kLoadActionId, Value());
        return;
    }
    const std::string address = fmt::format(kArchiveFormat, base, sceneName);
    // Done before the action starts, so that the copy is in place when the archive is looked for.
    // The result is not needed: the action is given the address too.
    mirrorArchive(sceneName, address);
    ActionManager::sharedInstance()->executeActionId(kLoadActionId, HOGLoadSceneAssetAction::kClassName,
        std::static_pointer_cast<SceneViewController>(shared_from_this()),
        Value::dictionary({ { kSceneNameKey, Value(sceneName) }, { kSceneURLKey, Value(address) },
            { kUseURLKey, Value(HOGLoadSceneAssetAction::kUseURLYes) } }));
}

bool SceneViewController::mirrorArchive(const std::string& sceneName, const std::string& address) const
{
    auto bytes = SceneViewerFetch::read(address);
    // Returns before anything is written, so a failed fetch leaves an earlier copy as it was.
    if (!bytes)
        return false;
    auto path = safeJoin(Bundle::mainBundle()->resourcePath(), sceneName + ".zip");
    if (!path)
        return false;
    return bool(writeFileAtomically(*path, *bytes));
}

void SceneViewController::setItems(const std::vector<std::pair<std::string, std::string>>& items)
{
    view();
    itemList.clear();
    itemKeyNameList.clear();
    for (const auto& [key, itemName] : items) {
        itemList.push_back(key);
        itemKeyNameList.push_back(itemName);
    }
    pages().count = int(itemList.size()) / kItemsPerPage + 1;
    pages().current = 1;
    // The smaller of the two counts keeps the slice inside a short list: 4 items give a page of 4
    // rows.
    currentItemList.assign(itemList.begin(), itemList.begin() + std::min<std::size_t>(kItemsPerPage, itemList.size()));
    if (prevButton)
        prevButton->setEnabled(false);
    if (nextButton)
        nextButton->setEnabled(true);
    showPage();
}

void SceneViewController::showPage()
{
    if (display)
        display->setText(fmt::format(kPageFormat, pages().current, pages().count));
    if (tableView)
        tableView->reloadData();
}

void SceneViewController::prevButtonPressed()
{
    Pages& p = pages();
    if (p.current <= 1)
        return;
    --p.current;
    // Going back from page 3 of 14 items makes current 2 and takes the indexes from 6 up to, but
    // not including, 12.
    const std::size_t from = std::size_t(p.current - 1) * kItemsPerPage;
    const std::size_t to = std::min(std::size_t(p.current) * kItemsPerPage, itemList.size());
    currentItemList.assign(itemList.begin() + std::min(from, itemList.size()), itemList.begin() + to);
    if (prevButton && p.current == 1)
        prevButton->setEnabled(false);
    if (nextButton)
        nextButton->setEnabled(true);
    showPage();
}

void SceneViewController::nextButtonPressed()
{
    Pages& p = pages();
    if (p.current >= p.count)
        return;
    ++p.current;
    // Moving on to page 3 of 14 items gives from 12 and to 14, a page of two rows. Both ends are
    // held to the list's size, so from cannot pass to even if the shared counter was set for a
    // longer list.
    const std::size_t from = std::min(std::size_t(p.current - 1) * kItemsPerPage, itemList.size());
    const std::size_t to = std::min(std::size_t(p.current) * kItemsPerPage, itemList.size());
    currentItemList.assign(itemList.begin() + from, itemList.begin() + to);
    if (nextButton && p.current == p.count)
        nextButton->setEnabled(false);
    if (prevButton && p.current > 1)
        prevButton->setEnabled(true);
    showPage();
}

void SceneViewController::backButtonPressed()
{
    if (auto navigation = navigationController.lock())
        navigation->popViewControllerAnimated(true);
}

void SceneViewController::executionCompletedWithActionId(int, const Value& object)
{
    auto root = MovieClipHandle::unwrap(object[HOGLoadSceneAssetAction::kRootKey]);
    std::vector<std::shared_ptr<MovieClip>> touchable;
    const Value& clips = object[HOGLoadSceneAssetAction::kTouchableKey];
    // Without an array of clips the scene is still set up, just with nothing touchable.
    if (clips.isArray())
        for (const Value& item : clips.items())
            if (auto clip = MovieClipHandle::unwrap(item)) {
                // Has to come before the move below, which leaves clip empty.
                clip->setClipInteractionEnabled(true);
                touchable.push_back(std::move(clip));
            }
    if (m_scene) {
        m_scene->view()->setFrame(sceneFrame());
        m_scene->initializeScene(root, std::move(touchable), ISceneViewerScene::kNormalScene);
    }
    if (activityIndicator)
        activityIndicator->stopAnimating();
}

// Reached from a failed load and, for a refused name, straight from showScene. The item list stays
// on screen in both cases.
bool SceneViewController::executionFailedWithActionId(int, const Value&)
{
    if (activityIndicator)
        activityIndicator->stopAnimating();
    return false;
}

// The index counts through the whole list, so callers add the rows of the earlier pages first.
// Past the end it gives an empty string, which both callers take as no match.
std::string SceneViewController::objectNameAt(std::size_t index) const
{
    return index < itemKeyNameList.size() ? ItemVO::getObjectNameFromItemVOName(itemKeyNameList[index]) : std::string();
}

std::shared_ptr<TableViewCell> SceneViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    auto cell = table.dequeueReusableCellWithIdentifier(SceneRootViewController::kCellIdentifier);
    if (!cell)
        cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, SceneRootViewController::kCellIdentifier);
    // Row 2 on page 3 is index (3 - 1) * 6 + 2 = 14.
    const std::size_t index = std::size_t(pages().current - 1) * kItemsPerPage + std::size_t(path.row);
    // Shows the item's name, not its key. Past the end the text is set to empty, which also clears
    // what a reused cell showed before.
    cell->textLabel().setText(index < itemKeyNameList.size() ? itemKeyNameList[index] : std::string());
    cell->textLabel().setFont(Font::system(kRowFontSize));
    cell->textLabel().setTextColor(Color::whiteColor());
    cell->setBackgroundColor(Color::clear());
    return cell;
}

void SceneViewController::didSelectRowAtIndexPath(TableView&, const IndexPath& path)
{
    if (!m_scene || path.row < 0)
        return;
    const std::string wanted = objectNameAt(std::size_t(pages().current - 1) * kItemsPerPage + std::size_t(path.row));
    if (wanted.empty())
        return;
    // The first clip with a matching object name glows and the search ends; later clips of the
    // same name are left alone. Case is ignored.
    for (const auto& clip : m_scene->solidMovieClipArray()) {
        if (equalsIgnoringCase(clip->getObjectName(), wanted)) {
            ConsoleLog::debug(fmt::format(" selected movie clip name {} ", clip->_name().value_or("")));
            clip->glow();
            return;
        }
    }
}

void SceneViewController::validMovieClipTapped(const std::shared_ptr<MovieClip>& clip)
{
    // Matches the tapped clip against the items of the current page alone. A clip whose item is on
    // another page neither glows nor changes the title.
    const std::size_t first = std::size_t(pages().current - 1) * kItemsPerPage;
    for (std::size_t j = 0; j < currentItemList.size(); ++j) {
        const std::string objectName = objectNameAt(first + j);
        if (!objectName.empty() && equalsIgnoringCase(objectName, clip->getObjectName())) {
            clip->glow();
            // The screen's own title changes first, then the navigation is told to refresh what it
            // shows.
            setTitle(clip->_name().value_or(""));
            if (auto navigation = navigationController.lock())
                navigation->refreshTitle();
            return;
        }
    }
}

} // namespace tessaly
