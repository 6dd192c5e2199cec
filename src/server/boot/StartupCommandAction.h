#pragma once

#include "server/actionInterface/ServerCallAction.h"

#include <string>

namespace tessaly {

// A start-up load that sends one command and ends with the reply: the caller's parameters when
// they are an array, otherwise the fixed arguments. The
// subsystems whose loads are not built yet register one under their action's class name; their
// real actions replace it without touching the caller.
class StartupCommandAction : public ServerCallAction {
public:
    StartupCommandAction(std::string command, Value arguments);

    void execute() override;
    const std::string& command() const { return m_command; }

private:
    std::string m_command;
    Value m_arguments;
};

} // namespace tessaly
