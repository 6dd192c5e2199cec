#pragma once

#include "server/boot/StartupJobRunner.h"
#include "store/IStoreStartup.h"

#include <memory>
#include <vector>

namespace tessaly {

class ActionManager;
class ViewManager;

// The least the start-up needs of this subsystem until its own classes land: each load is the
// action that sends the named command, and its completion posts "initial_item_loaded".
class StoreStartup : public IStoreStartup {
public:
    static constexpr const char* kGetNewsPaperDataAction = "GetNewsPaperDataAction";
    static constexpr int kGetNewsPaperDataActionId = 2001;
    static constexpr const char* kGetNewsPaperDataActionCommand = "newspaper.getNewsPaperData";

    void loadNewsPaperData() override;
    void loadProductIds() override;
    int productListLoads() const override { return m_productListLoads; }

    const std::shared_ptr<StartupJobRunner>& runner() const { return m_runner; }

private:
    std::shared_ptr<StartupJobRunner> m_runner = std::make_shared<StartupJobRunner>();
    int m_productListLoads = 0;
};

// The actions above and the store's own, each under its class name.
void registerStoreActions(ActionManager& manager);
// The store's popups under their class names.
void registerStorePopups(ViewManager& manager);

} // namespace tessaly
