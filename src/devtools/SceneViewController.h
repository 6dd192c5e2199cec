#pragma once

#include "foundation/Value.h"
#include "hog/scene/UIHOGScene.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tessaly {

class ActivityIndicatorView;
class Button;
class DevToolNavigationController;
class ISceneViewerScene;
class Label;
class MovieClip;

// One scene in the viewer: its archive loaded into the scene view, its items listed six to a
// page, and an item's clip glowing when it is picked from the list or tapped in the scene.
class SceneViewController : public ViewController,
                            public ActionManagerDelegate,
                            public TableViewDataSource,
                            public TableViewDelegate {
public:
    static constexpr const char* kLayoutName = "SceneViewController";
    static constexpr const char* kItemTextsFormat = "{}/qa/catalog/xml/en_us/{}/text_manager_items_{}.xml";
    static constexpr const char* kArchiveFormat = "{}/{}.zip";
    static constexpr const char* kItemsPath = "root/*";
    static constexpr const char* kItemNameChild = "beginner";
    static constexpr const char* kAnimatedPrefix = "anim_";
    static constexpr const char* kPageFormat = "{}/{}";
    static constexpr const char* kTouchedTitle = "Touched Item Name";
    static constexpr const char* kSceneNameKey = "sceneName";
    static constexpr const char* kSceneURLKey = "sceneURL";
    static constexpr const char* kUseURLKey = "useURL";
    static constexpr int kItemsPerPage = 6;
    static constexpr double kRowHeight = 20;
    static constexpr double kRowFontSize = 15;
    static constexpr int kLoadActionId = 1000;
    static Rect sceneFrame() { return { 0, -56, 1024, 647 }; }

    SceneViewController();
    ~SceneViewController() override;

    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(int) const override { return true; }

    void showScene(const std::string& sceneName, const std::string& sceneVersion);
    void prevButtonPressed();
    void nextButtonPressed();
    void backButtonPressed();

    // Item key -> name pairs of an item-text document, keys starting with "anim_" left out,
    // sorted by key; nothing when it does not parse.
    static std::optional<std::vector<std::pair<std::string, std::string>>> readItemTexts(std::string_view xml);
    // Takes the items as the scene's list and shows page 1.
    void setItems(const std::vector<std::pair<std::string, std::string>>& items);

    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    int numberOfRowsInSection(TableView&, int) override { return int(currentItemList.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;
    // A tap on a valid clip in the scene.
    void validMovieClipTapped(const std::shared_ptr<MovieClip>& clip);

    // Shared by the class, as the scene screens share one page counter.
    static int currentPage();
    static int pageCount();

    // The scene view used (the program's clip-tree view unless set, before the view loads).
    void setScene(std::shared_ptr<ISceneViewerScene> scene) { m_scene = std::move(scene); }
    const std::shared_ptr<ISceneViewerScene>& scene() const { return m_scene; }

    std::string name;
    std::string version;
    std::vector<std::string> itemList;
    std::vector<std::string> itemKeyNameList;
    std::vector<std::string> currentItemList;
    std::shared_ptr<TableView> tableView;
    std::shared_ptr<ActivityIndicatorView> activityIndicator;
    std::shared_ptr<Button> prevButton;
    std::shared_ptr<Button> nextButton;
    std::shared_ptr<Label> display;
    std::weak_ptr<DevToolNavigationController> navigationController;

private:
    void showPage();
    // The item names of page rows, as object names.
    std::string objectNameAt(std::size_t index) const;
    // Copies the archive beside the application's resources, where the scene-archive manager
    // takes archives that no catalogue lists.
    bool mirrorArchive(const std::string& sceneName, const std::string& address) const;
    void loadArchive(const std::string& sceneName);

    std::shared_ptr<ISceneViewerScene> m_scene;
};

} // namespace tessaly
