#pragma once

#include "server/assets/IResourceStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly {

// A stream manager for tests: records every request and withdrawal, and answers only when the
// test says so, as the real manager's pump would.
class RecordingResourceStream final : public IResourceStream {
public:
    struct Request {
        std::string key;
        int classification = 0;
        bool skipVersioning = false;
        cppCallback* success = nullptr;
        cppCallback* failure = nullptr;
    };

    bool stream(const std::string& resourceKey, int classification, bool skipVersioning, cppCallback* success,
        cppCallback* failure) override;
    void unregisterForUpdates(const std::string& resourceKey, cppCallback* success, cppCallback* failure) override;
    void forgetFailure(const std::string& resourceKey) override;

    // Every request ever made, in order, and every withdrawal.
    const std::vector<Request>& requests() const { return m_requests; }
    const std::vector<Request>& withdrawals() const { return m_withdrawals; }
    // Keys whose failure the requester asked to be forgotten, in order.
    const std::vector<std::string>& forgotten() const { return m_forgotten; }
    // How many requests named the key.
    std::size_t requestCount(const std::string& key) const;

    // Answers every pair still waiting on the key with success (the bytes) or failure, once;
    // returns how many pairs were answered.
    std::size_t deliver(const std::string& key, const std::vector<std::uint8_t>& bytes);
    std::size_t fail(const std::string& key);

private:
    std::size_t answer(const std::string& key, const std::vector<std::uint8_t>* bytes);

    std::vector<Request> m_requests;
    std::vector<Request> m_withdrawals;
    std::vector<Request> m_waiting;
    std::vector<std::string> m_forgotten;
};

} // namespace tessaly
