#pragma once

#include "isoEngine/grid/GridController.h"
#include "server/assets/callback_proxy.h"

#include <GLES/gl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class BuildingController;
class Gl;
class IResourceStream;
class Renderable;
namespace iso {
class View;
}

// The ground under the garden: dirt tiles on the garden's cells, a grass border three tiles wide
// around them, the two ground pictures, and which building stands on which cell. Cells are
// world cells (the garden centred on 128).
class GridControllerManager {
public:
    static constexpr int kKindDirt = 0;
    static constexpr int kKindGreen = 1;
    static constexpr int kKindCount = 2;
    static constexpr int kBorder = 3;
    static constexpr int kClassification = 1;
    // Ground pictures by kind.
    static constexpr const char* kPictureKeys[kKindCount] = { "img/grid/dirt.png", "img/grid/green.png" };
    static constexpr const char* kFailedSuffix = " failed to load.";
    static constexpr const char* kNoGridMessage = "No grid present for setting entity";
    // The largest garden side built: every tile of the ground, garden and border, takes a slot of
    // the main view (a 100 x 100 garden 11,236 of them, before its buildings and fence). A larger
    // size from the server is built at this one.
    static constexpr int kMaxSide = 100;

    GridControllerManager();
    // Withdraws the picture requests still open; texture names are left to the context.
    ~GridControllerManager();
    GridControllerManager(const GridControllerManager&) = delete;
    GridControllerManager& operator=(const GridControllerManager&) = delete;

    // Rebuilds the tiles for a garden of width x height cells in the view, and asks for the two
    // ground pictures again. Textures are made through `gl` when the pictures arrive. Each side is
    // held to 0 ... kMaxSide (one warning says so).
    void buildGrid(iso::View* mainView, Gl* gl, IResourceStream* stream, int width, int height);
    void onArtLoaded(const std::string& id, const std::uint8_t* bytes, std::size_t size);
    void onArtFailed(const std::string& id, const std::uint8_t* bytes, std::size_t size);

    // Occupancy of a world cell, one building per type.
    void setEntityAt(int x, int z, std::int32_t type, BuildingController* controller);
    // With `only` given, the entry is cleared only while it still names that building, so a
    // building leaving a cell never clears another one that has since been registered there.
    void clearEntityAt(int x, int z, std::int32_t type, const BuildingController* only = nullptr);
    bool isOccupied(int x, int z) const;
    BuildingController* getEntityAt(int x, int z, std::int32_t type) const;

    // The tile of a world cell, or null.
    GridController* tileAt(int x, int z) const;
    // Whether the renderable is the picture of one of this ground's tiles.
    GridController* tileOf(const Renderable* renderable) const;

    // The first world cell of the garden on each axis for a side of n cells.
    static int origin(int cells) { return 128 - cells / 2; }

    const GridTiles& tiles() const { return m_tiles; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    GLuint texture(int kind) const { return m_textures[std::size_t(kind)]; }
    unsigned pictureWidth(int kind) const { return m_pictureWidths[std::size_t(kind)]; }
    unsigned pictureHeight(int kind) const { return m_pictureHeights[std::size_t(kind)]; }
    int loadedPictureCount() const { return m_loadedPictures; }
    cppCallback* loadedCallback() { return &m_loaded; }
    cppCallback* failedCallback() { return &m_failed; }

private:
    void withdrawRequests();
    void applyTextures();
    static int kindOf(const std::string& key);

    GridTiles m_tiles;
    std::array<GLuint, kKindCount> m_textures;
    std::array<unsigned, kKindCount> m_pictureWidths {};
    std::array<unsigned, kKindCount> m_pictureHeights {};
    std::array<bool, kKindCount> m_arrived {};
    int m_loadedPictures = 0;
    int m_width = 0;
    int m_height = 0;
    IResourceStream* m_resourceStream = nullptr;
    iso::View* m_mainView = nullptr;
    Gl* m_gl = nullptr;
    callback_proxy<GridControllerManager> m_loaded;
    callback_proxy<GridControllerManager> m_failed;
};

} // namespace tessaly
