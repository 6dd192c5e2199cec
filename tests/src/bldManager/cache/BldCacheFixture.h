#pragma once

#include "AssetManager/RecordingResourceStream.h"
#include "BldFixtures.h"
#include "bldManager/BldManager.h"
#include "bldManager/IBuildingArtDescription.h"
#include "gl/RecordingGl.h"
#include "server/assets/callback_proxy.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The art cache between a recording stream manager, which answers only when a test delivers, and
// the recording GL seam, which keeps every uploaded texture.
namespace tessaly::bldtest {

class TestDescription final : public IBuildingArtDescription {
public:
    TestDescription(std::string key, std::string url)
        : key(std::move(key))
        , url(std::move(url))
    {
    }
    std::string getstd_m_key() const override { return key; }
    std::string getstd_m_asset_url() const override { return url; }
    std::string getstd_m_title() const override { return "title of " + key; }
    void setBuildingHeight(std::int32_t height) override { buildingHeight = height; }

    std::string key;
    std::string url;
    std::int32_t buildingHeight = 30;
};

// An art listener as a building view is one: it hears keys, and may act while it is called.
class Listener {
public:
    explicit Listener(std::string name, std::vector<std::string>* journal = nullptr)
        : name(std::move(name))
        , journal(journal)
        , callback(this, nullptr, &Listener::onKey)
    {
    }
    void onKey(const std::string& key)
    {
        keys.push_back(key);
        if (journal)
            journal->push_back(name + ":" + key);
        if (onCall)
            onCall();
    }

    std::string name;
    std::vector<std::string>* journal;
    std::vector<std::string> keys;
    std::function<void()> onCall;
    callback_proxy<Listener> callback;
};

// Pictures of the fixtures: an idle state cycling rects 1 and 2 over a 16 x 16 base.
extern const Art kBase;
extern const Art kLit; // frame 1
extern const Art kDim; // frame 2

// Version 6 sheet art, state "idle" animating frames 1 and 2 (100 ms each).
bldtool::BldDescription idleArt(int buildingHeight = 42);
// Stateful art: "work" solid red, "rotten" solid blue, both showing frame 0 only.
bldtool::BldDescription twoStateArt();
// One state whose two animations give the frame lists [1, 0] (frame 1) and [0, 32] (frame 2),
// which hash alike; rect 1 paints the top-left corner blue, rect 32 the bottom-right corner green.
bldtool::BldDescription collidingListsArt();
extern const Art kCollidingBase;
// A plain w x h building with no states.
bldtool::BldDescription plainArt(int w, int h, char colour = 'R');

class BldCacheTest : public BldTest {
protected:
    using Description = std::shared_ptr<TestDescription>;

    Description building(const std::string& key, const std::string& url = "")
    {
        return std::make_shared<TestDescription>(key, url.empty() ? key + ".bld" : url);
    }
    // Requests the art and has the stream manager answer with `file`.
    void loaded(const Description& description, const Bytes& file, bool keep = false)
    {
        manager.loadArt(description, IResourceStream::kClassNormal, nullptr, keep);
        stream.deliver(description->url, file);
        ASSERT_TRUE(manager.isArtLoaded(description)) << description->key;
    }
    RenderInfo renderInfo(const Description& description, int state = 0)
    {
        RenderInfo info;
        EXPECT_TRUE(manager.initRenderInfo(description, state, info));
        return info;
    }
    RenderInfo frame(const Description& description, int state, int frameIndex)
    {
        RenderInfo info;
        EXPECT_TRUE(manager.initRenderInfoForFrame(description, state, info, frameIndex));
        return info;
    }
    GLuint texture(const RenderInfo& info, bool highlight = false)
    {
        std::uint32_t w = 0, h = 0;
        return manager.getAnimationFrameAsTexture(info, &w, &h, highlight);
    }
    std::size_t uploads() const { return gl.count("texImage2D"); }
    // The picture of `width` x `height` uploaded into a texture, as a bitmap to compare with art.
    Result<BitmapData> uploaded(GLuint name, std::uint32_t width, std::uint32_t height) const;

    RecordingGl gl;
    RecordingResourceStream stream;
    BldManager manager { &stream, &gl };
};

} // namespace tessaly::bldtest
