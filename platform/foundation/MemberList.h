#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// Walks the members of a hooks or services struct by name. Each such struct lists every member in
// its own listMembers(); the composition test asks which of them the game left empty, and checks
// that the listed sizes add up to the struct's, so a member added but not listed is caught too.
class MemberList {
public:
    // A member the game must join: empty, it is reported.
    template <class T> void required(std::string_view name, const T& member)
    {
        m_bytes += sizeof(T);
        if (!static_cast<bool>(member))
            m_unset.emplace_back(name);
    }
    // A weakly held member the game must join: empty or gone, it is reported.
    template <class T> void required(std::string_view name, const std::weak_ptr<T>& member)
    {
        m_bytes += sizeof(member);
        if (member.expired())
            m_unset.emplace_back(name);
    }
    // A member with an answer of its own when empty (a fallback, or "nothing"): the game may
    // leave it.
    template <class T> void optional(std::string_view, const T&) { m_bytes += sizeof(T); }

    const std::vector<std::string>& unset() const { return m_unset; }
    std::size_t listedBytes() const { return m_bytes; }

private:
    std::vector<std::string> m_unset;
    std::size_t m_bytes = 0;
};

} // namespace tessaly
