#include "script/GenericSteps.h"

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "script/ScriptContext.h"
#include "script/ScriptJson.h"
#include "script/ScriptStepRegistry.h"
#include "script/ServerSteps.h"
#include "script/StepWords.h"
#include "script/TouchSteps.h"
#include "script/ViewSelector.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ReadableText.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"
#include "ui/Window.h"

#include <cmath>
#include <functional>
#include <optional>
#include <ostream>

namespace tessaly {

namespace {

Value atPath(const Value& root, std::string_view path)
{
    Value current = root;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t end = path.find('.', pos);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view key = path.substr(pos, end - pos);
        pos = end + 1;
        if (current.isArray()) {
            auto index = StepWords::wholeNumber(key);
            if (!index || *index < 0)
                return Value::undefined();
            current = current.at(static_cast<std::size_t>(*index));
        } else if (const Value* next = current.isKeyed() ? current.find(key) : nullptr) {
            current = *next;
        } else {
            return Value::undefined();
        }
    }
    return current;
}

// A member of the printed state by dotted path: "garden.buildings", "screen.0.layout".
Value stateAt(ScriptContext& context, const std::string& path)
{
    std::string_view top = std::string_view(path).substr(0, path.find('.'));
    return atPath(context.state(top), path);
}

// ---- wait

Status checkWait(const ScriptCommand& c)
{
    auto words = StepWords::split(c, 0, { "within" });
    if (!words)
        return Status::failure(words.error());
    if (words->positional.empty())
        return Status::failure("waits for a notification, a view, a view to go or a state");
    const std::string& kind = words->positional[0];
    if (kind != "notification" && kind != "view" && kind != "gone" && kind != "state")
        return Status::failure("waits for a notification, a view, a view to go or a state");
    if (Status s = words->count(kind == "state" ? 3 : 2, kind == "state" ? 3 : 2); !s)
        return s;
    if (kind == "view" || kind == "gone")
        if (auto selector = ViewSelector::parse(words->positional[1]); !selector)
            return Status::failure(selector.error());
    return words->numberOption("within", 0, 86400 * 30);
}

Status runWait(ScriptContext& context, const ScriptCommand& c)
{
    auto words = *StepWords::split(c, 0, { "within" });
    const std::string& kind = words.positional[0];
    const std::string& target = words.positional[1];
    const double within = words.option("within", context.defaultWaitSeconds);
    if (kind == "notification")
        return context.waitUntil([&] { return context.takePost(target); }, within, "\"" + target + "\"");
    if (kind == "state") {
        const std::string& expected = words.positional[2];
        return context.waitUntil([&] { return ScriptJson::equals(stateAt(context, target), expected); }, within,
            target + " becoming " + expected);
    }
    auto selector = *ViewSelector::parse(target);
    const bool wantShown = kind == "view";
    return context.waitUntil(
        [&] {
            Window* window = context.window();
            bool shown = window && selector.find(*window);
            return shown == wantShown;
        },
        within, "\"" + target + "\" " + (wantShown ? "showing" : "going"));
}

// ---- expect

Status checkExpect(const ScriptCommand& c)
{
    auto words = StepWords::split(c, 0, { "count" });
    if (!words)
        return Status::failure(words.error());
    if (words->positional.empty())
        return Status::failure("expects a view, no-view, notification or state");
    const std::string& kind = words->positional[0];
    if (kind == "view" || kind == "no-view") {
        if (Status s = words->count(2, 2); !s)
            return s;
        auto selector = ViewSelector::parse(words->positional[1]);
        return selector ? Status() : Status::failure(selector.error());
    }
    if (kind == "notification") {
        if (Status s = words->count(2, 2); !s)
            return s;
        return words->numberOption("count", 0, 1e9);
    }
    if (kind == "state") {
        return words->count(3, 3);
    }
    return Status::failure("expects a view, no-view, notification or state");
}

Status runExpect(ScriptContext& context, const ScriptCommand& c)
{
    auto words = *StepWords::split(c, 0, { "count" });
    const std::string& kind = words.positional[0];
    const std::string& target = words.positional[1];
    context.pump();
    if (kind == "view") {
        auto view = context.shownView(target);
        return view ? Status() : Status::failure(view.error());
    }
    if (kind == "no-view") {
        Window* window = context.window();
        auto selector = *ViewSelector::parse(target);
        if (View* view = window ? selector.find(*window) : nullptr)
            return Status::failure("\"" + target + "\" is on screen (" + ViewSelector::describe(*view) + ")");
        return {};
    }
    if (kind == "notification") {
        const std::size_t posted = context.postCount(target);
        if (words.options.count("count")) {
            const auto wanted = static_cast<std::size_t>(words.option("count", 0));
            if (posted != wanted)
                return Status::failure("\"" + target + "\" was posted " + std::to_string(posted) + " times, not "
                    + std::to_string(wanted));
            return {};
        }
        return posted ? Status() : Status::failure("\"" + target + "\" was never posted");
    }
    // state PATH VALUE
    const std::string& path = words.positional[1];
    const std::string& expected = words.positional[2];
    Value actual = stateAt(context, path);
    if (!ScriptJson::equals(actual, expected))
        return Status::failure(
            path + " is " + (actual.isUndefined() ? "absent" : ScriptJson::line(actual)) + ", not " + expected);
    return {};
}

// ---- time, notifications, pictures, state

Status checkAdvance(const ScriptCommand& c)
{
    if (c.args.size() != 1)
        return Status::failure("takes a number of seconds");
    auto seconds = StepWords::number(c.args[0]);
    if (!seconds || *seconds < 0 || *seconds > 86400.0 * 365)
        return Status::failure("\"" + c.args[0] + "\" is not a number of seconds");
    return {};
}

Status runAdvance(ScriptContext& context, const ScriptCommand& c)
{
    return context.advance(*StepWords::number(c.args[0]));
}

Status checkOneWord(const ScriptCommand& c)
{
    return c.args.size() == 1 ? Status() : Status::failure("takes one word");
}

Status runPost(ScriptContext& context, const ScriptCommand& c)
{
    NotificationCenter::defaultCenter().post(c.args[0]);
    return {};
}

Status runScreenshot(ScriptContext& context, const ScriptCommand& c)
{
    context.pump();
    return context.writeScreenshot(c.args[0]);
}

Status checkState(const ScriptCommand& c)
{
    return c.args.size() <= 1 ? Status() : Status::failure("takes at most one name");
}

Status runState(ScriptContext& context, const ScriptCommand& c)
{
    context.pump();
    const std::string only = c.args.empty() ? std::string() : c.args[0];
    if (!only.empty() && !context.hasStateProvider(only))
        return Status::failure("no state named \"" + only + "\"");
    Value line = Value::dictionary({ { "line", c.line } });
    const Value state = context.state(only);
    for (const auto& [key, value] : state.entries())
        line.set(key, value);
    context.out() << ScriptJson::line(line) << std::endl;
    return {};
}

} // namespace

