/*
 * Draws a building as a billboard whose picture comes from the art cache. addState files a
 * definition and asks for its art, setState picks the state to show, and prepareState, called from
 * setState or from the art listener, fills m_renderInfo once that art is loaded. From then on
 * updateAnimation and setFrame choose a frame in m_renderInfo and mark the view dirty, and
 * updateVertices turns that frame into a texture and writes the quad. The view holds one frame
 * texture at a time and gives it back to the cache when it is replaced or the view is destroyed.
 */
#include "isoEngine/building/BuildingView.h"

#include "bldManager/BldManager.h"
#include "bldManager/BuildingFile.h"
#include "imaging/BitmapData.h"
#include "isoEngine/EngineLog.h"
#include "isoEngine/IModeManager.h"
#include "isoEngine/IWorldResourceManager.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingArtDescription.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/IBuildingArtFacts.h"
#include "isoEngine/isoRenderer/View.h"
#include "server/vo/BaseBuildingStaticDataModel.h"
#include "server/vo/DecorationVO.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tessaly {

using iso::View;

namespace {

constexpr const char* kBuildingViewLogOwner = "BuildingView";

// The integer value of a text field as the game reads it: leading digits, 0 for none.
int integerValue(const std::optional<std::string>& text)
{
    return text ? std::atoi(text->c_str()) : 0;
}

} // namespace

BuildingView::BuildingView(BuildingController* owner, int x, int z)
    : BillboardRenderable(0, 0, 0)
    , m_owner(owner)
    , x_pos(x)
    , z_pos(z)
    , m_artListener(this)
{
    engineLog(LogLevel::Debug, kBuildingViewLogOwner, "this=%p, owner=%p, x_pos=%d, z_pos=%d", static_cast<void*>(this),
        static_cast<void*>(owner), x, z);
    placeAt(x, z, false);
}

BuildingView::~BuildingView()
{
    engineLog(LogLevel::Debug, kBuildingViewLogOwner, "this=%p, buildingState.count=%zu", static_cast<void*>(this),
        std::size_t(m_stateCount));
    // The cache must forget the listener, a member of this view, before it dies. The owner has to
    // be alive here, since the cache is found through it.
    if (BldManager* cache = artCache()) {
        for (const auto& definition : buildingState())
            cache->ignoreArt(BuildingArtDescription::forDefinition(definition), &m_artListener);
        cache->releaseAnimationFrameAsTexture(m_frameTexture, false);
    }
}

World* BuildingView::world() const
{
    return m_owner ? m_owner->world() : nullptr;
}

void BuildingView::noteAnimating()
{
    if (World* w = world(); w && stepsFrames())
        w->noteAnimating(m_owner);
}

BldManager* BuildingView::artCache() const
{
    if (!m_owner || !m_owner->assetManager())
        return nullptr;
    return m_owner->assetManager()->getBldManager();
}

// Null while the chosen state has not been added, for instance after setState(1) with a single
// addState.
std::shared_ptr<BaseBuildingStaticDataModel> BuildingView::currentDefinition() const
{
    if (m_currentState < 0 || m_currentState >= int(m_stateCount))
        return nullptr;
    return m_buildingState[std::size_t(m_currentState)];
}

std::shared_ptr<IBuildingArtDescription> BuildingView::currentDescription() const
{
    return BuildingArtDescription::forDefinition(currentDefinition());
}

bool BuildingView::isCurrentArtLoaded() const
{
    BldManager* cache = artCache();
    auto description = currentDescription();
    return cache && description && cache->isArtLoaded(description);
}

bool BuildingView::isArtLoading() const
{
    BldManager* cache = artCache();
    auto description = currentDescription();
    return !m_artReady && cache && description && cache->isArtPending(description);
}

void BuildingView::placeAt(int x, int z, bool flipped)
{
    // The billboard sits at the footprint's middle, measured from the world's centre. A 3 by 2
    // footprint at cell (10, 20) gives 11.5 and 21, each less kWorldCentre. Without a definition
    // the footprint counts as 1 by 1.
    const BaseBuildingStaticDataModel* definition = m_owner ? m_owner->staticData().get() : nullptr;
    const int flag = flipped ? 1 : 0;
    const float w = definition ? float(definition->getWidth(flag)) : 1;
    const float h = definition ? float(definition->getHeight(flag)) : 1;
    setPosition(float(x) + w * 0.5f - World::kWorldCentre, 0, float(z) + h * 0.5f - World::kWorldCentre);
}

