#pragma once

#include "server/actionInterface/Action.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly::test {

// An action that only records that it was started; the test ends it.
class HeldAction : public Action {
public:
    explicit HeldAction(std::string name)
        : name(std::move(name))
    {
    }
    void execute() override { started().push_back(std::static_pointer_cast<HeldAction>(shared_from_this())); }
    static std::vector<std::shared_ptr<HeldAction>>& started()
    {
        static std::vector<std::shared_ptr<HeldAction>> list;
        return list;
    }
    std::string name;
};

} // namespace tessaly::test
