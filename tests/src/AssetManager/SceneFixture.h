#pragma once

// Scene archives over the stream manager and the scripted content source, with the demo
// content generator's real archives.

#include "AssetFixture.h"

#include "AssetManager/SceneAssetManager.h"
#include "DemoScenes.h"
#include "RecordingSceneDelegate.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace tessaly::test {

class SceneFixture : public AssetFixture {
protected:
    static constexpr const char* kTeaHouse = "scene_tea_house";
    static constexpr const char* kLotusPond = "scene_lotus_pond";
    static constexpr const char* kSilkMarket = "scene_silk_market";

    static std::string keyOf(const std::string& scene) { return content::DemoScenes::archiveKey(scene); }
    static std::string archiveOf(const std::string& scene)
    {
        auto archive = content::DemoScenes::archive(scene);
        EXPECT_TRUE(archive.ok()) << archive.error();
        return archive.ok() ? *archive : std::string();
    }
    std::string addressOf(const std::string& scene) const { return m_net->catalogBase + keyOf(scene); }

    // A stream manager whose catalogue lists the scenes, served at their catalogue addresses.
    void makeSceneManagers(const std::vector<std::string>& scenes = { kTeaHouse, kLotusPond, kSilkMarket })
    {
        std::vector<std::pair<std::string, std::string>> catalog;
        for (const std::string& scene : scenes) {
            catalog.emplace_back(keyOf(scene), "1");
            const std::string archive = archiveOf(scene);
            m_net->files[addressOf(scene)] = bytesOf(archive);
        }
        makeManager(catalog);
        m_scenes = SceneAssetManager::create();
        m_scenes->setWorld(&m_world);
    }

    // Pumps the stream manager and the run loop (in real time, bounded) until `done` holds and
    // no unpack is left running.
    bool drain(const std::function<bool()>& done = [] { return true; })
    {
        return loop().runUntil(
            [&] {
                m_manager->update();
                return m_scenes->runningUnpacks() == 0 && m_manager->announceCount() == 0 && done();
            },
            20);
    }

    std::filesystem::path sceneCache() const { return m_scenes->sceneCacheDir(); }

    void TearDown() override
    {
        if (m_scenes) {
            drain();
            m_scenes.reset();
        }
        AssetFixture::TearDown();
    }

    std::shared_ptr<SceneAssetManager> m_scenes;
};

} // namespace tessaly::test
