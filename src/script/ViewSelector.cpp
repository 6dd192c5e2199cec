/*
 * Finds views by the selectors that scripts write. parse cuts the text at "/" into parts, and
 * findAll applies them from left to right, each part searching below the views matched by the one
 * before. The search skips hidden and nearly transparent branches, so a match is a view that is
 * shown, though it may still be covered or outside the window. A parsed selector holds no views
 * and can be used again after the view tree changes.
 */
#include "script/ViewSelector.h"

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/View.h"

#include <algorithm>
#include <charconv>

namespace tessaly {

namespace {

// Prefixes are matched literally, with case. A word with none of them keeps the Identifier kind
// that Part starts with, so "foo:bar" looks for an identifier of that whole text.
constexpr std::pair<std::string_view, ViewSelector::Kind> kPrefixes[] = {
    { "id:", ViewSelector::Kind::Identifier },
    { "outlet:", ViewSelector::Kind::Outlet },
    { "layout:", ViewSelector::Kind::Layout },
    { "tag:", ViewSelector::Kind::Tag },
    { "class:", ViewSelector::Kind::Class },
    { "text:", ViewSelector::Kind::Text },
};

} // namespace

// "layout:SettingsMenu/outlet:closeButton" gives two parts, a Layout and an Outlet. A slash can't
// be escaped: "text:1/2" becomes the text "1" followed by the identifier "2".
Result<ViewSelector> ViewSelector::parse(std::string_view text)
{
    using R = Result<ViewSelector>;
    ViewSelector selector;
    selector.m_text = std::string(text);
    std::size_t pos = 0;
    // The "<=" lets an empty last word be seen: for "a/" the second round starts at 2, the text's
    // length, and fails as naming no view. With "<" the trailing slash and an empty selector would
    // pass unnoticed. After a normal last word, pos is one past the length and the loop ends.
    while (pos <= text.size()) {
        std::size_t end = text.find('/', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view word = text.substr(pos, end - pos);
        pos = end + 1;
        Part part;
        for (const auto& [prefix, kind] : kPrefixes) {
            if (word.starts_with(prefix)) {
                part.kind = kind;
                word.remove_prefix(prefix.size());
                break;
            }
        }
        // Tested after the prefix is removed, so "id:" alone is refused as well as an empty word.
        if (word.empty())
            return R::failure("\"" + std::string(text) + "\" names no view");
        part.value = std::string(word);
        if (part.kind == Kind::Tag) {
            auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), part.tag);
            // The entire word must be a number that fits an int, so "12a" is refused and not read
            // as tag 12.
            if (ec != std::errc() || ptr != word.data() + word.size())
                return R::failure("\"" + std::string(word) + "\" is not a tag number");
        }
        selector.m_parts.push_back(std::move(part));
    }
    return selector;
}

bool ViewSelector::isShown(const View& view)
{
    // Climbs to the top, since a view inside a hidden parent isn't on screen even when its own
    // flags say it is shown.
    for (const View* v = &view; v; v = v->superview())
        if (v->isHidden() || v->alpha() <= 0.01)
            return false;
    return true;
}

// Gives one name at most, and the accessibility identifier wins over the outlet.
std::string ViewSelector::describe(const View& view)
{
    std::string out = view.className();
    if (!view.accessibilityIdentifier().empty())
        out += " id:" + view.accessibilityIdentifier();
    else if (!view.layoutOutlet().empty())
        out += " outlet:" + view.layoutOutlet();
    return out;
}

bool ViewSelector::matches(const View& view, const Part& part)
{
    switch (part.kind) {
    case Kind::Identifier: return view.accessibilityIdentifier() == part.value;
    case Kind::Outlet: return view.layoutOutlet() == part.value;
    case Kind::Layout: return view.layoutName() == part.value;
    case Kind::Tag: return view.tag() == part.tag;
    case Kind::Class: return view.className() == part.value;
    // Text must match in full, with case. A button is compared by the title for its present state,
    // so a selector may stop matching when the button becomes disabled or selected.
    case Kind::Text:
        if (auto* label = dynamic_cast<const Label*>(&view))
            return label->text() == part.value && !label->isInternal();
        if (auto* button = dynamic_cast<const Button*>(&view))
            return button->titleForState(button->state()) == part.value;
        if (auto* field = dynamic_cast<const TextField*>(&view))
            return field->text() == part.value;
        return false;
    }
    return false;
}

void ViewSelector::collect(View& view, const Part& part, bool includeSelf, std::vector<View*>& out)
{
    // Returning here drops the entire branch below the view, so a visible child of a hidden parent
    // is skipped.
    if (view.isHidden() || view.alpha() <= 0.01)
        return;
    // The view is added before its subviews are visited, which gives the depth-first order that
    // find relies on.
    if (includeSelf && matches(view, part))
        out.push_back(&view);
    for (const auto& sub : view.subviews())
        collect(*sub, part, true, out);
}

std::vector<View*> ViewSelector::findAll(View& root) const
{
    // collect looks downward, so hidden ancestors above the root have to be ruled out here.
    if (!isShown(root))
        return {};
    std::vector<View*> scope { &root };
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        std::vector<View*> next;
        // The first part may match the root itself. Later parts exclude the view they start from,
        // so "class:View/class:View" needs one View inside another.
        for (View* view : scope)
            collect(*view, m_parts[i], i == 0, next);
        // Nested matches of the previous part reach the same descendants more than once.
        std::vector<View*> unique;
        // If A holds B and B holds a label, "class:View/class:Label" reaches the label from A and
        // again from B. Keeping the first occurrence preserves the order; a sort would lose it.
        for (View* view : next)
            if (std::find(unique.begin(), unique.end(), view) == unique.end())
                unique.push_back(view);
        scope = std::move(unique);
        if (scope.empty())
            break;
    }
    return scope;
}

View* ViewSelector::find(View& root) const
{
    // The complete search runs even for one result, because the first match of an early part may
    // have no descendant that fits the next.
    auto all = findAll(root);
    return all.empty() ? nullptr : all.front();
}

} // namespace tessaly
