/*
 * Sends each start-up load to one job runner as a named action with its id and its completion
 * report. Scene requests do not go that way: starts and aborts are traced and kept in lists. The
 * shared object lives in the scene session.
 */
#include "hog/scene/HOGStartup.h"
#include "hog/scene/SceneSession.h"

#include "server/Logger/TraceLog.h"
#include "shell/SharedNames.h"

namespace tessaly {

std::shared_ptr<IHOGStartup> IHOGStartup::sharedInstance()
{
    return SceneSession::answer([](SceneSession& scenes) {
        auto& slot = scenes.objects().startup;
        // Made on first request and then kept in the session's slot. An object already placed
        // there is used as it is.
        if (!slot)
            slot = std::make_shared<HOGStartup>();
        return slot;
    });
}

void HOGStartup::loadBootstrapData(StartupDone done)
{
    m_runner->run(kBootstrapActionId, { kBootstrapAction, Value(), false, {}, std::move(done) });
}

void HOGStartup::loadDecorationTextManager(StartupDone done)
{
    m_runner->run(kDecorationTextsActionId, { kDecorationTextsAction, Value(), false, {}, std::move(done) });
}

void HOGStartup::loadStoriesData(StartupDone done)
{
    m_runner->run(kStoriesActionId, { kStoriesAction, Value(), false, {}, std::move(done) });
}

void HOGStartup::loadDecorationData(StartupDone done)
{
    // The one load here whose third job field is true.
    m_runner->run(
        kISOLoadDecorationDataActionId, { names::kISOLoadDecorationDataAction, Value(), true, {}, std::move(done) });
}

void HOGStartup::loadRequestsData(StartupDone done)
{
    m_runner->run(kRequestsGetActionId, { names::kRequestsGetAction, Value(), false, {}, std::move(done) });
}

void HOGStartup::loadABTestData(StartupDone done)
{
    m_runner->run(kABTestDataLoadActionId, { IABTestVO::kLoadAction, Value(), false, {}, std::move(done) });
}

void HOGStartup::startHOGScene(const Value& scene)
{
    // The hidden-object scene is a later piece of work: the request is kept and traced.
    TRACE_LINE(
        kTraceInfo, "scene start asked for: {}", scene["sceneName"].isString() ? scene["sceneName"].asString() : "");
    // The whole value is kept, even when its scene name is not text and the trace shows an empty
    // name.
    m_started.push_back(scene);
}

void HOGStartup::abortFromScene(const Value& mid)
{
    TRACE_LINE(kTraceInfo, "scene abort asked for");
    m_aborted.push_back(mid);
}

} // namespace tessaly
