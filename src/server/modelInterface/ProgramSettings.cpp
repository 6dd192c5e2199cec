/*
 * Keeps the currency, the thousands separator and the two device flags in one process-wide struct,
 * and passes the language folder and country code through to ProgramRegion. Setting the iPad flag
 * also switches the layout variant, so the flag must be changed through its setter and not in the
 * struct. snapshot() and restore() go through the same accessors and therefore cover both places.
 */
#include "server/modelInterface/ProgramSettings.h"

#include "server/ProgramRegion.h"
#include "ui/LayoutLoader.h"

namespace tessaly {

namespace {

struct Slots {
    std::string currencyCode = "RMB";
    std::string groupingSeparator = ",";
    bool isPadDevice = false;
    bool isLowResolutionPhone = false;
};

// A function-local static is built on first use, so the initializer below can call a setter during
// static initialization without depending on the order of globals.
Slots& slots()
{
    static Slots values;
    return values;
}

} // namespace

// The layouts follow the device from the start, before anyone sets it.
[[maybe_unused]] const bool kLayoutsFollowTheDefaultDevice = [] {
    // Takes the flag from a fresh Slots, so the default stays written in one place; false selects
    // the "iphone" variant.
    ProgramSettings::setIsPadDevice(Slots {}.isPadDevice);
    return true;
}();

const std::string& ProgramSettings::languageFolder()
{
    return ProgramRegion::languageFolder();
}
void ProgramSettings::setLanguageFolder(std::string folder)
{
    ProgramRegion::setLanguageFolder(std::move(folder));
}
const std::string& ProgramSettings::countryCode()
{
    return ProgramRegion::countryCode();
}
void ProgramSettings::setCountryCode(std::string code)
{
    ProgramRegion::setCountryCode(std::move(code));
}
const std::string& ProgramSettings::currencyCode()
{
    return slots().currencyCode;
}
void ProgramSettings::setCurrencyCode(std::string code)
{
    slots().currencyCode = std::move(code);
}
bool ProgramSettings::isPadDevice()
{
    return slots().isPadDevice;
}
void ProgramSettings::setIsPadDevice(bool pad)
{
    slots().isPadDevice = pad;
    // Off the iPad a screen loads its phone layout where it has one.
    LayoutLoader::setDeviceVariant(pad ? "" : "iphone");
}
bool ProgramSettings::isLowResolutionPhone()
{
    return slots().isLowResolutionPhone;
}
void ProgramSettings::setIsLowResolutionPhone(bool lowResolution)
{
    slots().isLowResolutionPhone = lowResolution;
}
const std::string& ProgramSettings::groupingSeparator()
{
    return slots().groupingSeparator;
}
void ProgramSettings::setGroupingSeparator(std::string separator)
{
    slots().groupingSeparator = std::move(separator);
}

ProgramSettings::Snapshot ProgramSettings::snapshot()
{
    // The values follow the member order of Snapshot; two swapped strings or flags would still
    // compile.
    return { languageFolder(), countryCode(), currencyCode(), groupingSeparator(), isPadDevice(),
        isLowResolutionPhone() };
}

void ProgramSettings::restore(const Snapshot& snapshot)
{
    setLanguageFolder(snapshot.languageFolder);
    setCountryCode(snapshot.countryCode);
    setCurrencyCode(snapshot.currencyCode);
    setGroupingSeparator(snapshot.groupingSeparator);
    // Going through the setter brings the layout variant back along with the flag.
    setIsPadDevice(snapshot.isPadDevice);
    setIsLowResolutionPhone(snapshot.isLowResolutionPhone);
}

} // namespace tessaly
