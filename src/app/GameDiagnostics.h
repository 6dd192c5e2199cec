#pragma once

#include "foundation/BuildInfo.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class Label;
class View;

// What the game keeps for its developers: the memory status saved for the next crash report, the
// pending crash report's upload, and the build overlay of developer builds (device, identifier,
// memory). The render loop drives the overlay and the memory samples.
class GameDiagnostics {
public:
    static constexpr const char* kMemoryStatusKey = "MemoryStatus";
    static constexpr const char* kBuildInformationAccessibilityId = "buildInformation";
    // The overlay's memory line is renewed this often, and the memory sampled this often.
    static constexpr double kOverlayUpdateSeconds = 5;
    static constexpr double kMemorySampleSeconds = 10;

    struct Options {
        // The crash report reads the caches folder.
        std::filesystem::path cachesFolder;
        // The overlay is sized for the scene's points, which a phone shows scaled by this much.
        double phoneSceneScale = 1;
        // The overlay shows only in developer builds.
        bool developerBuild = isDeveloperBuild();
    };

    explicit GameDiagnostics(Options options);
    ~GameDiagnostics();

    // ---- Crash report
    // The pending crash report goes up as one "error.logClientError" record.
    void uploadCrashData();

    // ---- Memory
    // Samples the memory and keeps the sample for the next crash report.
    std::string getMemoryStatus();
    std::string getResidentMemory() const;
    // A frame of the render loop at `now`: a sample once every kMemorySampleSeconds.
    void sampleMemory(double now);

    // ---- Debug overlay (every environment but "prod")
    // The build's description and the resident memory; none in "prod" or a player's build.
    std::optional<std::string> getBuildInformation();
    // Puts the overlay in the corner of `parent` (the main view) afresh; none while the main view
    // is not loaded.
    void displayBuildInformation(View* parent);
    void updateBuildInformation();
    // A frame of the render loop at `now`: the overlay shows at the first, and its memory line is
    // renewed every kOverlayUpdateSeconds after.
    void showBuildOverlay(double now, View* parent);
    const std::shared_ptr<Label>& buildInformationLabel() const { return m_platformView; }

private:
    Options m_options;
    double m_lastMemorySample = 0;
    double m_lastOverlayUpdate = 0;
    bool m_overlayShown = false;
    std::optional<std::string> m_buildInfo;
    std::shared_ptr<Label> m_platformView;
};

} // namespace tessaly
