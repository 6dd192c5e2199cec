// BldManager: render infos, frame textures and still pictures.
#include "bldManager/BldManager.h"

#include <algorithm>

namespace tessaly {

namespace {

// A power of two has one set bit, so clearing its lowest bit leaves nothing: 64 & 63 is 0, while
// 96 & 95 leaves 64. Zero would pass that test as well, hence the separate check.
bool isPowerOfTwo(std::uint32_t n)
{
    return n != 0 && !(n & (n - 1));
}

} // namespace

// Fills the info for time 0 of the state. On failure, a null description included, it leaves the
// info with no description and state -1, which checkRenderInfo turns away, so a failed info cannot
// reach the frame or texture methods.
bool BldManager::initRenderInfo(const Description& description, int state, RenderInfo& renderInfo)
{
    BuildingFile* art = description ? getCachedArt(description.get()) : nullptr;
    if (art) {
        renderInfo.description = description;
        renderInfo.state = state;
        if (auto filled = art->renderInfoFromCommonTime(renderInfo, 0, state); filled) {
            renderInfo.isAnimated = art->hasAnimations(state);
            // The hash must follow every change of the frame list: the texture lookups put this
            // stored value into their key, and a stale one would miss a cached texture or file the
            // same frames twice.
            renderInfo.hashCode = frameListHash(renderInfo.frames);
            return true;
        } else {
            log(LogLevel::Error, "initRenderInfo: %s, state=%d: %s", describe(description.get()).c_str(), state,
                filled.error().c_str());
        }
    }
    renderInfo.description.reset();
    renderInfo.state = -1;
    return false;
}

// Unlike initRenderInfo, a failure here leaves description and state in place, so the same info
// can go to getFrame or getNextAnimationFrame once the art has arrived. It does not set isAnimated
// itself.
bool BldManager::initRenderInfoForFrame(const Description& description, int state, RenderInfo& renderInfo, int frame)
{
    renderInfo.description = description;
    renderInfo.state = state;
    BuildingFile* art = description ? getCachedArt(description.get()) : nullptr;
    if (!art) {
        log(LogLevel::Debug, "renderInfo.state:%d", state);
        return false;
    }
    if (auto filled = art->renderInfoForFrame(renderInfo, frame, state); !filled) {
        log(LogLevel::Error, "initRenderInfoForFrame: state=%d, frame=%d: %s", state, frame, filled.error().c_str());
        return false;
    }
    renderInfo.hashCode = frameListHash(renderInfo.frames);
    return true;
}

// The common gate for methods that take an info filled earlier. State -1 is the mark
// initRenderInfo leaves on failure, so it is refused even if a description was put back since.
bool BldManager::checkRenderInfo(const RenderInfo& renderInfo, const char* caller) const
{
    if (!renderInfo.description) {
        log(LogLevel::Error, "%s: renderInfo.description", caller);
        return false;
    }
    if (renderInfo.state == -1) {
        log(LogLevel::Error, "%s: renderInfo.state != -1", caller);
        return false;
    }
    return true;
}

// Looks the art up again rather than relying on the earlier fill, because the art may have been
// evicted in between; the result is then false and the info stays as it was.
bool BldManager::getFrame(RenderInfo& renderInfo, int frame)
{
    if (!checkRenderInfo(renderInfo, "getFrame"))
        return false;
    BuildingFile* art = getCachedArt(renderInfo.description.get());
    if (!art)
        return false;
    if (auto filled = art->renderInfoForFrame(renderInfo, frame, renderInfo.state); !filled) {
        log(LogLevel::Error, "getFrame: frame=%d: %s", frame, filled.error().c_str());
        return false;
    }
    renderInfo.hashCode = frameListHash(renderInfo.frames);
    return true;
}

// The time goes straight to the art, which picks the frames for it; initRenderInfo uses the same
// call with time 0. The caller supplies the clock, as nothing here remembers when an animation
// began.
bool BldManager::getNextAnimationFrame(RenderInfo& renderInfo, std::int64_t timeMs)
{
    if (!checkRenderInfo(renderInfo, "getNextAnimationFrame"))
        return false;
    BuildingFile* art = getCachedArt(renderInfo.description.get());
    if (!art)
        return false;
    if (auto filled = art->renderInfoFromCommonTime(renderInfo, timeMs, renderInfo.state); !filled) {
        log(LogLevel::Error, "getNextAnimationFrame: time=%lld: %s", static_cast<long long>(timeMs),
            filled.error().c_str());
        return false;
    }
    renderInfo.hashCode = frameListHash(renderInfo.frames);
    return true;
}

// Needs no loaded art and changes no count or age. A texture whose last user has released it still
// counts as cached until shrinkTextureCache drops it.
bool BldManager::isTextureCached(const RenderInfo& renderInfo) const
{
    if (!renderInfo.description)
        return false;
    const TextureKey key { renderInfo.hashCode, reinterpret_cast<std::uintptr_t>(renderInfo.description.get()),
        renderInfo.state, renderInfo.frames };
    return m_textureCacheByDescription.count(key) != 0;
}

// Zero means released but still cached, waiting in the age list for reuse or eviction.
int BldManager::textureRefCount(GLuint name) const
{
    auto found = m_texturesByName.find(name);
    return found == m_texturesByName.end() ? -1 : found->second->refCount;
}

// A plain request first looks for a cached texture and adds a reference; otherwise the frame is
// composited, checked, uploaded and filed with one reference. A highlight request skips the cache
// both ways. The art must be loaded even for a cache hit. Width and height may be null, and stay
// untouched when the call fails before compositing.
GLuint BldManager::getAnimationFrameAsTexture(
    const RenderInfo& renderInfo, std::uint32_t* width, std::uint32_t* height, bool highlight)
{
    if (!checkRenderInfo(renderInfo, "getAnimationFrameAsTexture"))
        return kNoTexture;
    BuildingFile* art = getCachedArt(renderInfo.description.get());
    if (!art)
        return kNoTexture;

    TextureKey key { renderInfo.hashCode, reinterpret_cast<std::uintptr_t>(renderInfo.description.get()),
        renderInfo.state, renderInfo.frames };
    if (!highlight) {
        auto cached = m_textureCacheByDescription.find(key);
        if (cached != m_textureCacheByDescription.end()) {
            CachedTexture& texture = *cached->second;
            // A released texture sits in the age list. It has to leave the list before it is used
            // again, or shrinkTextureCache could delete a texture that is being drawn.
            if (texture.released) {
                m_textureCacheByAge.erase(texture.ageSlot);
                texture.released = false;
            }
            ++texture.refCount;
            if (width)
                *width = texture.width;
            if (height)
                *height = texture.height;
            return texture.name;
        }
    }

    if (!m_gl) {
        log(LogLevel::Error, "getAnimationFrameAsTexture: no GL");
        return kNoTexture;
    }
    std::uint32_t fullWidth = 0;
    std::uint32_t fullHeight = 0;
    auto bitmap = art->compositeFrame(renderInfo, true, &fullWidth, &fullHeight);
    if (width)
        *width = fullWidth;
    if (height)
        *height = fullHeight;
    if (!bitmap) {
        log(LogLevel::Error, "getAnimationFrameAsTexture: %s, state=%d: %s",
            describe(renderInfo.description.get()).c_str(), renderInfo.state, bitmap.error().c_str());
        return kNoTexture;
    }
    BitmapData& bitmapData = bitmap.value();
    if (highlight)
        bitmapData.addOutline(kHighlightRadius, 255, 255, 0, 255);

    // upload treats every depth other than 2 as four bytes per pixel, so a 3-byte bitmap would
    // make GL read past the end of the pixels.
    if (bitmapData.bytesPerPixel != 2 && bitmapData.bytesPerPixel != 4) {
        log(LogLevel::Error, "Unsupported pixel depth");
        return kNoTexture;
    }
    if (!isPowerOfTwo(bitmapData.width)) {
        log(LogLevel::Error, "!(bitmapData->width & (bitmapData->width - 1))");
        return kNoTexture;
    }
    if (!isPowerOfTwo(bitmapData.height)) {
        log(LogLevel::Error, "!(bitmapData->height & (bitmapData->height - 1))");
        return kNoTexture;
    }

    // The old highlight goes only after compositing and all checks have succeeded, so a failed
    // request leaves the current one usable.
    if (highlight && m_highlightTexture != kNoTexture) {
        m_gl->deleteTextures(1, &m_highlightTexture);
        m_highlightTexture = kNoTexture;
    }
    const GLuint name = upload(bitmapData);
    if (highlight) {
        // Never cached nor counted: there is one highlight at a time.
        m_highlightTexture = name;
        return name;
    }

    auto texture = std::make_unique<CachedTexture>();
    texture->name = name;
    texture->width = fullWidth;
    texture->height = fullHeight;
    texture->bytesPerPixel = bitmapData.bytesPerPixel;
    texture->hash = renderInfo.hashCode;
    texture->refCount = 1;
    // Holding the description keeps its object alive, so the address in the key cannot be taken
    // over by another building while the entry exists.
    texture->description = renderInfo.description;
    texture->key = key;
    // Counted from the full frame size, not the padded one: a 100 by 60 frame at 4 bytes adds
    // 24000, even in a 128 by 64 texture. shrinkTextureCache subtracts by the same formula; change
    // both together or the total drifts.
    const std::size_t bytes = std::size_t(fullWidth) * fullHeight * bitmapData.bytesPerPixel;
    m_texturesByName[name] = texture.get();
    m_textureCacheByDescription.emplace(std::move(key), std::move(texture));
    m_textureCacheSize += bytes;
    log(LogLevel::Debug,
        "Added texture for %s, size=%zu, hash=%d, m_textureCacheSize=%zu, m_textureCacheByDescription.size=%zu",
        describe(renderInfo.description.get()).c_str(), bytes, renderInfo.hashCode, m_textureCacheSize,
        m_textureCacheByDescription.size());
    // The draw is made only once the total has reached the budget, and 50 of 1000 remainders pass,
    // so about one such addition in twenty is logged. It comes before the trim, to show the cache
    // while full.
    if (m_textureCacheSize >= m_textureCacheSizeThreshold && m_random() % 1000 < 50)
        logCacheContents();
    // The new texture has a reference and is not in the age list, so this trim cannot take it. If
    // everything is in use, the total stays over budget.
    shrinkTextureCache(m_textureCacheSizeThreshold);
    return name;
}

// Expects a GL seam and a depth of 2 or 4; the caller has checked both.
GLuint BldManager::upload(const BitmapData& bitmap)
{
    GLuint name = 0;
    m_gl->genTextures(1, &name);
    m_gl->bindTexture(GL_TEXTURE_2D, name);
    // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps, without which
    // the texture would be incomplete.
    m_gl->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    m_gl->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    m_gl->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Two-byte pixels carry four bits for each of the four channels, four-byte pixels a full byte.
    const GLenum type = bitmap.bytesPerPixel == 2 ? GL_UNSIGNED_SHORT_4_4_4_4 : GL_UNSIGNED_BYTE;
    m_gl->texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(bitmap.width), GLsizei(bitmap.height), 0, GL_RGBA, type,
        bitmap.pixels.data());
    m_gl->rememberOpaqueCore(
        name, bitmap.pixels.data(), int(bitmap.width), int(bitmap.height), int(bitmap.bytesPerPixel));
    return name;
}

