/*
 * Lays out the ground as one block of tiles, gives them their pictures once both have been
 * answered, and records which building stands on which cell. buildGrid drops the old tiles, makes
 * the new ones and then asks the stream for the pictures; onArtLoaded turns each answer into a
 * texture, and applyTextures hands the textures to the tiles. The occupancy methods find their
 * tile through tileAt, which computes the index from the cell, so it depends on the order in which
 * buildGrid adds tiles. A rebuild also drops the occupancy, as it is kept in the tiles.
 */
#include "isoEngine/grid/GridControllerManager.h"

#include "foundation/ConsoleLog.h"
#include "gl/Gl.h"
#include "imaging/BitmapData.h"
#include "isoEngine/isoRenderer/BillboardRenderable.h"
#include "isoEngine/isoRenderer/View.h"
#include "server/assets/IResourceStream.h"

#include <algorithm>
#include <string>

namespace tessaly {

using iso::View;

GridControllerManager::GridControllerManager()
{
    // The array has no initializer of its own, and kNoTexture, not 0, marks a kind without a
    // picture.
    m_textures.fill(BillboardRenderable::kNoTexture);
}

GridControllerManager::~GridControllerManager()
{
    // The requests were made with the addresses of m_loaded and m_failed, which die with this
    // object. The stream must therefore outlive it.
    withdrawRequests();
}

void GridControllerManager::withdrawRequests()
{
    // Null until the first build, when nothing has been asked for yet.
    if (!m_resourceStream)
        return;
    for (const char* key : kPictureKeys)
        m_resourceStream->unregisterForUpdates(key, &m_loaded, &m_failed);
}

int GridControllerManager::kindOf(const std::string& key)
{
    // The position in kPictureKeys is the kind; a key not listed there gives -1.
    for (int kind = 0; kind < kKindCount; ++kind) {
        if (key == kPictureKeys[kind])
            return kind;
    }
    return -1;
}

void GridControllerManager::buildGrid(View* mainView, Gl* gl, IResourceStream* stream, int width, int height)
{
    // A rebuild asks for the pictures again; answers still owed for the last build would count
    // twice, so that build's requests are withdrawn first.
    withdrawRequests();
    // The held sizes, not the arguments, must be used from here on, since tileAt computes with
    // them too.
    m_width = std::clamp(width, 0, kMaxSide);
    m_height = std::clamp(height, 0, kMaxSide);
    if (m_width != width || m_height != height)
        ConsoleLog::warning("GridControllerManager: a " + std::to_string(width) + " x " + std::to_string(height)
            + " garden has sides outside 0 to " + std::to_string(kMaxSide) + " cells; built at "
            + std::to_string(m_width) + " x " + std::to_string(m_height));
    m_resourceStream = stream;
    m_mainView = mainView;
    m_gl = gl;
    m_loaded.bind(this, &GridControllerManager::onArtLoaded);
    m_failed.bind(this, &GridControllerManager::onArtFailed);

    // The pictures leave their view before the tiles holding them are destroyed, because a view
    // knows a picture by its address.
    for (auto& tile : m_tiles) {
        if (View* view = tile.view().registeredView())
            view->removeRenderable(&tile.view());
    }
    m_tiles.clear();

    // A side of 10 starts at 123 and covers cells 123 to 132; an odd side of 5 starts at 126 and
    // ends at 130.
    const int x0 = origin(m_width);
    const int z0 = origin(m_height);
    // The capacity must equal the number of passes of the two loops, or add() would answer null. A
    // 10 x 10 garden makes 16 x 16 = 256 tiles, with x and z running from 120 to 135; a garden of
    // side 0 still gets 6 x 6 tiles of grass.
    m_tiles.reset(std::size_t(m_width + 2 * kBorder) * std::size_t(m_height + 2 * kBorder));
    for (int x = x0 - kBorder; x <= x0 + m_width + kBorder - 1; ++x) {
        for (int z = z0 - kBorder; z <= z0 + m_height + kBorder - 1; ++z) {
            const bool inside = x >= x0 && x < x0 + m_width && z >= z0 && z < z0 + m_height;
            GridController* tile = m_tiles.add(x, 0, z, inside ? kKindDirt : kKindGreen);
            // The ground is drawn a kind at a time, the border's grass first and the garden's
            // dirt over its edge, so the whole ground is two draws, not two a row.
            tile->view().setDrawLayer(inside ? Renderable::kGroundLayer : Renderable::kGroundLayer - 1);
            if (m_mainView)
                m_mainView->addRenderable(&tile->view());
        }
    }

    // Reset before the requests go out, so that an answer given during the stream call itself is
    // counted for this build.
    m_loadedPictures = 0;
    m_arrived.fill(false);
    if (m_resourceStream) {
        for (const char* key : kPictureKeys)
            m_resourceStream->stream(key, kClassification, true, &m_loaded, &m_failed);
    }
}

void GridControllerManager::onArtLoaded(const std::string& id, const std::uint8_t* bytes, std::size_t size)
{
    const int kind = kindOf(id);
    if (kind < 0)
        return;
    // Padded, so a picture whose sides are not powers of two still makes a texture; the tiles
    // hang from the picture's own size.
    auto bitmap = BitmapData::decode(4, bytes, size, true);
    if (!bitmap) {
        ConsoleLog::error("GridControllerManager: " + id + ": " + bitmap.error());
    } else if ((bitmap->width & (bitmap->width - 1)) || (bitmap->height & (bitmap->height - 1))) {
        ConsoleLog::error("GridControllerManager: !(bitmap->width & (bitmap->width - 1))");
    } else if (m_gl) {
        const std::size_t k = std::size_t(kind);
        // A rebuild brings the same picture again, so the name it replaces is deleted first or it
        // would leak.
        if (m_textures[k] != BillboardRenderable::kNoTexture)
            m_gl->deleteTextures(1, &m_textures[k]);
        GLuint name = 0;
        m_gl->genTextures(1, &name);
        m_gl->bindTexture(GL_TEXTURE_2D, name);
        // The default minifying filter reads mipmaps, and only level 0 is uploaded here; without
        // this the texture would be incomplete.
        m_gl->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        m_gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(bitmap->width), GLsizei(bitmap->height), 0, GL_RGBA,
            GL_UNSIGNED_BYTE, bitmap->pixels.data());
        m_gl->rememberOpaqueCore(name, bitmap->pixels.data(), int(bitmap->width), int(bitmap->height), 4);
        m_gl->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        m_gl->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        m_textures[k] = name;
        // These are the picture's own sides, before padding; BillboardRenderable rounds them up to
        // the texture's size itself.
        m_pictureWidths[k] = bitmap->imageWidth;
        m_pictureHeights[k] = bitmap->imageHeight;
    }
    // Each kind counts once per build, however often its answer comes.
    if (!m_arrived[std::size_t(kind)]) {
        m_arrived[std::size_t(kind)] = true;
        ++m_loadedPictures;
    }
    // A picture that could not be decoded counts too, so the other kind still gets its texture.
    // The test runs on each answer, not just on those that count: a picture arriving again after
    // both are in has had its old name deleted, and the tiles must get the new one at once.
    if (m_loadedPictures == kKindCount)
        applyTextures();
}

