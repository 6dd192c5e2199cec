/*
 * Lists the scenes of a base address and leads on to the configuration screen or to one scene.
 * When the screen appears and the shared flag is unset, it takes the saved address, fetches the
 * list document, turns its elements into rows of arrayList and reloads the table; with no address
 * it raises an alert whose button opens the configuration. Tapping a row makes a new scene screen,
 * pushes it and then tells it what to show. The table has to exist before viewDidLoad, which
 * attaches this object to it.
 */
#include "devtools/SceneRootViewController.h"

#include "AssetManager/SceneArchive.h"
#include "devtools/ConfigureViewController.h"
#include "devtools/DevToolNavigationController.h"
#include "devtools/SceneViewController.h"
#include "devtools/SceneViewerFetch.h"
#include "foundation/ConsoleLog.h"
#include "foundation/UserDefaults.h"
#include "foundation/XmlDocument.h"
#include "ui/Screen.h"
#include "ui/TableViewCell.h"

#include <fmt/format.h>

namespace tessaly {

namespace {
// A function-local static: one flag serves all instances and outlives any of them.
bool& listParsed()
{
    static bool parsed = false;
    return parsed;
}
} // namespace

void SceneRootViewController::setParse(bool parsed)
{
    listParsed() = parsed;
}

bool SceneRootViewController::isParsed()
{
    return listParsed();
}

SceneRootViewController::SceneRootViewController()
{
    setTitle("Scenes");
}

void SceneRootViewController::loadView()
{
    const Rect screen = Screen::main().bounds();
    m_table = std::make_shared<TableView>(Rect { 0, 0, screen.size.width, screen.size.height });
    m_table->setAccessibilityIdentifier("sceneList");
    setView(m_table);
}

void SceneRootViewController::viewDidLoad()
{
    auto self = std::static_pointer_cast<SceneRootViewController>(shared_from_this());
    m_table->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    m_table->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    arrayList.clear();
}

void SceneRootViewController::viewWillAppear(bool)
{
    // The bar belongs to the navigation: this screen puts its button back each time it shows.
    if (auto navigation = navigationController.lock())
        navigation->setRightBarButton(kConfigureTitle, [this] { configureButtonPressed(); });
    if (isParsed())
        return;
    auto saved = UserDefaults::standardUserDefaults()->stringForKey(kSavedURLKey);
    // An empty saved address counts as none, so it ends in the alert as well.
    if (saved && !saved->empty()) {
        baseUrl = *saved;
        parseXML();
        return;
    }
    auto self = std::static_pointer_cast<SceneRootViewController>(shared_from_this());
    m_alert = AlertView::create(kAlertTitle, kAlertMessage, std::static_pointer_cast<AlertViewDelegate>(self), "OK");
    m_alert->show();
}

void SceneRootViewController::alertViewClickedButtonAtIndex(AlertView&, int buttonIndex)
{
    if (buttonIndex == 0)
        configureButtonPressed();
}

void SceneRootViewController::configureButtonPressed()
{
    // Made on first use and kept, so later visits push the same instance with the state it holds.
    if (!configureViewController)
        configureViewController = std::make_shared<ConfigureViewController>();
    if (auto navigation = navigationController.lock())
        navigation->pushViewController(configureViewController, true);
}

void SceneRootViewController::parseXML()
{
    auto bytes = SceneViewerFetch::read(fmt::format(kSceneListFormat, baseUrl));
    ConsoleLog::info(bytes ? kXmlFound : kXmlNull);
    // Without bytes the condition stops at its first half, so a failed fetch logs kXmlNull and not
    // kFileNotFound as well.
    if (bytes && !appendScenes(*bytes))
        ConsoleLog::info(kFileNotFound);
    if (m_table)
        m_table->reloadData();
    // Set even after a failed fetch or parse, so coming back to this screen does not repeat the
    // blocking request until something clears the flag.
    setParse(true);
}

bool SceneRootViewController::appendScenes(std::string_view xml)
{
    auto document = XmlDocument::fromBytes(xml);
    if (!document)
        return false;
    auto scenes = document->select(kSceneListPath);
    if (!scenes)
        return false;
    for (const XmlElement& scene : *scenes) {
        const std::string name = scene.attribute(kNameKey).value_or("");
        // The name becomes part of an address and of the scene cache's folder names.
        if (!SceneArchive::isValidSceneName(name)) {
            ConsoleLog::warning(fmt::format("scene list: refused scene name \"{}\"", name));
            continue;
        }
        // A scene without a version is still listed, with an empty version text.
        arrayList.push_back(Value::dictionary(
            { { kNameKey, Value(name) }, { kVersionKey, Value(scene.attribute(kVersionKey).value_or("")) } }));
    }
    return true;
}

std::shared_ptr<TableViewCell> SceneRootViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, kCellIdentifier);
    if (path.row >= 0 && path.row < int(arrayList.size()))
        cell->textLabel().setText(arrayList[path.row][kNameKey].asString());
    return cell;
}

void SceneRootViewController::didSelectRowAtIndexPath(TableView&, const IndexPath& path)
{
    if (path.row < 0 || path.row >= int(arrayList.size()))
        return;
    const Value& row = arrayList[path.row];
    sceneViewController = std::make_shared<SceneViewController>();
    sceneViewController->version = row[kVersionKey].asString();
    sceneViewController->name = row[kNameKey].asString();
    // Set before the push: the scene screen's back button and title refresh reach the navigation
    // through this pointer.
    sceneViewController->navigationController = navigationController;
    if (auto navigation = navigationController.lock())
        navigation->pushViewController(sceneViewController, true);
    // The fetches inside run synchronously, so this call returns after the item texts and the
    // archive have been asked for.
    sceneViewController->showScene(row[kNameKey].asString(), row[kVersionKey].asString());
}

} // namespace tessaly