// Gives back one reference. Highlights are not counted, so releasing one does nothing, and unknown
// names are ignored.
void BldManager::releaseAnimationFrameAsTexture(GLuint name, bool highlight)
{
    if (name == kNoTexture || highlight)
        return;
    auto found = m_texturesByName.find(name);
    if (found == m_texturesByName.end())
        return;
    CachedTexture& texture = *found->second;
    if (texture.refCount <= 0) {
        // A second release of one request: keep the age list free of duplicates.
        log(LogLevel::Error, "texture->refCount > 0: name=%u", name);
        return;
    }
    // The last release deletes nothing: the texture joins the newest end of the age list, where a
    // later request can pick it up without compositing again.
    if (--texture.refCount == 0) {
        texture.ageSlot = m_textureCacheByAge.insert(m_textureCacheByAge.end(), &texture);
        texture.released = true;
    }
}

// Only released textures are in the list, so those in use survive even a size of 0. A total equal
// to the size still evicts: with 40 MB held, a size of 32 MB and 10 MB textures released, one goes
// and the loop stops at 30 MB.
void BldManager::shrinkTextureCache(std::size_t size)
{
    while (!m_textureCacheByAge.empty() && m_textureCacheSize >= size) {
        CachedTexture* oldest = m_textureCacheByAge.front();
        m_textureCacheByAge.pop_front();
        log(LogLevel::Debug,
            "Dropping texture for %s, hash=%d, m_textureCacheByAge.size=%zu, m_textureCacheByDescription.size=%zu",
            describe(oldest->description.get()).c_str(), oldest->hash, m_textureCacheByAge.size(),
            m_textureCacheByDescription.size());
        // Name and byte count are copied first, because erasing the map entry below destroys the
        // object they come from.
        const GLuint name = oldest->name;
        const std::size_t bytes = std::size_t(oldest->width) * oldest->height * oldest->bytesPerPixel;
        m_texturesByName.erase(name);
        m_textureCacheByDescription.erase(m_textureCacheByDescription.find(oldest->key)); // deletes the entry
        if (m_gl)
            m_gl->deleteTextures(1, &name);
        // The clamp keeps the unsigned total from wrapping round to a huge value, which would make
        // every later trim empty the list.
        m_textureCacheSize -= std::min(m_textureCacheSize, bytes);
    }
}