void BuildingView::setCell(int x, int z)
{
    x_pos = x;
    z_pos = z;
    placeAt(x, z, m_isFlipped);
}

void BuildingView::flip(bool flipped)
{
    engineLog(LogLevel::Debug, kBuildingViewLogOwner, "this=%p, isFlipped=%d", static_cast<void*>(this), flipped);
    m_isFlipped = flipped;
    setFlipped(flipped);
    placeAt(x_pos, z_pos, flipped);
}

void BuildingView::addState(int index, std::shared_ptr<BaseBuildingStaticDataModel> definition)
{
    if (index > 1 || index < 0 || m_stateCount >= kMaxStates) {
        engineLog(LogLevel::Error, kBuildingViewLogOwner, "Error in adding state of building in BuildingView this=%p.",
            static_cast<void*>(this));
        return;
    }
    if (!definition)
        return;
    m_buildingState[m_stateCount++] = definition;
    BldManager* cache = artCache();
    auto description = BuildingArtDescription::forDefinition(definition);
    // Art already in the cache is not asked for and brings no call to the listener, so such a
    // state is prepared only when setState runs after this.
    if (cache && !cache->isArtLoaded(description))
        cache->loadArt(description, kArtClassification, &m_artListener, false);
}

void BuildingView::onArtArrived(const std::string& key)
{
    // The key is not looked at: either state's art lands here, and prepareState checks whether the
    // current one's is loaded. If the other state's art comes second, the current picture is
    // prepared afresh and its clock restarts at 0.
    prepareState();
}

void BuildingView::setState(int index, bool animated)
{
    m_currentState = index;
    m_animated = animated;
    noteAnimating();
    if (index == 0 || index == 1)
        prepareState();
}

void BuildingView::prepareState()
{
    auto definition = currentDefinition();
    if (!definition) {
        engineLog(LogLevel::Debug, kBuildingViewLogOwner, "this=%p, state %d has not been added",
            static_cast<void*>(this), m_currentState);
        return;
    }
    BldManager* cache = artCache();
    auto description = BuildingArtDescription::forDefinition(definition);
    if (!cache || !cache->isArtLoaded(description))
        return;
    m_elapsedMs = 0;
    m_lastStepMicros = world() ? world()->nowMicros() : 0;

    const bool filled = m_owner && m_owner->buildingType() == BuildingController::kTypeWonder
        ? cache->initRenderInfoForFrame(description, 0, m_renderInfo, kWonderFrame)
        : cache->initRenderInfo(description, 0, m_renderInfo);
    if (!filled)
        return;
    const BuildingFile* art = cache->cachedArt(description.get());
    m_artMoves = art && art->animates(m_renderInfo.state);

    // A fully upgraded building whose art animates plays its animation.
    const IBuildingArtFacts* facts = world() ? world()->artFacts() : nullptr;
    const int frames = facts ? facts->frameCount(description, 0) : IBuildingArtFacts::kUnknownFrameCount;
    if (auto* decoration = dynamic_cast<DecorationVO*>(definition.get())) {
        const int upgradable = integerValue(decoration->is_upgradable);
        // The decoration must stand at its last stage: with is_upgradable "3" and at least two
        // frames, stage 3 animates and stage 2 does not. The text is written into the shared
        // definition, so other holders see it, and m_animated overrules what setState was given.
        if (frames >= 2 && upgradable >= 2 && m_owner && m_owner->currentStage() == upgradable) {
            decoration->animated = kAnimatedText;
            m_animated = true;
        }
    }
    // Asked again because m_artMoves and m_animated may both have changed since setState.
    noteAnimating();
    markDirty();
    m_artReady = true;
}

