#pragma once

#include "store/IStoreStartup.h"

#include <memory>
#include <vector>

namespace tessaly {

class ActionManager;
class RecordRegistry;
class ViewManager;

// What the start-up asks of the store: the newspaper through its manager, the product list
// through its collection.
class StoreStartup : public IStoreStartup {
public:
    void loadNewsPaperData() override;
    void loadProductIds() override;
    int productListLoads() const override { return m_productListLoads; }

private:
    int m_productListLoads = 0;
};

// The actions above and the store's own, each under its class name.
void registerStoreActions(ActionManager& manager);
// The store's popups under their class names.
void registerStorePopups(ViewManager& manager);
// The store's records the gateway decodes from typed objects.
void registerStoreRecords(RecordRegistry& registry);

} // namespace tessaly
