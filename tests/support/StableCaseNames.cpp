// A value-parameterised case is named, in CTest and in every report, after its printed parameter.
// A parameter gtest cannot print shows as its raw bytes (pointers among them), so the name changes
// from run to run: such a suite needs a name generator or a PrintTo for its parameter type. Every
// test program links this check, which looks at all of the program's cases when its run begins:
// the suites that run anyway carry it, so no program starts again only to list its cases.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace {

// "16-byte object <01-00 ...>", or an address of six hex digits or more ("0x7ffd5e2a1c40").
bool printedAsRawBytes(std::string_view printed)
{
    for (std::size_t at = printed.find("-byte object <"); at != std::string_view::npos;
         at = printed.find("-byte object <", at + 1))
        if (at > 0 && std::isdigit(static_cast<unsigned char>(printed[at - 1])))
            return true;
    for (std::size_t at = printed.find("0x"); at != std::string_view::npos; at = printed.find("0x", at + 1)) {
        std::size_t digits = 0;
        while (at + 2 + digits < printed.size() && std::isxdigit(static_cast<unsigned char>(printed[at + 2 + digits])))
            ++digits;
        if (digits >= 6)
            return true;
    }
    return false;
}

class StableCaseNames : public testing::Environment {
public:
    void SetUp() override
    {
        std::string unstable;
        const testing::UnitTest& program = *testing::UnitTest::GetInstance();
        for (int i = 0; i < program.total_test_suite_count(); ++i) {
            const testing::TestSuite& suite = *program.GetTestSuite(i);
            for (int j = 0; j < suite.total_test_count(); ++j) {
                const testing::TestInfo& info = *suite.GetTestInfo(j);
                if (info.value_param() && printedAsRawBytes(info.value_param()))
                    unstable += std::string("  ") + info.test_suite_name() + "." + info.name()
                        + "  GetParam() = " + info.value_param() + "\n";
            }
        }
        if (!unstable.empty())
            ADD_FAILURE() << "parameterised cases named by raw bytes or addresses (give the parameter type a "
                             "PrintTo or the suite a name generator):\n"
                          << unstable;
    }
};

[[maybe_unused]] testing::Environment* const g_stableCaseNames = testing::AddGlobalTestEnvironment(new StableCaseNames);

} // namespace
