#pragma once

#include "foundation/Value.h"
#include "shell/BasePanel.h"

#include <string>
#include <utility>
#include <vector>

namespace tessaly::test {

// A popup opened by class name that writes its name, and the data it was opened with, into a log
// the test reads.
class LoggedPanel : public BasePanel {
public:
    LoggedPanel(std::vector<std::string>& log, std::string name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }
    bool initWithDict(const Value& data) override
    {
        m_log.push_back(m_name + " " + data.describe());
        return true;
    }
    bool init() override
    {
        m_log.push_back(m_name);
        return true;
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

} // namespace tessaly::test
