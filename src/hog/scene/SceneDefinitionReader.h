#pragma once

#include "foundation/Result.h"
#include "hog/scene/ScenePictureBank.h"
#include "hog/scene/SceneTree.h"

#include <cstddef>
#include <cstdint>

#include <memory>
#include <string>
#include <string_view>

namespace tessaly {

class MovieClip;
class ScenePictureSource;
class XmlElement;

// Reads a scene's "scene_definition.xml" into a clip tree. The first top-level node becomes the
// root; the nodes under every top-level node become its level-1 children; below level 1 only the
// first child node of each node is built, so each level-1 clip heads a chain. The chain is walked
// in a loop, so nesting depth costs no stack. Pictures come from the picture source, each decoded
// once for all the clips that show it. A scene past its budgets (clips built, bytes its pictures
// decode to) is not built: the read fails and names the budget.
class SceneDefinitionReader {
public:
    struct Budget {
        // Far more clips than a scene's items, animations and scenery ever need.
        static constexpr std::size_t kDefaultMaxClips = 5000;
        std::size_t maxClips = kDefaultMaxClips;
        std::uint64_t maxDecodedBytes = ScenePictureBank::kDefaultMaxDecodedBytes;
    };

    static constexpr const char* kDefinitionFile = "scene_definition.xml";
    static constexpr const char* kMissingDefinition
        = "scene_definition.xml is not available after scene is supposed to be unarchived";
    static constexpr const char* kBadDefinition = "BAD scene_definition.xml";

    SceneDefinitionReader(std::string sceneName, std::shared_ptr<ScenePictureSource> pictures);
    SceneDefinitionReader(std::string sceneName, std::shared_ptr<ScenePictureSource> pictures, Budget budget);

    // Fetches the definition from the picture source and reads it; fails with one of the two
    // texts above when it is missing or is not XML, or with the budget it passes.
    Result<SceneTree> readScene();
    Result<SceneTree> read(std::string_view definition);

    // One node (no children); appended to the touchable list when it has image frames.
    std::shared_ptr<MovieClip> parseNodeXML(const XmlElement& element);
    // A node at `level` with its chain of first children below it; the chain stops where the
    // clip budget is spent.
    std::shared_ptr<MovieClip> parseNodeXMLWithRecusion(const XmlElement& element, int level);

private:
    bool clipBudgetSpent() const { return m_clips >= m_budget.maxClips; }

    std::string m_sceneName;
    std::shared_ptr<ScenePictureSource> m_pictures;
    Budget m_budget;
    std::shared_ptr<ScenePictureBank> m_bank;
    std::size_t m_clips = 0;
    bool m_overClipBudget = false;
    SceneTree m_tree;
};

} // namespace tessaly
