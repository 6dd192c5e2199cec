#pragma once

#include "foundation/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class View;

// Names a view on screen the way a script does: "id:settingsButton" (accessibility identifier;
// a bare word means the same), "outlet:closeButton", "layout:SettingsMenu" (a layout's top-level
// view), "tag:12", "class:Button" or "text:确定" (a label's text or a button's title). Parts joined
// by "/" narrow the search to the descendants of the previous match:
// "layout:SettingsMenu/outlet:closeButton".
class ViewSelector {
public:
    enum class Kind { Identifier, Outlet, Layout, Tag, Class, Text };
    struct Part {
        Kind kind = Kind::Identifier;
        std::string value;
        int tag = 0;
    };

    static Result<ViewSelector> parse(std::string_view text);

    // The first view that matches, depth first in subview order, on screen: hidden views, views
    // with no opacity and their subviews are passed over. Null when none.
    View* find(View& root) const;
    // Every match (the last part's), in the same order.
    std::vector<View*> findAll(View& root) const;

    const std::string& text() const { return m_text; }
    const std::vector<Part>& parts() const { return m_parts; }

    static bool isShown(const View& view);
    // "Button id:okButton", for messages.
    static std::string describe(const View& view);

private:
    static bool matches(const View& view, const Part& part);
    static void collect(View& view, const Part& part, bool includeSelf, std::vector<View*>& out);

    std::string m_text;
    std::vector<Part> m_parts;
};

} // namespace tessaly
