#include "StateFile.h"

#include "AmfJson.h"
#include "foundation/FileUtils.h"

#include <fstream>
#include <sstream>

namespace tessaly::devserver {

StateFile::StateFile(std::filesystem::path path)
    : m_path(std::move(path))
{
}

Result<std::optional<Value>> StateFile::read() const
{
    using Answer = Result<std::optional<Value>>;
    std::error_code ec;
    if (m_path.empty() || !std::filesystem::exists(m_path, ec))
        return std::optional<Value>();
    std::ifstream in(m_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in && !in.eof())
        return Answer::failure(m_path.string() + " cannot be read");
    const auto json = AmfJson::Json::parse(text.str(), nullptr, false);
    if (json.is_discarded())
        return Answer::failure(m_path.string() + " is not JSON");
    auto value = AmfJson::toValue(json);
    if (!value)
        return Answer::failure(m_path.string() + ": " + value.error());
    return std::optional<Value>(std::move(value).value());
}

Status StateFile::write(const std::function<Value()>& snapshot)
{
    if (m_path.empty())
        return {};
    std::lock_guard lock(m_mutex);
    auto json = AmfJson::fromValue(snapshot());
    if (!json)
        return Status::failure(json.error());
    std::string text = json->dump(1);
    if (text == m_lastWritten)
        return {};
    if (Status written = writeFileAtomically(m_path, text); !written)
        return written;
    m_lastWritten = std::move(text);
    return {};
}

} // namespace tessaly::devserver