void GenericSteps::registerSteps(ScriptStepRegistry& registry)
{
    TouchSteps::registerSteps(registry);
    ServerSteps::registerSteps(registry);
    registry.add("wait",
        { "wait notification NAME | view SELECTOR | gone SELECTOR | state PATH VALUE [within S]", checkWait, runWait });
    registry.add("expect",
        { "expect view SELECTOR | no-view SELECTOR | notification NAME [count N] | state PATH VALUE", checkExpect,
            runExpect });
    registry.add("advance", { "advance SECONDS", checkAdvance, runAdvance });
    registry.add("post", { "post NAME", checkOneWord, runPost });
    registry.add("screenshot", { "screenshot FILE", checkOneWord, runScreenshot });
    registry.add("state", { "state [NAME]", checkState, runState });
}

namespace {

// Whether a label's words, at the size they are drawn, need more room than its box gives: a
// second line cut at a tile's edge, or one line longer than its label.
bool cutAtItsEdge(const Label& label)
{
    const Size box = label.bounds().size;
    if (label.text().empty() || box.width <= 0 || box.height <= 0)
        return false;
    const Font drawn = label.font().withSize(ReadableText::drawnFontSize(label));
    constexpr double kSlack = 2;
    if (label.numberOfLines() == 1) {
        const Size line = drawn.sizeOfText(label.text(), 0, 1, label.lineBreakMode());
        return line.width > box.width + kSlack || line.height > box.height * 1.5;
    }
    const Size all = drawn.sizeOfText(label.text(), box.width, 0, label.lineBreakMode());
    return all.height > box.height + kSlack;
}

} // namespace