void GridControllerManager::onArtFailed(const std::string& id, const std::uint8_t*, std::size_t)
{
    ConsoleLog::error(id + kFailedSuffix);
}

void GridControllerManager::applyTextures()
{
    for (auto& tile : m_tiles) {
        const std::size_t kind = std::size_t(tile.data().kind);
        // Tiles of a kind without a texture are left as they are.
        if (m_textures[kind] != BillboardRenderable::kNoTexture)
            tile.view().setGridTexture(m_textures[kind], m_pictureWidths[kind], m_pictureHeights[kind]);
    }
}

GridController* GridControllerManager::tileAt(int x, int z) const
{
    // The tiles lie x outer, z inner, from kBorder cells before the garden to kBorder after.
    const int depth = m_height + 2 * kBorder;
    // Column and row count from the border's first cell. In a 10 x 10 garden cell (123, 123) has
    // column 3 and row 3, so its index is 3 * 16 + 3 = 51.
    const int column = x - (origin(m_width) - kBorder);
    const int row = z - (origin(m_height) - kBorder);
    if (column < 0 || column >= m_width + 2 * kBorder || row < 0 || row >= depth)
        return nullptr;
    const std::size_t index = std::size_t(column) * std::size_t(depth) + std::size_t(row);
    // Before the first build both sides are 0, so cells 125 to 130 pass the range test though no
    // tile exists; the size check answers null for them.
    return index < m_tiles.size() ? &m_tiles[index] : nullptr;
}

GridController* GridControllerManager::tileOf(const Renderable* renderable) const
{
    // Only a tile of this grid's current build answers, not one of another grid.
    const auto* view = dynamic_cast<const GridView*>(renderable);
    if (!view)
        return nullptr;
    // The cell only finds the candidate; comparing addresses decides whether the picture belongs
    // to that tile.
    GridController* tile = tileAt(view->gridX(), view->gridZ());
    return tile && &tile->view() == view ? tile : nullptr;
}

void GridControllerManager::setEntityAt(int x, int z, std::int32_t type, BuildingController* controller)
{
    GridController* tile = tileAt(x, z);
    if (!tile) {
        ConsoleLog::warning(kNoGridMessage);
        return;
    }
    // A building already entered under this type is replaced.
    tile->occupants()[type] = controller;
}

void GridControllerManager::clearEntityAt(int x, int z, std::int32_t type, const BuildingController* only)
{
    GridController* tile = tileAt(x, z);
    if (!tile)
        return;
    auto& occupants = tile->occupants();
    auto found = occupants.find(type);
    // With `only` given, a missing entry or another building's entry is left alone.
    if (only && (found == occupants.end() || found->second != only))
        return;
    occupants[type] = nullptr;
}

bool GridControllerManager::isOccupied(int x, int z) const
{
    const GridController* tile = tileAt(x, z);
    if (!tile)
        return false;
    bool occupied = false;
    // A cleared entry stays as null, so a list that is not empty does not mean an occupied cell.
    // The loop goes on after a hit because it also logs each type.
    for (const auto& [type, controller] : tile->occupants()) {
        ConsoleLog::debug("type here is: " + std::to_string(type));
        occupied = occupied || controller != nullptr;
    }
    return occupied;
}

BuildingController* GridControllerManager::getEntityAt(int x, int z, std::int32_t type) const
{
    const GridController* tile = tileAt(x, z);
    if (!tile)
        return nullptr;
    auto found = tile->occupants().find(type);
    // A type never entered and one that was cleared both give null.
    return found == tile->occupants().end() ? nullptr : found->second;
}

} // namespace tessaly
