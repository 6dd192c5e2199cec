/*
 * Shields a test from process-wide state: SetUp copies the program settings and the resource
 * folder list before it changes either, and TearDown puts both back. Tests may therefore switch
 * the device kind without carrying it into the next test.
 */
#pragma once

#include "server/modelInterface/ProgramSettings.h"
#include "support/ManualClockFixture.h"
#include "ui/Layer.h"
#include "ui/ResourcePaths.h"
#include "ui/View.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace tessaly::test {

// A manual clock, an iPad in the "zh_cn/" folder, and the layouts and bundle pictures found by name.
class EffectsFixture : public ManualClockFixture {
protected:
    void SetUp() override
    {
        // Taken before the first setter, or TearDown would restore the test's own values.
        m_settings = ProgramSettings::snapshot();
        ProgramSettings::setIsPadDevice(true);
        ProgramSettings::setIsLowResolutionPhone(false);
        ProgramSettings::setLanguageFolder("zh_cn/");
        m_folders = ResourcePaths::folders();
        ResourcePaths::addFolder(TESSALY_TEST_RESOURCES_DIR);
        ResourcePaths::addFolder(TESSALY_TEST_BUNDLE_DIR);
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(TESSALY_TEST_BUNDLE_DIR) / "bonus_base.png"))
            << "the demo content is not built";
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when the picture check in SetUp fails.
        ResourcePaths::setFolders(m_folders);
        ProgramSettings::restore(m_settings);
    }

    static double shownOpacity(const View& view) { return view.layer().presentationState().opacity; }

private:
    ProgramSettings::Snapshot m_settings;
    std::vector<std::filesystem::path> m_folders;
};

} // namespace tessaly::test
