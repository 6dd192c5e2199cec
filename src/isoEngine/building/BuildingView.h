#pragma once

#include "bldManager/RenderInfo.h"
#include "isoEngine/isoRenderer/BillboardRenderable.h"
#include "server/assets/callback_proxy.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tessaly {

class BaseBuildingStaticDataModel;
class BldManager;
class BuildingController;
class IBuildingArtDescription;
class World;

// A building's picture: a billboard showing one of at most two art states (under construction,
// finished) with frames and textures from the art cache. It animates fully upgraded buildings,
// mirrors itself when the building is flipped, is hit only where its collision picture is solid,
// and gives popovers an anchor on the screen.
class BuildingView final : public BillboardRenderable {
public:
    static constexpr int kMaxStates = 2;
    static constexpr int kArtClassification = 2;
    // A wonder shows this frame of its art's first state.
    static constexpr int kWonderFrame = 15;
    // Art whose header flags are kStillPictureFlags keeps its collision picture at 70 ms.
    static constexpr int kStillPictureFlags = 2;
    static constexpr std::int64_t kStillPictureTimeMs = 70;
    // getPopoverAnchorY before the art has loaded.
    static constexpr float kTutorialAnchorY = 332;
    static constexpr float kAnchorLift = 100;
    static constexpr const char* kAnimatedText = "TRUE";

    // At world cell (x, z), centred on the footprint of the owner's definition.
    BuildingView(BuildingController* owner, int x, int z);
    ~BuildingView() override;

    // States stay in the order added; an index above 1 is refused. Art not yet loaded is asked for.
    void addState(int index, std::shared_ptr<BaseBuildingStaticDataModel> definition);
    void setState(int index, bool animated);
    // Shows one frame of the definition's art (road pieces).
    void setFrame(const std::shared_ptr<BaseBuildingStaticDataModel>& definition, int frame);
    void flip(bool flipped);
    void setCell(int x, int z);
    // One animation step, from the world's frame for an animated view.
    void updateAnimation();
    float getPopoverAnchorX() const;
    float getPopoverAnchorY() const;
    // The size the current frame is drawn at on the screen, in the popover anchor's points: the
    // picture hangs below the anchor, centred on it. Zero while the art is not loaded.
    float getDrawnWidth() const;
    float getDrawnHeight() const;

    bool updateVertices(const Matrix44& modelView, const Matrix44& projection, iso::View& view, float zNear, float zFar,
        bool force, int vertexSlot, int texcoordSlot) override;
    void onVisibilityChanged(bool nowVisible, bool wasVisible) override;
    bool hitTest(const iso::View& view, float x, float y, int vertexSlot, float& u, float& v) const override;

    BuildingController* owner() const { return m_owner; }
    int xPos() const { return x_pos; }
    int zPos() const { return z_pos; }
    int currentState() const { return m_currentState; }
    bool isAnimated() const { return m_animated; }
    // Animated, and its picture changes with time: a frame steps it. An animated view whose art has
    // a single picture (a construction site) stays as it is until its state changes.
    bool stepsFrames() const { return m_animated && m_artMoves; }
    bool isArtReady() const { return m_artReady; }
    // Not ready and its art still on its way; a view whose art failed is not loading.
    bool isArtLoading() const;
    bool isViewFlipped() const { return m_isFlipped; }
    std::span<const std::shared_ptr<BaseBuildingStaticDataModel>> buildingState() const
    {
        return { m_buildingState.data(), m_stateCount };
    }
    const RenderInfo& renderInfo() const { return m_renderInfo; }
    std::int64_t elapsedMs() const { return m_elapsedMs; }
    // The frame texture held (kNoTexture when none) and its frame size.
    GLuint frameTexture() const { return m_frameTexture; }
    cppCallback* artListener() { return &m_artListener; }
    // The collision picture's time for the current state's art.
    std::int64_t collisionImageTimeMs() const;

private:
    void onArtArrived(const std::string& key);
    void prepareState();
    void placeAt(int x, int z, bool flipped);
    BldManager* artCache() const;
    World* world() const;
    // An animated view tells the world, whose frame steps only such views.
    void noteAnimating();
    std::shared_ptr<BaseBuildingStaticDataModel> currentDefinition() const;
    std::shared_ptr<IBuildingArtDescription> currentDescription() const;
    bool isCurrentArtLoaded() const;

    BuildingController* m_owner; // not owned
    int x_pos;
    int z_pos;
    GLuint m_frameTexture = kNoTexture;
    std::uint32_t m_frameWidth = 0;
    std::uint32_t m_frameHeight = 0;
    int m_currentState = 0;
    bool m_animated = false;
    // The current state's art changes with time; taken as so until the art has come.
    bool m_artMoves = true;
    bool m_artReady = false;
    bool m_isFlipped = false;
    std::uint8_t m_stateCount = 0; // of m_buildingState
    // Told when the art cache has a key's art; only the view is needed to answer (a proxy of
    // general use would carry three member pointers into every one of a garden's views).
    class ArtListener final : public cppCallback {
    public:
        explicit ArtListener(BuildingView* view)
            : m_view(view)
        {
        }
        void call(const std::string&, const std::uint8_t*, std::size_t) override { }
        void call(const std::string& key) override
        {
            const std::string copy = key;
            m_view->onArtArrived(copy);
        }
        void call() override { }

    private:
        BuildingView* m_view;
    };
    ArtListener m_artListener;
    // Held in place: a view has at most kMaxStates, and a garden thousands of views.
    std::array<std::shared_ptr<BaseBuildingStaticDataModel>, kMaxStates> m_buildingState;
    std::int64_t m_lastStepMicros = 0;
    std::int64_t m_elapsedMs = 0;
    RenderInfo m_renderInfo;
};

} // namespace tessaly
