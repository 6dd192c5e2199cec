#pragma once

#include "store/IStoreStartup.h"

#include <memory>
#include <vector>

namespace tessaly {

// What the start-up asks of the store: the newspaper through its manager, the product list
// through its collection.
class StoreStartup : public IStoreStartup {
public:
    void loadNewsPaperData(StartupDone done) override;
    void loadProductIds() override;
    int productListLoads() const override { return m_productListLoads; }

private:
    int m_productListLoads = 0;
};

} // namespace tessaly
