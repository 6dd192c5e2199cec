#include "TempHome.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <vector>

namespace tessaly::test {

namespace fs = std::filesystem;

namespace {

fs::path makeUniqueFolder()
{
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    std::string pattern = (base / "tessaly-home-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
        ADD_FAILURE() << "cannot create a temporary application home under " << base;
        return base / "tessaly-home-unavailable";
    }
    return fs::path(name.data());
}

} // namespace

TempHome::TempHome()
    : m_home(std::make_shared<ApplicationHome>(makeUniqueFolder()))
{
    m_previous = ApplicationHome::install(m_home);
}

TempHome::~TempHome()
{
    ApplicationHome::install(m_previous);
    std::error_code ec;
    fs::remove_all(m_home->root(), ec);
}

} // namespace tessaly::test
