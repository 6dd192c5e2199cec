#pragma once

#include "server/actionInterface/Action.h"
#include "shell/SharedNames.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class DecorationVO;
class MuseumDecorationVO;

// One build of a garden, as an action so that the caller hears of its end through its delegate.
// Local: no server call; it completes inside execute().
class BuildUserGarden : public Action {
public:
    static constexpr const char* kClassName = names::kBuildUserGarden;

    using Placed = std::vector<std::shared_ptr<MuseumDecorationVO>>;
    using Definitions = std::map<std::string, std::vector<std::shared_ptr<DecorationVO>>>;

    struct Args {
        Placed placed {};
        Definitions definitions {};
    };
    BuildUserGarden() = default;
    explicit BuildUserGarden(const Args& args) { m_actionParameter = parametersFor(args.placed, args.definitions); }

    void execute() override;

    // The action's parameters: the records travel inside typed values.
    static Value parametersFor(const Placed& placed, const Definitions& definitions);
    static Value wrap(const std::shared_ptr<Record>& record, const char* className);
    static Placed placedFrom(const Value& list);
};

} // namespace tessaly