// Entries whose art has not arrived count as 0 bytes. The art sum covers kept art too, so it need
// not equal m_bldCacheSize.
void BldManager::logCacheContents() const
{
    std::size_t artBytes = 0;
    for (const auto& [description, entry] : m_bldCacheByDescription) {
        const std::size_t size = entry->art ? entry->art->getSize() : 0;
        artBytes += size;
        log(LogLevel::Debug, "m_bldCacheByDescription(%zu): %s, keep=%d, size=%zu, bf=%p, bld=%p, bd=%p",
            m_bldCacheByDescription.size(), describe(description).c_str(), entry->dontAge, size,
            static_cast<void*>(entry->art.get()), static_cast<void*>(entry.get()),
            static_cast<const void*>(description));
    }
    log(LogLevel::Debug, "m_bldCacheByDescription(%zu): memory size=%zu", m_bldCacheByDescription.size(), artBytes);
    for (const auto& [key, texture] : m_textureCacheByDescription) {
        log(LogLevel::Debug, "m_textureCacheByDescription(%zu): %s, hash=%d, size=%zu, id=%u, bld=%p, refCount=%d",
            m_textureCacheByDescription.size(), describe(texture->description.get()).c_str(), texture->hash,
            std::size_t(texture->width) * texture->height * texture->bytesPerPixel, texture->name,
            static_cast<void*>(texture.get()), texture->refCount);
    }
}

