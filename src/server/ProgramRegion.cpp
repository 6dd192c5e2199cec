/*
 * Keeps the language folder and the country code in function-local statics, so each has its
 * default from the first use, whether that is a read or a set. The getters return references into
 * these slots, so a later set changes what an earlier caller holds.
 */
#include "server/ProgramRegion.h"

namespace tessaly {

namespace {

std::string& languageSlot()
{
    static std::string folder = "en_us/";
    return folder;
}

std::string& countrySlot()
{
    static std::string code = "CN";
    return code;
}

} // namespace

const std::string& ProgramRegion::languageFolder()
{
    return languageSlot();
}
void ProgramRegion::setLanguageFolder(std::string folder)
{
    languageSlot() = std::move(folder);
}
const std::string& ProgramRegion::countryCode()
{
    return countrySlot();
}
void ProgramRegion::setCountryCode(std::string code)
{
    countrySlot() = std::move(code);
}

} // namespace tessaly
