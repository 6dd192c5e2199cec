#pragma once

#include "bldManager/BuildingFile.h"
#include "bldManager/IBuildingArtDescription.h"
#include "bldManager/RenderInfo.h"
#include "foundation/ConsoleLog.h"
#include "gl/Gl.h"
#include "imaging/BitmapData.h"
#include "server/assets/IResourceStream.h"
#include "server/assets/callback_proxy.h"
#include "server/assets/cppCallback.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace tessaly {

// The one cache between the garden's building views and their art: it streams building-art files,
// tells the views that asked when a file has arrived, hands out frames as GL textures shared by
// reference count, keeps still pictures for pixel-exact hit tests, and holds art, textures and
// still pictures within byte budgets, dropping the least recently used first.
//
// A building is its description object: entries are filed by the object's identity, listeners by
// its key, downloads by its asset address. Everything runs on the main thread.
class BldManager {
public:
    using Description = std::shared_ptr<IBuildingArtDescription>;

    static constexpr GLuint kNoTexture = static_cast<GLuint>(-1);

    static constexpr std::size_t kMB = 1048576;
    static constexpr std::size_t kDefaultBldCacheSizeThreshold = 16 * kMB;
    static constexpr std::size_t kDefaultHeroCacheSizeThreshold = 4 * kMB;
    static constexpr std::size_t kDefaultTextureCacheSizeThreshold = 32 * kMB;
    // A memory warning cuts the texture budget by a quarter only while the result stays above
    // kWarningTrim, and trims released textures below the smaller of the budget and kWarningTrim.
    static constexpr std::size_t kWarningTrim = 2000000;
    static constexpr int kHighlightRadius = 2;

    // Neither is owned; both may be given later. Without a GL seam no texture is made.
    explicit BldManager(IResourceStream* resourceStream = nullptr, Gl* gl = nullptr);
    BldManager(const BldManager&) = delete;
    BldManager& operator=(const BldManager&) = delete;
    // GL names still cached are left to the context: the manager lives as long as the process.
    ~BldManager() = default;

    void setResourceStreamManager(IResourceStream* resourceStream) { m_resourceStream = resourceStream; }
    void setGl(Gl* gl) { m_gl = gl; }

    // Requests the art; the callback (when given) hears the key once the art is there. `keep`
    // asks for lasting art, which is never counted against the art budget nor evicted.
    void loadArt(const Description& description, int classification, cppCallback* callback, bool keep);
    bool isArtLoaded(const Description& description) const;
    // Asked for and still on its way (a failed load no longer counts).
    bool isArtPending(const Description& description) const;
    // A listener stands once per key, last; it is called once and must register again for more.
    void registerForBuildingArtUpdate(const std::string& key, cppCallback* callback);
    void unregisterForBuildingArtUpdate(const std::string& key, cppCallback* callback);
    void ignoreArt(const Description& description, cppCallback* callback);

    bool initRenderInfo(const Description& description, int state, RenderInfo& renderInfo);
    bool initRenderInfoForFrame(const Description& description, int state, RenderInfo& renderInfo, int frame);
    bool getFrame(RenderInfo& renderInfo, int frame);
    bool getNextAnimationFrame(RenderInfo& renderInfo, std::int64_t timeMs);

    bool isTextureCached(const RenderInfo& renderInfo) const;
    // The frame as a texture of power-of-two sides, or kNoTexture; width and height get the
    // frame's full size. A plain texture is shared and must be released once per request; a
    // highlight texture (the frame outlined in yellow) is the one highlight, replaced by the next.
    GLuint getAnimationFrameAsTexture(
        const RenderInfo& renderInfo, std::uint32_t* width, std::uint32_t* height, bool highlight);
    void releaseAnimationFrameAsTexture(GLuint name, bool highlight);

    // The still picture for hit tests, owned by the cache: valid until the next call of
    // getCollisionImage, shrinkCollisionImageCache or onMemoryWarning.
    const BitmapData* getCollisionImage(const Description& description, std::int64_t timeMs);

    // Evict the oldest evictable entries while the total is at least `size`; 0 empties them all.
    void shrinkBLDCache(std::size_t size);
    void shrinkCollisionImageCache(std::size_t size);
    void shrinkTextureCache(std::size_t size);
    void onMemoryWarning();

    // The stream manager's answers for an art file's address. A failure drops the entries that
    // waited for the file (and has the stream manager forget it): the next loadArt tries again.
    void onArtLoaded(const std::string& address, const std::uint8_t* bytes, std::size_t size);
    void onArtFailed(const std::string& address, const std::uint8_t* bytes, std::size_t size);

    // Budgets, set by the world from the device's memory.
    void setBldCacheSizeThreshold(std::size_t bytes) { m_bldCacheSizeThreshold = bytes; }
    void setHeroCacheSizeThreshold(std::size_t bytes) { m_heroCacheSizeThreshold = bytes; }
    void setTextureCacheSizeThreshold(std::size_t bytes) { m_textureCacheSizeThreshold = bytes; }
    std::size_t bldCacheSizeThreshold() const { return m_bldCacheSizeThreshold; }
    std::size_t heroCacheSizeThreshold() const { return m_heroCacheSizeThreshold; }
    std::size_t textureCacheSizeThreshold() const { return m_textureCacheSizeThreshold; }

