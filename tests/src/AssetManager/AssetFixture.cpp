/*
 * Supplies what the asset tests run on: a downloader that answers from memory, a listener that
 * records callbacks, a temporary resource bundle, and builders for catalogue and image bytes. A
 * request is noted, then either held or answered by a task posted to the main run loop, so no
 * answer arrives until the loop is pumped. The fixture ties these to a ResourceStreamManager, and
 * settle() turns the manager and the loop until both are idle. The installed bundle is shared by
 * the process and is put back when its scope ends.
 */
#include "AssetFixture.h"

#include "AssetManager/ImageCache.h"
#include "PngCanvas.h"
#include "foundation/Bundle.h"
#include "foundation/FileUtils.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace tessaly::test {

namespace fs = std::filesystem;

// The address is noted before the hold is looked at, so requestCount() includes requests still
// waiting.
void FakeContentDownloader::makeRequest(const std::string& url, std::weak_ptr<IResourceLoadDescriptor> descriptor)
{
    requests.push_back(url);
    if (hold) {
        held.push_back({ url, std::move(descriptor) });
        return;
    }
    deliver(std::move(descriptor), replyFor(url));
}

// Asks the responder first, then the queue of scripted replies, then the fixed files, and fails if
// none has an answer. A scripted reply is used up: with two in the queue, the third request for
// that address falls through to the files.
FakeContentDownloader::Reply FakeContentDownloader::replyFor(const std::string& url)
{
    if (responder) {
        if (auto reply = responder(url))
            return std::move(*reply);
    }
    if (auto it = script.find(url); it != script.end() && !it->second.empty()) {
        Reply reply = std::move(it->second.front());
        it->second.pop_front();
        return reply;
    }
    if (auto it = files.find(url); it != files.end())
        return Reply::ok(it->second);
    return Reply::failed();
}

std::size_t FakeContentDownloader::requestCount(const std::string& url) const
{
    return static_cast<std::size_t>(std::count(requests.begin(), requests.end(), url));
}

std::size_t FakeContentDownloader::releaseAll()
{
    // Taken out of the member first, so that list is free for new requests while these are
    // answered. Replies are looked up now and not when the request was made, so a file added in
    // the meantime is found.
    auto waiting = std::move(held);
    held.clear();
    for (auto& request : waiting)
        deliver(request.descriptor, replyFor(request.url));
    return waiting.size();
}

void FakeContentDownloader::answerHeld(std::size_t index, Reply reply)
{
    ASSERT_LT(index, held.size());
    // Copied before the erase, which would leave a reference into the list dangling. The index
    // counts the requests still held, so each answer moves the later ones down by one.
    Held request = held[index];
    held.erase(held.begin() + static_cast<std::ptrdiff_t>(index));
    deliver(request.descriptor, std::move(reply));
}

void FakeContentDownloader::deliver(std::weak_ptr<IResourceLoadDescriptor> descriptor, Reply reply)
{
    RunLoop::main().performOnMain([descriptor, reply = std::move(reply)]() mutable {
        // The pointer is locked only when the task runs, so a descriptor released in the meantime
        // gets no callback and the reply is dropped.
        auto target = descriptor.lock();
        if (!target)
            return;
        switch (reply.kind) {
        case Reply::Kind::Bytes: target->onLoadSuccess(std::move(reply.bytes)); break;
        case Reply::Kind::Failure: target->onLoadFailure(LoadFailure::Failed); break;
        case Reply::Kind::Cancelled: target->onLoadFailure(LoadFailure::Cancelled); break;
        }
    });
}

void Listener::Recorder::call(const std::string& id, const std::uint8_t* bytes, std::size_t size)
{
    // Null bytes are recorded as an empty buffer. The bytes are copied, so a test can look at them
    // after the callback has returned.
    m_owner.calls.push_back({ id, bytes ? Bytes(bytes, bytes + size) : Bytes(), m_successSide });
}

std::size_t Listener::successes() const
{
    return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), [](auto& c) { return c.success; }));
}

