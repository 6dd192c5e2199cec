/*
 * This is the shared ground for the world tests: it builds a world over recording GL and fake
 * neighbours, and makes the definitions, placement records and art that tests feed into it. Art
 * reaches a view in two steps: a test shelves bytes under a key, and a later update() delivers
 * them to whoever has asked for that key. Set-up connects the neighbours before it initializes the
 * world, and tear-down destroys the world before it restores the program-wide settings.
 */
#include "WorldTestSupport.h"

namespace tessaly::worldtest {

void FakeWorldResources::update()
{
    ++updates;
    // Only keys with someone waiting are answered, each pair once.
    std::set<std::string> waiting;
    // The keys are copied first, so the answers below do not walk the request list while they
    // change it.
    for (const auto& request : m_stream.requests())
        waiting.insert(request.key);
    for (const std::string& key : waiting) {
        // A refusal wins over the shelf and lasts, as refused keys are never taken out again. A
        // key that is neither refused nor shelved keeps waiting.
        if (m_refused.count(key))
            m_stream.fail(key);
        else if (auto found = m_shelf.find(key); found != m_shelf.end())
            m_stream.deliver(key, found->second);
    }
}

void FakeWorldResources::shelve(const std::string& key, Bytes bytes)
{
    // The size check keeps the subtraction from wrapping around on short keys. The facts are
    // learned before the bytes are moved away below.
    if (key.size() > 4 && key.compare(key.size() - 4, 4, ".bld") == 0)
        facts.learn(key, bytes.data(), bytes.size());
    m_shelf[key] = std::move(bytes);
}

// Without a parent in a world it does nothing. Otherwise the site is looked up by the building's
// own footprint, and both states are added before one is selected.
void FakeGamePlayController::initialize()
{
    if (!parent || !parent->world())
        return;
    BuildingView* view = parent->getView();
    auto own = std::static_pointer_cast<DecorationVO>(parent->staticData());
    view->addState(0, parent->world()->getConstructionData(own.get()));
    view->addState(1, own);
    view->setState(finished ? 1 : 0, false);
}

std::shared_ptr<DeviceInfo> device(ScreenKind screen)
{
    DeviceInfo::Options options;
    options.screen = screen;
    return std::make_shared<DeviceInfo>(options);
}

// Key "a" gives "img/buildings/a/a.bld"; the ending is what makes shelve() learn the facts of the
// art.
std::string artAddress(const std::string& key)
{
    return "img/buildings/" + key + "/" + key + ".bld";
}

std::shared_ptr<DecorationVO> definition(
    const std::string& key, int width, int height, const std::string& kind, const std::string& upgradable)
{
    auto d = std::make_shared<DecorationVO>();
    d->did = key;
    d->m_key = key;
    d->m_asset_url = artAddress(key);
    d->m_title = key;
    d->m_width = width;
    d->m_height = height;
    d->length = std::to_string(height);
    d->kind = kind;
    d->is_upgradable = upgradable;
    d->animated.emplace("0");
    return d;
}

std::shared_ptr<MuseumDecorationVO> placed(int x, int z, int rotation, int stage)
{
    auto p = std::make_shared<MuseumDecorationVO>();
    p->m_x = x;
    p->m_z = z;
    p->b_rotation = rotation;
    p->cur_stage = stage;
    return p;
}

void WorldTest::SetUp()
{
    Renderable::takeChangedList();
    // The former device is kept so that TearDown can put it back for later tests.
    m_previousDevice = DeviceInfo::install(device(ScreenKind::Pad));
    gl.renderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, kWidth, kHeight);
    world = std::make_unique<World>(renderer);
    world->setResourceStreams(&resources);
    world->setGridControllerManager(&grid);
    world->setArtFacts(&resources.facts);
    world->setGameViewController(&gameView);
    world->setModeManager(&modes);
    world->setHOGManager(hogPtr);
    world->setViewManager(&viewManager);
    world->setNotificationCenter(&center);
    world->initialize();
}

void WorldTest::TearDown()
{
    // The world holds plain pointers to members of the fixture, and it goes while the test's
    // device is still installed.
    world.reset();
    BuildingFile::setMaxFramesPerAnimations(-1);
    ASSERT_TRUE(BuildingFile::setScale(1));
    DeviceInfo::install(m_previousDevice);
    Renderable::takeChangedList();
}

BuildingController* WorldTest::place(
    const std::shared_ptr<DecorationVO>& definition, int x, int z, int rotation, std::int32_t type, int stage)
{
    // The world owns the result, so the pointer is good only until the building is removed and its
    // owner dropped.
    return world->createBuilding(definition, placed(x, z, rotation, stage), nullptr, type);
}

void WorldTest::giveArt(BuildingController* controller, const ArtShape& shape, bool animated)
{
    // The bytes go under the address in the definition, so buildings that share a definition share
    // the art too. It arrives at the next update, not here.
    resources.shelve(controller->staticData()->getstd_m_asset_url(), makeArt(shape));
    controller->getView()->addState(0, controller->staticData());
    controller->getView()->setState(0, animated);
}

void WorldTest::shelveGround(int width, int height)
{
    resources.shelve(GridControllerManager::kPictureKeys[0], makePng(width, height, kDirt));
    resources.shelve(GridControllerManager::kPictureKeys[1], makePng(width, height, kGrass));
}

} // namespace tessaly::worldtest