// The time matters only when the picture is first made; later calls return the stored one whatever
// time they pass, and no longer need the art. Each call makes the picture the newest in the age
// list.
const BitmapData* BldManager::getCollisionImage(const Description& description, std::int64_t timeMs)
{
    log(LogLevel::Debug, "description=%p", static_cast<void*>(description.get()));
    if (!description) {
        log(LogLevel::Error, "getCollisionImage: description");
        return nullptr;
    }
    auto stored = m_heroImages.find(description.get());
    if (stored != m_heroImages.end()) {
        if (stored->second.listed) {
            m_heroCacheByAge.erase(stored->second.ageSlot);
            stored->second.listed = false;
        }
    } else {
        BuildingFile* art = getCachedArt(description.get());
        if (!art) {
            log(LogLevel::Error, "Failed to GENERATE HERO image. key=%s, size=%zu", description->getstd_m_key().c_str(),
                m_heroCacheSize);
            return nullptr;
        }
        auto picture = art->heroImage(timeMs);
        // A failed or empty picture is not stored, so the next call tries again.
        if (!picture || picture->pixels.empty()) {
            log(LogLevel::Error, "heroImage->pixels: key=%s", description->getstd_m_key().c_str());
            return nullptr;
        }
        const std::size_t bytes = std::size_t(picture->width) * picture->height * picture->bytesPerPixel;
        HeroImage hero;
        hero.description = description;
        hero.bitmap = std::move(picture.value());
        // Map iterators survive the erasure of other entries, so this one still holds after the
        // trim below.
        stored = m_heroImages.emplace(description.get(), std::move(hero)).first;
        m_heroCacheSize += bytes;
        log(LogLevel::Debug, "GENERATED HERO image. key=%s, size=%zu, m_heroCacheSize=%zu",
            description->getstd_m_key().c_str(), bytes, m_heroCacheSize);
    }
    // The picture being served is out of the list, so the trim never takes it.
    shrinkCollisionImageCache(m_heroCacheSizeThreshold);
    // Back on the list only after the trim. A single 5 MB picture under a 4 MB budget is therefore
    // still served, and becomes evictable from the next trim on.
    HeroImage& hero = stored->second;
    hero.ageSlot = m_heroCacheByAge.insert(m_heroCacheByAge.end(), description.get());
    hero.listed = true;
    return &hero.bitmap;
}

// Pictures carry no reference count, so any listed one may go, including the one handed out last.
void BldManager::shrinkCollisionImageCache(std::size_t size)
{
    while (!m_heroCacheByAge.empty() && m_heroCacheSize >= size) {
        const IBuildingArtDescription* oldest = m_heroCacheByAge.front();
        m_heroCacheByAge.pop_front();
        auto found = m_heroImages.find(oldest);
        if (found == m_heroImages.end())
            continue;
        const BitmapData& bitmap = found->second.bitmap;
        // Must match the sum getCollisionImage added, and be taken before the erase, since the
        // bitmap lives in the entry.
        const std::size_t bytes = std::size_t(bitmap.width) * bitmap.height * bitmap.bytesPerPixel;
        m_heroCacheSize -= std::min(m_heroCacheSize, bytes);
        log(LogLevel::Debug, "Dropping HERO image. key=%s, size=%zu", found->second.description->getstd_m_key().c_str(),
            bytes);
        m_heroImages.erase(found);
    }
}

} // namespace tessaly