std::size_t Listener::failures() const
{
    return calls.size() - successes();
}

ScopedResources::ScopedResources(const Value& info)
{
    static std::atomic<int> counter { 0 };
    // The process id keeps test programs apart and the counter keeps folders within one program
    // apart, the first two ending in 0 and 1.
    m_folder = fs::temp_directory_path()
        / ("tessaly-resources-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(m_folder);
    // Written before the bundle is made over the folder, so the bundle finds its Info.plist there.
    EXPECT_TRUE(PropertyList::writeFile(m_folder / "Info.plist", info, PropertyList::Format::Xml).ok());
    m_previous = Bundle::install(std::make_shared<Bundle>(m_folder));
}

void ScopedResources::setInfo(const Value& info)
{
    EXPECT_TRUE(PropertyList::writeFile(m_folder / "Info.plist", info, PropertyList::Format::Xml).ok());
    // Installs a new bundle over the same folder and leaves m_previous alone, so the destructor
    // still restores the bundle from before this object.
    Bundle::install(std::make_shared<Bundle>(m_folder));
}

ScopedResources::~ScopedResources()
{
    // The earlier bundle goes back before the folder is deleted, so the installed one never points
    // at a missing folder.
    Bundle::install(m_previous);
    removePath(m_folder);
}

void ScopedResources::write(const std::string& name, std::string_view bytes) const
{
    ASSERT_TRUE(writeFileAtomically(m_folder / name, bytes).ok());
}

// Keys and revisions go in unescaped, so they must not hold "&" or "<". A blank revision gives an
// empty r element, which the parser skips.
std::string catalogXml(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<catalog><allAssets>";
    for (const auto& [key, revision] : entries)
        xml += "<a><k>" + key + "</k><r>" + revision + "</r></a>";
    return xml + "</allAssets></catalog>\n";
}

Bytes pngBytes(int width, int height)
{
    content::PngCanvas canvas(width, height, { 10, 200, 30, 255 });
    return bytesOf(canvas.png());
}

Bytes tinyGif()
{
    static const std::uint8_t gif[] = { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0,
        '!', 0xF9, 4, 1, 0, 0, 0, 0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';' };
    return Bytes(std::begin(gif), std::end(gif));
}

AssetFixture::AssetFixture()
{
    ServerServices services;
    services.popups = m_popups;
    m_serverSession.emplace(ServerSession::Parts { .services = services });
}

AssetFixture::~AssetFixture()
{
    // The manager goes first, while the server session it was made under still exists.
    m_manager.reset();
    m_serverSession.reset();
}

// Replaces the manager of an earlier call, so a reference from that call is no longer valid. With
// initialize false the catalogue argument is not used, and the test sets up the file itself.
ResourceStreamManager& AssetFixture::makeManager(
    const std::vector<std::pair<std::string, std::string>>& catalog, bool initialize)
{
    m_manager = std::make_unique<ResourceStreamManager>(m_net);
    m_manager->setXmlVersionSource([] { return 7; });
    if (initialize) {
        // In place before initialize(), because the downloader looks up the reply as soon as the
        // request is made.
        m_net->files[catalogUrl()] = bytesOf(catalogXml(catalog));
        ImageCache::sharedImageCache().deleteData(catalogUrl()); // an earlier manager's copy
        m_manager->initialize(catalogueReport());
        settle();
    }
    return *m_manager;
}

// Updates the manager and pumps the loop until a pump does nothing and no announcement is waiting.
// One more update may start new work, so it returns only if the pump after that is idle too. The
// guard turns a pipeline that keeps making work into a failure instead of a hang.
void AssetFixture::settle()
{
    for (int guard = 0; guard < 100000; ++guard) {
        m_manager->update();
        if (loop().pump() == 0 && m_manager->announceCount() == 0) {
            m_manager->update();
            if (loop().pump() == 0)
                return;
        }
    }
    ADD_FAILURE() << "the pipeline did not settle";
}

} // namespace tessaly::test
