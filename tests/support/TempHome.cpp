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

// With TESSALY_KEEP_PICTURES set to a folder, every picture the test left in its home is copied
// there (under the test's name) before the home goes, so two builds' pictures can be compared
// file by file (scripts/compare-pictures).
void keepPictures(const fs::path& home)
{
    const char* keep = std::getenv("TESSALY_KEEP_PICTURES");
    if (!keep || !*keep)
        return;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    fs::path into = fs::path(keep)
        / (test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("outside-a-test"));
    std::error_code ec;
    for (fs::recursive_directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".png")
            continue;
        const fs::path target = into / fs::relative(it->path(), home, ec);
        fs::create_directories(target.parent_path(), ec);
        fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
    }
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
    keepPictures(m_home->root());
    std::error_code ec;
    fs::remove_all(m_home->root(), ec);
}

} // namespace tessaly::test