void BuildingView::updateAnimation()
{
    World* w = world();
    // These pauses do not apply in the tutorial. m_lastStepMicros stays untouched during a pause,
    // so the next step adds the whole gap: half a second without steps moves m_elapsedMs on by
    // 500.
    if (w && !w->isTutorialMode()) {
        const std::int32_t popup = w->visiblePopup();
        if (w->isCameraPanningOrZooming() || popup == IModeManager::kPopupPlacement
            || popup == IModeManager::kPopupEdit)
            return;
    }
    BldManager* cache = artCache();
    if (!cache || !m_owner || !m_artReady
        || !cache->isArtLoaded(BuildingArtDescription::forDefinition(m_owner->staticData())))
        return;
    const std::int64_t now = w ? w->nowMicros() : m_lastStepMicros;
    m_elapsedMs += std::llround(double(now - m_lastStepMicros) / 1000.0);
    m_lastStepMicros = now;
    // The cache changes m_renderInfo in place, so the hash is kept from before; a step that stays
    // on the same frame then causes no redraw.
    const std::int32_t previousHash = m_renderInfo.hashCode;
    if (cache->getNextAnimationFrame(m_renderInfo, m_elapsedMs) && m_renderInfo.hashCode != previousHash)
        markDirty();
}

// The definition serves only to check that its art is loaded; the frame is chosen within
// m_renderInfo, so prepareState must have filled it before.
void BuildingView::setFrame(const std::shared_ptr<BaseBuildingStaticDataModel>& definition, int frame)
{
    BldManager* cache = artCache();
    if (!cache || !m_artReady || !cache->isArtLoaded(BuildingArtDescription::forDefinition(definition)))
        return;
    const std::int32_t previousHash = m_renderInfo.hashCode;
    if (cache->getFrame(m_renderInfo, frame) && m_renderInfo.hashCode != previousHash)
        markDirty();
}

bool BuildingView::updateVertices(const Matrix44& modelView, const Matrix44& projection, View& view, float zNear,
    float zFar, bool force, int vertexSlot, int texcoordSlot)
{
    BldManager* cache = artCache();
    World* w = world();
    // Short way while the camera moves: the held texture is drawn again and no frame is fetched,
    // as long as the cache reports the current frame's texture as present.
    if (w && w->isCameraPanningOrZooming() && m_frameTexture != kNoTexture && cache
        && cache->isTextureCached(m_renderInfo)) {
        setTexture(m_frameTexture, m_frameWidth, m_frameHeight, float(m_renderInfo.rpX), float(m_renderInfo.rpY));
        BillboardRenderable::updateVertices(modelView, projection, view, zNear, zFar, force, vertexSlot, texcoordSlot);
        return true;
    }
    if (!m_renderInfo.description || !cache)
        return false;

    // Taken before setTexture can put the view on the changed list, so that a mark made earlier
    // for another reason survives the removal below.
    const bool queued = isQueued();
    bool newTexture = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const GLuint texture = cache->getAnimationFrameAsTexture(m_renderInfo, &width, &height, false);
    // Without a new texture the old one stays held and goes on being drawn; otherwise the old one
    // is released only once the new one is in hand.
    if (texture != BldManager::kNoTexture) {
        cache->releaseAnimationFrameAsTexture(m_frameTexture, false);
        m_frameTexture = texture;
        m_frameWidth = width;
        m_frameHeight = height;
        setTexture(texture, width, height, float(m_renderInfo.rpX), float(m_renderInfo.rpY));
        newTexture = true;
        if (w) {
            // The world hears of a fresh texture only in create or inventory mode with the
            // placement popup open, and not while a building is being moved.
            const std::int32_t mode = w->currentMode();
            if ((mode == IModeManager::kModeCreate || mode == IModeManager::kModeInventory)
                && w->visiblePopup() == IModeManager::kPopupPlacement && !w->isMovingBuilding())
                w->noteNewAssetLoaded();
        }
    }
    const bool wrote = BillboardRenderable::updateVertices(
        modelView, projection, view, zNear, zFar, force, vertexSlot, texcoordSlot);
    // The new texture is in what was just written: the mark it left would only draw the same
    // picture again at the next frame (an animating building's every turn).
    if (newTexture && force && !queued)
        removeFromChangedList(this);
    return wrote || newTexture;
}

void BuildingView::onVisibilityChanged(bool nowVisible, bool wasVisible)
{
    if (nowVisible != wasVisible)
        markDirty();
}

