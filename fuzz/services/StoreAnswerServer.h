#pragma once

// A loopback HTTP server for the fuzz targets of the purchase store: every request is answered
// 200 with the body last set. It lives for the whole fuzzing process and is stopped as the process
// exits, before the HTTP library's own statics go: a request still on its way when the last input
// ended (its client gave up waiting on a loaded machine) was otherwise parsed by a worker against
// the library's table of methods already destroyed.

#include <httplib.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace tessaly::fuzz {

class StoreAnswerServer {
public:
    static StoreAnswerServer& shared()
    {
        // Never destroyed, only stopped: libFuzzer may end the process from any of its paths.
        static StoreAnswerServer* server = [] {
            auto* made = new StoreAnswerServer;
            // One request first, so that the library's statics of a request are made before the
            // stop is registered: exit runs the stop before it destroys them.
            httplib::Client(made->url()).Get("/");
            std::atexit([] { shared().stop(); });
            return made;
        }();
        return *server;
    }

    void setAnswer(std::string body)
    {
        std::lock_guard lock(m_mutex);
        m_body = std::move(body);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    StoreAnswerServer()
    {
        auto answer = [this](const httplib::Request&, httplib::Response& response) {
            std::lock_guard lock(m_mutex);
            response.set_content(m_body, "application/json");
        };
        // Headers and body leave in separate writes: without this, each answer waits out the
        // peer's delayed acknowledgement (some 40 ms), which made the target crawl.
        m_server.set_tcp_nodelay(true);
        // One answer a connection: a connection kept open holds one of the server's few threads
        // for seconds, and the next inputs queue behind it.
        m_server.set_keep_alive_max_count(1);
        m_server.Get(".*", answer);
        m_server.Post(".*", answer);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }

    // Stops listening and waits for the workers' requests to end.
    void stop()
    {
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    httplib::Server m_server;
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_body;
    int m_port = 0;
};

} // namespace tessaly::fuzz
