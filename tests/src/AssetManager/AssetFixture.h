#pragma once

// The asset pipeline on a manual clock: a temporary home and resources folder, a scripted content
// source in place of the network, recording callbacks and popups, and a stream manager over them.

#include "AssetManager/IContentDownloader.h"
#include "AssetManager/IStreamManagerOwner.h"
#include "AssetManager/ResourceStreamManager.h"
#include "foundation/Bundle.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "server/NetController/NetController.h"
#include "server/ServerServices.h"
#include "server/ServerSession.h"
#include "server/assets/cppCallback.h"
#include "server/boot/StartupDone.h"
#include "server/fakes/RecordingPopupPresenter.h"
#include "support/ConsoleCapture.h"
#include "support/ManualClockFixture.h"
#include "support/TempHome.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::test {

// Downloads through the shared network controller from a fixed base address (the local server's
// content folder in the tests that start one).
class FixedAddressContent : public IContentDownloader {
public:
    explicit FixedAddressContent(std::string base)
        : m_base(std::move(base))
    {
    }
    void makeRequest(const std::string& url, std::weak_ptr<IResourceLoadDescriptor> descriptor) override
    {
        NetController::instance()->makeRequest(url, std::move(descriptor));
    }
    std::string getCDNBaseURL() const override { return m_base; }
    std::string getCDNCatalogURL() const override { return m_base + "/catalog/"; }
    std::string getCDNCatalogAssetsXMLURL() const override { return "/none.xml"; }

private:
    std::string m_base;
};

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// The content server as the test scripts it. Answers arrive in a later turn of the run loop
// (never inside makeRequest), or wait until the test lets them go.
class FakeContentDownloader : public IContentDownloader {
public:
    struct Reply {
        enum class Kind { Bytes, Failure, Cancelled };
        Kind kind = Kind::Failure;
        Bytes bytes;
        static Reply ok(Bytes body) { return { Kind::Bytes, std::move(body) }; }
        static Reply failed() { return { Kind::Failure, {} }; }
        static Reply cancelled() { return { Kind::Cancelled, {} }; }
    };

    void makeRequest(const std::string& url, std::weak_ptr<IResourceLoadDescriptor> descriptor) override;
    std::string getCDNBaseURL() const override { return base; }
    std::string getCDNCatalogURL() const override { return catalogBase; }
    std::string getCDNCatalogAssetsXMLURL() const override { return catalogAddress; }

    // The reply an address gets now: the next scripted one, else its file, else a failure.
    Reply replyFor(const std::string& url);
    std::size_t requestCount(const std::string& url) const;
    // Answers every held request with its normal reply; answers how many.
    std::size_t releaseAll();
    // Answers the held request at `index` (in arrival order) with `reply`.
    void answerHeld(std::size_t index, Reply reply);

    std::string base = "http://cdn.test/content/";
    std::string catalogBase = "http://cdn.test/content/catalog/";
    std::string catalogAddress = "game_static_catalogAssets.xml?v=3";
    std::map<std::string, Bytes> files;
    std::map<std::string, std::deque<Reply>> script;
    // Asked before the script and the files when set.
    std::function<std::optional<Reply>(const std::string& url)> responder;
    bool hold = false;

    std::vector<std::string> requests;
    struct Held {
        std::string url;
        std::weak_ptr<IResourceLoadDescriptor> descriptor;
    };
    std::vector<Held> held;

private:
    static void deliver(std::weak_ptr<IResourceLoadDescriptor> descriptor, Reply reply);
};

struct CallRecord {
    std::string id;
    Bytes bytes;
    bool success = false;
};

// A callback pair that writes down what it hears.
class Listener {
public:
    Listener() = default;
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    cppCallback* success() { return &m_success; }
    cppCallback* failure() { return &m_failure; }
    std::vector<CallRecord> calls;
    std::size_t successes() const;
    std::size_t failures() const;

private:
    class Recorder : public cppCallback {
    public:
        Recorder(Listener& owner, bool success)
            : m_owner(owner)
            , m_successSide(success)
        {
        }
        void call(const std::string& id, const std::uint8_t* bytes, std::size_t size) override;
        void call(const std::string&) override { }
        void call() override { }

    private:
        Listener& m_owner;
        bool m_successSide;
    };
    Recorder m_success { *this, true };
    Recorder m_failure { *this, false };
};

// A resources folder installed as the main bundle for the life of the object.
class ScopedResources {
public:
    explicit ScopedResources(const Value& info = Value::dictionary());
    ~ScopedResources();
    ScopedResources(const ScopedResources&) = delete;
    ScopedResources& operator=(const ScopedResources&) = delete;
    const std::filesystem::path& folder() const { return m_folder; }
    void write(const std::string& name, std::string_view bytes) const;
    // Replaces the Info.plist and installs the bundle again.
    void setInfo(const Value& info);

private:
    std::filesystem::path m_folder;
    std::shared_ptr<Bundle> m_previous;
};

// A catalogue listing the keys at their revisions.
std::string catalogXml(const std::vector<std::pair<std::string, std::string>>& entries);
// A PNG of w x h opaque pixels.
Bytes pngBytes(int width, int height);
// A 1x1 GIF (43 bytes).
Bytes tinyGif();

// Stands in for the world: hands out whichever stream manager the test holds at the time.
class ManagerHolder final : public IStreamManagerOwner {
public:
    explicit ManagerHolder(const std::unique_ptr<ResourceStreamManager>& manager)
        : m_manager(manager)
    {
    }
    ResourceStreamManager* getResourceManager() const override { return m_manager.get(); }

private:
    const std::unique_ptr<ResourceStreamManager>& m_manager;
};

class AssetFixture : public ManualClockFixture {
protected:
    AssetFixture();
    ~AssetFixture() override;

    // A manager over the scripted source; initialised (with the catalogue given, answered) unless told not to.
    ResourceStreamManager& makeManager(
        const std::vector<std::pair<std::string, std::string>>& catalog = {}, bool initialize = true);
    // Pumps the manager and the run loop until nothing more happens.
    void settle();
    std::string catalogUrl() const { return m_net->base + m_net->catalogAddress; }

    ConsoleCapture m_console;
    TempHome m_home;
    ScopedResources m_resources;
    std::shared_ptr<RecordingPopupPresenter> m_popups = std::make_shared<RecordingPopupPresenter>();
    std::shared_ptr<FakeContentDownloader> m_net = std::make_shared<FakeContentDownloader>();
    std::unique_ptr<ResourceStreamManager> m_manager;
    ManagerHolder m_world { m_manager };
    // The catalogue's reports to the start-up.
    int m_initialItemLoaded = 0;
    StartupDone catalogueReport()
    {
        return StartupDone([this] { ++m_initialItemLoaded; });
    }

private:
    std::optional<ServerSession> m_serverSession;
};

} // namespace tessaly::test