void GenericSteps::installState(ScriptContext& context)
{
    context.setStateProvider("time", [&context] { return Value(context.loop().now()); });
    // The outermost named views on screen (layouts, identified views): what a reader of the line
    // wants to know is which screens and popups are up, not the whole tree.
    context.setStateProvider("screen", [&context] {
        Value shown = Value::array();
        std::function<void(View&)> visit = [&](View& view) {
            if (!ViewSelector::isShown(view))
                return;
            if (!view.layoutName().empty() || !view.accessibilityIdentifier().empty()) {
                Value entry = Value::dictionary({ { "class", view.className() } });
                if (!view.accessibilityIdentifier().empty())
                    entry.set("id", view.accessibilityIdentifier());
                if (!view.layoutName().empty())
                    entry.set("layout", view.layoutName());
                shown.append(entry);
                return;
            }
            for (const auto& sub : view.subviews())
                visit(*sub);
        };
        if (Window* window = context.window())
            for (const auto& sub : window->subviews())
                visit(*sub);
        return shown;
    });
    // Every text a player can read on screen: each shown label (a button's title is one) and text
    // field with the nearest named view around it and the layout it belongs to, back to front; a
    // label also tells how many of the screen's pixels high its font is drawn. A reader checks the
    // edition's words here (that no English is left) and that a phone's texts are big enough.
    // A label's entry names, under "over", a picture drawn in front of its words (a badge or
    // an icon laid over a title): a tenth of the words' box or more under it.
    context.setStateProvider("texts", [&context] {
        Value texts = Value::array();
        const double pixelsPerPoint = Screen::main().scale();
        // The words' box of each listed label and every shown picture, in drawing order.
        struct Drawn {
            Rect box;
            std::size_t order;
            std::size_t entry; // the label's entry in `texts`
            View* view;
            // The nearest view loaded from a layout around it: a picture of another screen or
            // popup over the label covers it on purpose.
            View* layout;
        };
        std::vector<Drawn> words, pictures;
        std::size_t order = 0;
        const auto wordsBox = [](const Label& label) {
            const Rect frame = label.convertRectTo(label.bounds(), nullptr);
            const double scale = label.bounds().width() > 0 ? frame.size.width / label.bounds().width() : 1;
            const Size fits = label.sizeThatFits({ label.bounds().width(), 100000 });
            const double w = std::min(frame.size.width, fits.width * scale);
            const double h = std::min(frame.size.height, fits.height * scale);
            double x = frame.origin.x;
            if (label.textAlignment() == TextAlignment::Center)
                x += (frame.size.width - w) / 2;
            else if (label.textAlignment() == TextAlignment::Right)
                x += frame.size.width - w;
            return Rect { x, frame.origin.y + (frame.size.height - h) / 2, w, h };
        };
        const auto layoutAround = [](View* view) {
            for (; view && view->layoutName().empty(); view = view->superview()) { }
            return view;
        };
        std::function<void(View&, const std::string&, const std::string&)> visit
            = [&](View& view, const std::string& around, const std::string& inLayout) {
                  if (view.isHidden() || view.alpha() <= 0.01)
                      return;
                  ++order;
                  if (auto* picture = dynamic_cast<ImageView*>(&view); picture && picture->image())
                      pictures.push_back(
                          { view.convertRectTo(view.bounds(), nullptr), order, 0, &view, layoutAround(&view) });
                  std::string where = around;
                  if (!view.accessibilityIdentifier().empty())
                      where = view.accessibilityIdentifier();
                  else if (!view.layoutName().empty())
                      where = view.layoutName();
                  const std::string layout = view.layoutName().empty() ? inLayout : view.layoutName();
                  std::string text;
                  std::optional<double> pixels;
                  if (auto* label = dynamic_cast<Label*>(&view)) {
                      text = label->text();
                      const double height = view.bounds().height();
                      if (height > 0) {
                          const double shown = view.convertRectTo(view.bounds(), nullptr).size.height / height;
                          pixels = std::round(ReadableText::drawnFontSize(*label) * shown * pixelsPerPoint * 10) / 10;
                      }
                  } else if (auto* field = dynamic_cast<TextField*>(&view)) {
                      text = field->text().empty() ? field->placeholder() : field->text();
                  }
                  if (!text.empty()) {
                      Value entry = Value::dictionary({ { "in", Value(where) }, { "text", Value(text) } });
                      if (!layout.empty())
                          entry.set("layout", layout);
                      if (pixels)
                          entry.set("px", *pixels);
                      if (auto* label = dynamic_cast<Label*>(&view); label && cutAtItsEdge(*label))
                          entry.set("cut", true);
                      if (auto* label = dynamic_cast<Label*>(&view))
                          words.push_back({ wordsBox(*label), order, texts.size(), &view, layoutAround(&view) });
                      texts.append(std::move(entry));
                  }
                  for (const auto& sub : view.subviews())
                      visit(*sub, where, layout);
              };
        if (Window* window = context.window())
            for (const auto& sub : window->subviews())
                visit(*sub, std::string(), std::string());
        for (const Drawn& text : words) {
            const double area = text.box.size.width * text.box.size.height;
            for (const Drawn& picture : pictures) {
                const bool oneBranch = picture.layout && text.layout
                    && (picture.layout == text.layout || text.layout->isDescendantOf(picture.layout)
                        || picture.layout->isDescendantOf(text.layout));
                if (picture.order <= text.order || area <= 0 || !oneBranch || text.view->isDescendantOf(picture.view))
                    continue;
                // A text that leaves a run of spaces for a picture ("再玩 6     和 3") holds it on
                // purpose.
                const std::string& words = static_cast<Label*>(text.view)->text();
                if (words.find("   ") != std::string::npos && text.box.contains(picture.box.center()))
                    continue;
                const Rect both = text.box.intersection(picture.box);
                if (!both.isEmpty() && both.size.width * both.size.height >= area / 10) {
                    texts.mutableItems()[text.entry].set("over", ViewSelector::describe(*picture.view));
                    break;
                }
            }
        }
        // A text of a popup or a menu names it under "menu", and under "behind" the screen (not a
        // popup) that lies in front of it: a popup or menu left open under another screen.
        Window* window = context.window();
        for (const Drawn& text : words) {
            // A menu is open when it shows more than the one button that unfolds it.
            const std::function<int(const View&)> shownButtons = [&](const View& view) {
                if (view.isHidden() || view.alpha() <= 0.01)
                    return 0;
                int count = dynamic_cast<const Button*>(&view) ? 1 : 0;
                for (const auto& sub : view.subviews())
                    count += shownButtons(*sub);
                return count;
            };
            View* menu = nullptr;
            for (View* view = text.view; view && view->superview() && !menu; view = view->superview()) {
                const std::string& layer = view->superview()->accessibilityIdentifier();
                const std::string& id = view->accessibilityIdentifier();
                if (layer == "popupLayer" || layer == "queuedPopupLayer"
                    || ((id.find("Menu") != std::string::npos || id.find("menu") != std::string::npos)
                        && shownButtons(*view) > 1))
                    menu = view;
            }
            if (!menu || !window)
                continue;
            Value& entry = texts.mutableItems()[text.entry];
            entry.set("menu", ViewSelector::describe(*menu));
            const Rect screen = window->bounds();
            View* hit = window->hitTest(text.box.center());
            if (hit && hit != menu && !hit->isDescendantOf(menu) && !menu->isDescendantOf(hit)) {
                for (View* branch = hit; branch && branch != window; branch = branch->superview()) {
                    const Rect frame = branch->convertRectTo(branch->bounds(), nullptr);
                    const bool covers = frame.minX() <= screen.minX() + 1 && frame.minY() <= screen.minY() + 1
                        && frame.maxX() >= screen.maxX() - 1 && frame.maxY() >= screen.maxY() - 1;
                    // A popup (or the layers' veil) over a screen's bars is a question asked on the
                    // way; another screen is not.
                    const std::string layer = branch->superview() ? branch->superview()->accessibilityIdentifier() : "";
                    const std::string& own = branch->accessibilityIdentifier();
                    if (layer == "popupLayer" || layer == "queuedPopupLayer" || own == "popupLayer"
                        || own == "queuedPopupLayer")
                        break;
                    if (covers && !menu->isDescendantOf(branch)) {
                        // A page the popup put up over itself carries the popup's own names
                        // ("store.freeGoldCover" over the store's "store.title"): the popup waits
                        // under it on purpose.
                        const std::string prefix = own.substr(0, own.find('.'));
                        const std::function<bool(const View&)> named = [&](const View& view) {
                            const std::string& id = view.accessibilityIdentifier();
                            if (!prefix.empty() && own.find('.') != std::string::npos && id.rfind(prefix + ".", 0) == 0)
                                return true;
                            for (const auto& sub : view.subviews())
                                if (named(*sub))
                                    return true;
                            return false;
                        };
                        if (!named(*menu))
                            entry.set("behind", ViewSelector::describe(*branch));
                        break;
                    }
                }
            }
        }
        return texts;
    });
    // Every button a finger could mean on screen: each shown, enabled button that takes touches
    // and is not scrolled out of a clipping view, with its frame on screen, whether the frame lies
    // inside the screen (a button of a scrolling list may stand past it: a swipe brings it in; one
    // wholly past the screen's edge is listed too, out of a finger's reach),
    // and, when a finger at its middle lands elsewhere, the view that takes the touch ("under").
    // A button behind another screen (a veil or panel over the whole screen, a popup of the
    // popup layers over it) is not listed: that screen covers it on purpose.
    context.setStateProvider("buttons", [&context] {
        Value buttons = Value::array();
        Window* window = context.window();
        if (!window)
            return buttons;
        const Rect screen = window->bounds();
        const auto frameOf = [](const View& view) { return view.convertRectTo(view.bounds(), nullptr); };
        const auto coversScreen = [&](const View& view) {
            const Rect frame = frameOf(view);
            return frame.minX() <= screen.minX() + 1 && frame.minY() <= screen.minY() + 1
                && frame.maxX() >= screen.maxX() - 1 && frame.maxY() >= screen.maxY() - 1;
        };
        // The popup that holds `view`: the child of a popup layer it lies in.
        const auto popupOf = [](View* view) -> View* {
            for (; view && view->superview(); view = view->superview()) {
                const std::string& layer = view->superview()->accessibilityIdentifier();
                if (layer == "popupLayer" || layer == "queuedPopupLayer")
                    return view;
            }
            return nullptr;
        };
        std::function<void(View&, const Rect&, bool, bool)> visit = [&](View& view, const Rect& clip, bool touches,
                                                                        bool scrolling) {
            if (view.isHidden() || view.alpha() <= 0.01)
                return;
            touches = touches && view.isUserInteractionEnabled();
            const Rect frame = frameOf(view);
            auto* button = dynamic_cast<Button*>(&view);
            // A button wholly past the screen's edge (a popover put above a building on the top
            // row) is listed too, as out of reach; one a clipping view hides is not shown at all.
            const Rect visible = frame.intersection(clip).intersection(screen);
            if (button && touches && button->isEnabled() && !frame.intersection(clip).isEmpty()) {
                View* hit = visible.isEmpty() ? nullptr : window->hitTest(visible.center());
                const bool reached = hit && (hit == &view || hit->isDescendantOf(&view));
                // Which screen lies over the button: the branch of the views the two
                // share that holds the view the finger reaches, or a popup of its own.
                bool behindScreen = false;
                if (hit && !reached) {
                    View* popup = popupOf(hit);
                    behindScreen = popup && !view.isDescendantOf(popup);
                    for (View* branch = hit; !behindScreen && branch && branch != window; branch = branch->superview())
                        if (view.isDescendantOf(branch->superview()) && !view.isDescendantOf(branch)) {
                            behindScreen = coversScreen(*branch);
                            break;
                        }
                }
                if (!behindScreen) {
                    Value entry = Value::dictionary({ { "button", Value(ViewSelector::describe(view)) } });
                    if (!button->currentTitle().empty())
                        entry.set("title", button->currentTitle());
                    entry.set("frame",
                        Value::array({ Value(std::round(frame.origin.x)), Value(std::round(frame.origin.y)),
                            Value(std::round(frame.size.width)), Value(std::round(frame.size.height)) }));
                    entry.set("inside",
                        scrolling
                            || (frame.minX() >= screen.minX() - 0.5 && frame.minY() >= screen.minY() - 0.5
                                && frame.maxX() <= screen.maxX() + 0.5 && frame.maxY() <= screen.maxY() + 0.5));
                    if (!reached && !visible.isEmpty())
                        entry.set("under", hit ? ViewSelector::describe(*hit) : std::string("nothing"));
                    buttons.append(std::move(entry));
                }
            }
            const Rect inner = view.clipsToBounds() ? clip.intersection(frame) : clip;
            const bool scrolls = scrolling || dynamic_cast<ScrollView*>(&view) != nullptr;
            for (const auto& sub : view.subviews())
                visit(*sub, inner, touches, scrolls);
        };
        const Rect everywhere { -1e9, -1e9, 2e9, 2e9 };
        for (const auto& sub : window->subviews())
            visit(*sub, everywhere, window->isUserInteractionEnabled(), false);
        return buttons;
    });
    // Every shown view that a script can name, front-most last, with its frame on screen and
    // whether it takes touches: where a finger's tap goes, for whoever wonders why a control is
    // covered.
    context.setStateProvider("tree", [&context] {
        std::function<Value(View&)> visit = [&](View& view) -> Value {
            if (!ViewSelector::isShown(view))
                return Value();
            Value children = Value::array();
            for (const auto& sub : view.subviews())
                if (Value child = visit(*sub); !child.isNull())
                    children.append(std::move(child));
            const bool named = !view.accessibilityIdentifier().empty() || !view.layoutName().empty();
            if (!named && children.size() == 0)
                return Value();
            if (!named && children.size() == 1)
                return children.items()[0];
            const Rect frame = view.convertRectTo(view.bounds(), nullptr);
            Value entry = Value::dictionary({ { "class", view.className() } });
            if (!view.accessibilityIdentifier().empty())
                entry.set("id", view.accessibilityIdentifier());
            if (!view.layoutName().empty())
                entry.set("layout", view.layoutName());
            entry.set("frame",
                Value::array({ Value(std::round(frame.origin.x)), Value(std::round(frame.origin.y)),
                    Value(std::round(frame.size.width)), Value(std::round(frame.size.height)) }));
            if (!view.isUserInteractionEnabled())
                entry.set("touches", false);
            if (children.size() > 0)
                entry.set("subviews", std::move(children));
            return entry;
        };
        Value tree = Value::array();
        if (Window* window = context.window())
            for (const auto& sub : window->subviews())
                if (Value child = visit(*sub); !child.isNull())
                    tree.append(std::move(child));
        return tree;
    });
}

} // namespace tessaly
