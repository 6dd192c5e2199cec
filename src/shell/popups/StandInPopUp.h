#pragma once

#include "shell/popups/GenericPopUp.h"

#include <initializer_list>
#include <string>

namespace tessaly {

class ViewManager;

// Stands where one of the game's popups is not built yet: a plain message box with that popup's
// own title, message and button text from the text store ("<ClassName>.title", ".message",
// ".button"), so a tap that asks for it is never met with silence. The popup's own class, once
// registered under the same name, takes its place.
class StandInPopUp : public GenericPopUp {
public:
    explicit StandInPopUp(std::string standsFor);

    bool initWithDict(const Value& data) override;
    const std::string& standsFor() const { return m_standsFor; }

    // Registers a stand-in for each name that has no popup class yet.
    static void registerFor(ViewManager& manager, std::initializer_list<const char*> classNames);

private:
    std::string m_standsFor;
};

} // namespace tessaly
