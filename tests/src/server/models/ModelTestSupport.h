#pragma once

// A clean model world for each test: a manual-clock run loop, a temporary application home (for
// the user defaults), a fresh model registry, and the program-wide settings and services put
// back afterwards. The trace logger runs ring-only so tests can look for error lines.

#include "amf/KeyedDecoder.h"
#include "foundation/NotificationCenter.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerServices.h"
#include "server/ServerSession.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ModelServices.h"
#include "server/modelInterface/ProgramSettings.h"
#include "support/ManualClockFixture.h"
#include "support/TempHome.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::test {

// Records the names of the notifications posted while it lives (those starting with `prefix`).
class PostedNames {
public:
    explicit PostedNames(std::string prefix = {})
        : m_prefix(std::move(prefix))
    {
        m_token = NotificationCenter::defaultCenter().observe({}, nullptr, [this](const Notification& note) {
            if (note.name.starts_with(m_prefix)) {
                names.push_back(note.name);
                notes.push_back(note);
            }
        });
    }
    std::vector<std::string> names;
    std::vector<Notification> notes;

private:
    std::string m_prefix;
    ObserverToken m_token;
};

class ModelFixture : public ManualClockFixture {
protected:
    ModelFixture()
        : m_settings(ProgramSettings::snapshot())
    {
        TraceLogInit(kTraceVerb, false, nullptr, 50, 3); // once per process; later calls change nothing
        m_models = std::make_shared<ModelManager>();
        registerServerModels(*m_models);
        // The services start as the ones answering now; what a test changes of them ends with it.
        m_serverSession.emplace(ServerSession::Parts {
            .models = m_models, .services = ServerServices::current(), .modelServices = ModelServices::current() });
    }

    ~ModelFixture() override
    {
        m_serverSession.reset();
        ProgramSettings::restore(m_settings);
    }

    // Trace lines written since the last call (or since the fixture started).
    std::vector<std::string> newTraceLines()
    {
        TraceLogger& logger = TraceLogger::shared();
        std::uint64_t written = logger.linesWritten();
        std::vector<std::string> ring = logger.ringLines();
        std::size_t fresh = static_cast<std::size_t>(std::min<std::uint64_t>(written - m_traceMark, ring.size()));
        m_traceMark = written;
        return { ring.end() - static_cast<std::ptrdiff_t>(fresh), ring.end() };
    }

    bool tracedError(std::string_view part)
    {
        for (const auto& line : newTraceLines()) {
            if (line.find("[ERR]") != std::string::npos && line.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

    static KeyedDecoder decoderOf(std::initializer_list<std::pair<std::string, Value>> entries)
    {
        return KeyedDecoder(Value::dictionary(entries));
    }

    TempHome m_home;
    std::shared_ptr<ModelManager> m_models;
    // The models and the services of the test, as the shared ones.
    std::optional<ServerSession> m_serverSession;

private:
    ProgramSettings::Snapshot m_settings;
    std::uint64_t m_traceMark = TraceLogger::shared().linesWritten();
};

} // namespace tessaly::test
