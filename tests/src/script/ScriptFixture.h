/*
 * Wires a script player to an empty 1024 by 768 window and a text buffer, so that a test can run
 * steps against views and read back what they printed.
 */
#pragma once

#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "support/ManualClockFixture.h"
#include "ui/Button.h"
#include "ui/Window.h"

#include <memory>
#include <sstream>

namespace tessaly::test {

// A plain view tree in a window, a manual clock and a script player whose printed lines are kept.
class ScriptFixture : public ManualClockFixture {
protected:
    ScriptFixture()
    {
        m_window = std::make_shared<Window>(Rect { 0, 0, 1024, 768 });
        m_context.setWindowProvider([this] { return m_window.get(); });
        m_context.setOutput(m_out);
        m_context.realTimeoutSeconds = 10;
    }

    std::shared_ptr<Button> addButton(const std::string& id, Rect frame, int* presses)
    {
        auto button = std::make_shared<Button>(frame);
        button->setAccessibilityIdentifier(id);
        button->setTitle(id);
        // The handler keeps the bare pointer, so the counter must outlive the button's last press.
        button->addTarget([presses](Control&) { ++*presses; }, ControlEventTouchUpInside);
        m_window->addSubview(button);
        return button;
    }

    std::shared_ptr<Window> m_window;
    std::ostringstream m_out;
    ScriptContext m_context;
    // Built from m_context, so it must stay declared after it.
    ScriptPlayer m_player { m_context };
};

} // namespace tessaly::test
