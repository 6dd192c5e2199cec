#pragma once

// A loopback HTTP server for the fuzz targets of the purchase store: every request is answered
// 200 with the body last set. It lives for the whole fuzzing process.

#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>

namespace tessaly::fuzz {

class StoreAnswerServer {
public:
    static StoreAnswerServer& shared()
    {
        // Never destroyed: libFuzzer ends the process with the server's thread still listening.
        static StoreAnswerServer* server = new StoreAnswerServer;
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
        m_thread.detach();
    }

    httplib::Server m_server;
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_body;
    int m_port = 0;
};

} // namespace tessaly::fuzz