std::int64_t BuildingView::collisionImageTimeMs() const
{
    const IBuildingArtFacts* facts = world() ? world()->artFacts() : nullptr;
    if (!facts)
        return 0;
    // The flags are compared as a whole, not bit by bit: 2 gives 70 ms, 3 gives 0.
    return facts->headerFlags(currentDescription()) == kStillPictureFlags ? kStillPictureTimeMs : 0;
}

bool BuildingView::hitTest(const View& view, float x, float y, int vertexSlot, float& u, float& v) const
{
    if (!BillboardRenderable::hitTest(view, x, y, vertexSlot, u, v))
        return false;
    BldManager* cache = artCache();
    auto description = currentDescription();
    if (!cache || !description)
        return false;
    const BitmapData* image = cache->getCollisionImage(description, collisionImageTimeMs());
    if (!image || image->pixels.empty())
        return false;
    // u and v run over the padded quad. For a picture of 100 by 60, padded to 128 by 64, u = 0.5
    // and v = 0.5 give pixel (64, 32); u = 0.9 gives 115.2, which lies in the padding and is a
    // miss.
    const float px = u * float(BitmapData::nextPowerOfTwo(image->width));
    const float py = v * float(BitmapData::nextPowerOfTwo(image->height));
    if (px < 0 || py < 0 || px >= float(image->width) || py >= float(image->height))
        return false;
    const auto ix = std::uint32_t(px);
    const auto iy = std::uint32_t(py);
    if (image->bytesPerPixel == 2)
        return image->pixel16(ix, iy) != 0;
    if (image->bytesPerPixel == 4) {
        std::uint32_t pixel;
        // memcpy reads the four bytes without asking for alignment. The whole value is tested, so
        // a pixel with zero alpha but some colour left still counts as solid.
        std::memcpy(&pixel, image->pixel32(ix, iy), 4);
        return pixel != 0;
    }
    return false;
}

float BuildingView::getPopoverAnchorY() const
{
    const View* view = registeredView();
    const float screenY = view ? view->getScreenY(*this) : 0;
    if (isCurrentArtLoaded())
        return screenY;
    World* w = world();
    if (w && w->isTutorialMode())
        return kTutorialAnchorY;
    return screenY - kAnchorLift;
}

float BuildingView::getPopoverAnchorX() const
{
    const View* view = registeredView();
    if (isCurrentArtLoaded()) {
        if (!view)
            return 0;
        // The frame fills only part of the padded quad, and the anchor is the middle of that part:
        // with the quad at 40 and 256 wide, a frame of 100 padded to 128 gives 40 + 200 / 2 = 140.
        const float padded = float(BitmapData::nextPowerOfTwo(m_frameWidth));
        return view->getScreenX(*this) + view->getScreenWidth(*this) * (float(m_frameWidth) / padded) * 0.5f;
    }
    World* w = world();
    auto definition = currentDefinition();
    if (!definition && m_owner)
        definition = m_owner->staticData();
    if (!w || !m_owner || !definition)
        return 0;
    const float x = float(m_owner->gridX());
    const float z = float(m_owner->gridZ());
    float leftX = 0, leftY = 0, leftZ = 0, rightX = 0, rightY = 0, rightZ = 0;
    // Without art there is no picture to measure, so the anchor is halfway between two opposite
    // footprint corners on the screen.
    w->worldToScreenX(x, 0, z, leftX, leftY, leftZ);
    w->worldToScreenX(x + float(definition->m_width), 0, z + float(definition->m_height), rightX, rightY, rightZ);
    return (leftX + rightX) / 2;
}

// The quad spans the frame's texture padded to a power of two across; the frame itself keeps
// the texture's scale in both directions.
float BuildingView::getDrawnWidth() const
{
    const View* view = registeredView();
    if (!isCurrentArtLoaded() || !view || m_frameWidth == 0)
        return 0;
    const float padded = float(BitmapData::nextPowerOfTwo(m_frameWidth));
    return std::fabs(view->getScreenWidth(*this)) * (float(m_frameWidth) / padded);
}

float BuildingView::getDrawnHeight() const
{
    // Zero is ruled out before it is divided by. Height follows from the width at the same scale:
    // a 100 by 60 frame drawn 200 wide is 120 high.
    if (m_frameWidth == 0)
        return 0;
    return getDrawnWidth() * (float(m_frameHeight) / float(m_frameWidth));
}

} // namespace tessaly
