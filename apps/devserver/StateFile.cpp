#include "StateFile.h"

#include "AmfJson.h"
#include "foundation/FileUtils.h"

namespace tessaly::devserver {

StateFile::StateFile(std::filesystem::path path)
    : m_path(std::move(path))
{
}

Result<std::optional<Value>> StateFile::read() const
{
    using Answer = Result<std::optional<Value>>;
    std::error_code ec;
    if (m_path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(m_path, ec)))
        return std::optional<Value>();
    auto text = readTextFile(m_path, kFileLimit);
    if (!text)
        return Answer::failure(text.error());
    const auto json = AmfJson::Json::parse(*text, nullptr, false);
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