    // What the diagnostics and tests read.
    std::size_t bldCacheSize() const { return m_bldCacheSize; }
    std::size_t heroCacheSize() const { return m_heroCacheSize; }
    std::size_t textureCacheSize() const { return m_textureCacheSize; }
    std::size_t cachedArtCount() const { return m_bldCacheByDescription.size(); }
    std::size_t agedArtCount() const { return m_bldCacheByAge.size(); }
    std::size_t cachedTextureCount() const { return m_textureCacheByDescription.size(); }
    std::size_t releasedTextureCount() const { return m_textureCacheByAge.size(); }
    std::size_t heroImageCount() const { return m_heroImages.size(); }
    // The loaded art of a description, without refreshing its age; null until it has arrived.
    const BuildingFile* cachedArt(const IBuildingArtDescription* description) const;
    // -1 for a name that is not cached.
    int textureRefCount(GLuint name) const;
    GLuint highlightTexture() const { return m_highlightTexture; }
    std::size_t listenerCount(const std::string& key) const;
    cppCallback* artLoadedCallback() { return &m_artLoaded; }
    cppCallback* artFailedCallback() { return &m_artFailed; }

private:
    struct CachedBld {
        bool dontAge = false;
        std::unique_ptr<BuildingFile> art;
        Description description;
        std::string address; // as requested, so a later change of the record cannot strand the entry
        std::list<CachedBld*>::iterator ageSlot;
        bool aged = false;
    };

    // Texture identity: the list hash first (the order the budget dump shows), then the building,
    // and then the state and the whole frame list, since unequal lists can hash alike.
    struct TextureKey {
        std::int32_t hash = 0;
        std::uintptr_t description = 0;
        int state = -1;
        std::vector<int> frames;
        auto operator<=>(const TextureKey&) const = default;
    };

    struct CachedTexture {
        GLuint name = 0;
        std::uint32_t width = 0; // the frame's full size, not the padded texture's
        std::uint32_t height = 0;
        std::uint32_t bytesPerPixel = 0;
        std::int32_t hash = 0;
        int refCount = 0;
        Description description;
        TextureKey key;
        std::list<CachedTexture*>::iterator ageSlot;
        bool released = false;
    };

    struct HeroImage {
        Description description;
        BitmapData bitmap;
        std::list<const IBuildingArtDescription*>::iterator ageSlot;
        bool listed = false;
    };

    // A listener list being announced: unregistering during the announcement also strikes the
    // listener from it, so a listener that goes away meanwhile is never called.
    struct Announcement {
        const std::string* key;
        std::vector<cppCallback*>* listeners;
    };

    BuildingFile* getCachedArt(const IBuildingArtDescription* description);
    void touch(CachedBld& entry);
    void announceArtUpdate(std::string key);
    bool hasListeners(const std::string& key) const;
    bool checkRenderInfo(const RenderInfo& renderInfo, const char* caller) const;
    bool someoneWaitsFor(const std::string& address) const;
    GLuint upload(const BitmapData& bitmap);
    void logCacheContents() const;
    static std::string describe(const IBuildingArtDescription* description);
    static void log(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

    IResourceStream* m_resourceStream = nullptr;
    Gl* m_gl = nullptr;

    // A key's listeners in the order they registered, and the same as a set: thousands of
    // buildings of one kind each register for its art, and a registration must not search them all.
    struct Listeners {
        std::vector<cppCallback*> order;
        std::unordered_set<cppCallback*> members;
    };
    std::map<std::string, Listeners> m_listeners;
    std::vector<Announcement> m_announcing;

    std::size_t m_bldCacheSizeThreshold = kDefaultBldCacheSizeThreshold;
    std::size_t m_bldCacheSize = 0;
    std::map<const IBuildingArtDescription*, std::unique_ptr<CachedBld>> m_bldCacheByDescription;
    // Several descriptions may name one file; each gets its own entry and its own copy of the art.
    std::map<std::string, std::vector<CachedBld*>> m_bldCacheByAddress;
    std::list<CachedBld*> m_bldCacheByAge;

    std::size_t m_heroCacheSizeThreshold = kDefaultHeroCacheSizeThreshold;
    std::size_t m_heroCacheSize = 0;
    std::map<const IBuildingArtDescription*, HeroImage> m_heroImages;
    std::list<const IBuildingArtDescription*> m_heroCacheByAge;

    std::size_t m_textureCacheSizeThreshold = kDefaultTextureCacheSizeThreshold;
    std::size_t m_textureCacheSize = 0;
    std::map<TextureKey, std::unique_ptr<CachedTexture>> m_textureCacheByDescription;
    std::map<GLuint, CachedTexture*> m_texturesByName;
    std::list<CachedTexture*> m_textureCacheByAge;

    GLuint m_highlightTexture = kNoTexture;
    std::minstd_rand m_random; // draws the occasional budget dump

    callback_proxy<BldManager> m_artLoaded;
    callback_proxy<BldManager> m_artFailed;
};

} // namespace tessaly
