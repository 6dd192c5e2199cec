#pragma once

#include "foundation/Result.h"
#include "ui/LayoutOwner.h"
#include "ui/View.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// Builds view trees from layout files, our replacement for the device's nib files. A layout is
// "layouts/NAME.xml" among the resources:
//
//   <layout>
//     <View frame="0,0,600,400" outlet="view" backgroundColor="#202040">
//       <Label id="title" frame="20,20,560,40" text="标题" font="ClarendonTextTF" fontSize="24"/>
//       <Button frame="250,320,100,44" title="OK" backgroundImage="button.png|12,0"
//               outlet="okButton" action="okPressed:" event="touchUpInside"/>
//     </View>
//   </layout>
//
// Each element under <layout> is a top-level view; its name is a registered class. `outlet` and
// `action` name an outlet or action of the owner, or of an element of the layout that is itself a
// LayoutOwner ("id.name"). A layout that is missing or malformed, an unknown class or attribute,
// and an outlet or action the target does not declare are errors, and no outlet is left half set:
// connections are made only after the whole file has been read and checked.
class LayoutLoader {
public:
    using Factory = std::function<std::shared_ptr<View>()>;
    // Sets one attribute of a view of a registered class; nothing when the attribute is not its.
    using AttributeHandler = std::function<std::optional<Status>(View&, std::string_view name, std::string_view value)>;

    // The shipped layouts are a few kilobytes; a file far larger (one planted in the bundle cache)
    // is refused before it is read.
    static constexpr std::uint64_t kFileLimit = std::uint64_t { 1 } << 20;

    // Loads "layouts/NAME~VARIANT.xml" when a device variant is set and that file exists, else
    // "layouts/NAME.xml".
    static Result<std::vector<std::shared_ptr<View>>> load(std::string_view name, LayoutOwner& owner);
    static Result<std::vector<std::shared_ptr<View>>> loadFromString(
        std::string_view xml, LayoutOwner& owner, std::string_view name = "(text)");

    // A layout carries its default texts literally, as a device's interface file does; an edition
    // in another script gives them its own way through this: it gets each "text" and "title..."
    // attribute and returns the text to show instead, or nullopt to keep the literal. One for the
    // process; setting it returns the one it replaces.
    using TextFilter = std::function<std::optional<std::string>(std::string_view literal)>;
    static TextFilter setTextFilter(TextFilter filter);

    // The device a layout may have its own variant for: "iphone" lays a screen out in the phone's
    // 480 x 320 points (the retina phone has the same points); empty (the default) is the tablet,
    // which the plain file serves. One for the process; setting it returns the one it replaces.
    static std::string setDeviceVariant(std::string variant);
    static const std::string& deviceVariant();
    // The file a layout loads from for the current device variant: its own where there is one,
    // the plain one otherwise; none when neither exists.
    static std::optional<std::filesystem::path> layoutFile(std::string_view name);

    // Classes the toolkit provides are registered from the start; the game adds its own.
    static void registerClass(std::string name, Factory factory, AttributeHandler attributes = {});
    static bool hasClass(std::string_view name);
};

} // namespace tessaly
