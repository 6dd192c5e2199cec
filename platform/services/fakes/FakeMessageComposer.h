#pragma once

#include "foundation/RunLoop.h"
#include "services/AddressBook.h"

#include <deque>
#include <map>
#include <memory>
#include <variant>
#include <vector>

namespace tessaly {

// Scripted mail and text-message composers: what the device can send, and the end of each
// composer shown, queued by the test and delivered on the main run loop. A composer with nothing
// queued stays open until the test ends it. Records every draft and dismissal.
class FakeMessageComposer final : public MessageComposer {
public:
    struct Script {
        bool canSendMail = true;
        bool canSendText = true;
        std::deque<MailResult> mailEnds;
        std::deque<TextResult> textEnds;
        std::vector<MailDraft> mails;
        std::vector<TextDraft> texts;
        std::vector<std::uint64_t> dismissed;
        std::map<std::uint64_t, std::variant<MailDone, TextDone>> open; // shown, not yet ended
    };

    explicit FakeMessageComposer(std::shared_ptr<Script> script)
        : m_script(std::move(script))
    {
    }
    static Factory install(const std::shared_ptr<Script>& script)
    {
        return MessageComposer::installFactory([script] { return std::make_shared<FakeMessageComposer>(script); });
    }

    bool canSendMail() const override { return m_script->canSendMail; }
    bool canSendText() const override { return m_script->canSendText; }
    std::uint64_t presentMail(const MailDraft& draft, MailDone done) override
    {
        m_script->mails.push_back(draft);
        std::uint64_t handle = nextHandle();
        m_script->open[handle] = done;
        if (!m_script->mailEnds.empty()) {
            MailResult end = m_script->mailEnds.front();
            m_script->mailEnds.pop_front();
            RunLoop::main().performAfterDelay(0, [script = m_script, handle, end] { finish(*script, handle, end); });
        }
        return handle;
    }
    std::uint64_t presentText(const TextDraft& draft, TextDone done) override
    {
        m_script->texts.push_back(draft);
        std::uint64_t handle = nextHandle();
        m_script->open[handle] = done;
        if (!m_script->textEnds.empty()) {
            TextResult end = m_script->textEnds.front();
            m_script->textEnds.pop_front();
            RunLoop::main().performAfterDelay(0, [script = m_script, handle, end] { finish(*script, handle, end); });
        }
        return handle;
    }
    void dismiss(std::uint64_t handle) override
    {
        m_script->dismissed.push_back(handle);
        m_script->open.erase(handle);
    }

    // Ends an open composer (a mail end for a mail composer, a text end for a text one).
    template <class End> static void finish(Script& script, std::uint64_t handle, End end)
    {
        auto it = script.open.find(handle);
        if (it == script.open.end())
            return;
        auto done = it->second;
        script.open.erase(it);
        if constexpr (std::is_same_v<End, MailResult>) {
            if (auto* mail = std::get_if<MailDone>(&done))
                (*mail)(end);
        } else {
            if (auto* text = std::get_if<TextDone>(&done))
                (*text)(end);
        }
    }

private:
    std::shared_ptr<Script> m_script;
};

} // namespace tessaly
