/*
 * Turns a view tree into a dictionary of plain values, and that into JSON. tree() lays the views
 * out and then describes them recursively from the root; json() builds on tree(), so both show the
 * same content. Views are recognised by dynamic_cast, so a subclass is described with the fields
 * of its base.
 */
#include "ui/ViewDump.h"

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/TextField.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace tessaly {

namespace {

// Whole points where the value is whole, so dumps compare cleanly.
Value number(double v)
{
    // Rounded to thousandths: 12.0004 becomes the integer 12 and 0.33333 becomes 0.333. The 1e15
    // bound keeps the cast within 64 bits; larger values, infinities and NaN stay doubles.
    double r = std::round(v * 1000) / 1000;
    if (r == std::floor(r) && std::fabs(r) < 1e15)
        return Value::integer(static_cast<std::int64_t>(r));
    return r;
}

const char* stateName(unsigned state)
{
    switch (state) {
    case ControlStateNormal: return "normal";
    case ControlStateHighlighted: return "highlighted";
    case ControlStateSelected: return "selected";
    case ControlStateDisabled: return "disabled";
    default: return "other";
    }
}

Value describe(View& v)
{
    Value d = Value::dictionary();
    d.set("class", v.className());
    if (!v.accessibilityIdentifier().empty())
        d.set("id", v.accessibilityIdentifier());
    d.set("tag", v.tag());
    Rect f = v.convertRectTo(v.bounds(), nullptr);
    d.set("frame", Value::array({ number(f.x()), number(f.y()), number(f.width()), number(f.height()) }));
    d.set("hidden", v.isHidden());
    d.set("alpha", number(v.alpha()));
    // These tests are independent, not alternatives: a button that is also a control gets both
    // "titles" and "enabled".
    if (auto* label = dynamic_cast<Label*>(&v))
        d.set("text", label->text());
    if (auto* field = dynamic_cast<TextField*>(&v))
        d.set("text", field->text());
    if (auto* image = dynamic_cast<ImageView*>(&v))
        d.set("image", image->image() ? Value(image->image()->name()) : Value());
    if (auto* button = dynamic_cast<Button*>(&v)) {
        Value titles = Value::dictionary();
        for (const auto& [state, title] : button->titles())
            titles.set(stateName(state), title);
        d.set("titles", titles);
    }
    if (auto* control = dynamic_cast<Control*>(&v))
        d.set("enabled", control->isEnabled());
    Value subs = Value::array();
    // An internal view is left out with everything below it; a hidden one is kept, marked by
    // "hidden".
    for (const auto& sub : v.subviews())
        if (!sub->isInternal())
            subs.append(describe(*sub));
    d.set("subviews", subs);
    return d;
}

nlohmann::ordered_json toJson(const Value& v)
{
    switch (v.kind()) {
    case ValueKind::Bool: return v.asBool();
    case ValueKind::Integer: return v.asInt();
    case ValueKind::Double: return v.asDouble();
    case ValueKind::String: return v.asString();
    case ValueKind::Array: {
        auto a = nlohmann::ordered_json::array();
        for (const auto& item : v.items())
            a.push_back(toJson(item));
        return a;
    }
    case ValueKind::Dictionary: {
        auto o = nlohmann::ordered_json::object();
        for (const auto& [key, item] : v.entries())
            o[key] = toJson(item);
        return o;
    }
    // A kind not handled above, such as the empty value of an image view without a picture,
    // becomes null.
    default: return nullptr;
    }
}

} // namespace

Value ViewDump::tree(View& root)
{
    // Pending layout is done first, or the frames could be those from before the last change.
    root.layoutIfNeeded();
    return describe(root);
}

std::string ViewDump::json(View& root, int indent)
{
    return toJson(tree(root)).dump(indent);
}

} // namespace tessaly
