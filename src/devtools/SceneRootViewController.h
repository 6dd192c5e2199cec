#pragma once

#include "foundation/Value.h"
#include "ui/AlertView.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class ConfigureViewController;
class DevToolNavigationController;
class SceneViewController;

// The scene viewer's first screen: the scenes listed in "<base>/scene_list.xml", one row each.
// Without a base address it asks for one. The list is read once per setting of the shared
// parsed flag, which the configuration screen clears.
class SceneRootViewController : public ViewController,
                                public TableViewDataSource,
                                public TableViewDelegate,
                                public AlertViewDelegate {
public:
    static constexpr const char* kSavedURLKey = "savedURL";
    static constexpr const char* kSceneListFormat = "{}/scene_list.xml";
    static constexpr const char* kSceneListPath = "scenes/scene";
    static constexpr const char* kNameKey = "name";
    static constexpr const char* kVersionKey = "version";
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kConfigureTitle = "Configure";
    static constexpr const char* kAlertTitle = "Base URL";
    static constexpr const char* kAlertMessage = "Please first configure base url first for scene resource. You can "
                                                 "also able to change later in configure section.";
    static constexpr const char* kXmlFound = "xml found...";
    static constexpr const char* kXmlNull = "xml data null.....";
    static constexpr const char* kFileNotFound = "file not found";
    static constexpr int kLandscapeRight = 3;

    SceneRootViewController();
    static std::shared_ptr<SceneRootViewController> init() { return std::make_shared<SceneRootViewController>(); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override
    {
        return orientation == kLandscapeRight;
    }

    void configureButtonPressed();
    void parseXML();
    // Appends the scenes of a list document; false when it does not parse. A scene whose name
    // could not name a folder is left out.
    bool appendScenes(std::string_view xml);
    static void setParse(bool parsed);
    static bool isParsed();

    int numberOfRowsInSection(TableView&, int) override { return int(arrayList.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void alertViewClickedButtonAtIndex(AlertView& alert, int buttonIndex) override;

    std::vector<Value> arrayList;
    std::string baseUrl;
    std::shared_ptr<SceneViewController> sceneViewController;
    std::shared_ptr<ConfigureViewController> configureViewController;
    std::weak_ptr<DevToolNavigationController> navigationController;
    std::shared_ptr<TableView> tableView() const { return m_table; }
    const std::shared_ptr<AlertView>& alert() const { return m_alert; }

private:
    std::shared_ptr<TableView> m_table;
    std::shared_ptr<AlertView> m_alert;
};

} // namespace tessaly
