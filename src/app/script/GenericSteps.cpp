/*
 * Implements the general script steps: waiting, expecting, touching, moving time, posting, taking
 * pictures, printing state and steering the local server. Most steps are a pair: a check function
 * that judges the words alone, without a context, and a run function that acts through the
 * ScriptContext. The run functions parse the same words again and use the results without testing
 * them, so a command must have passed its check first. Selectors, points and dotted state paths
 * are resolved by shared helpers, and failures travel back as Status or Result texts.
 */
#include "app/script/GenericSteps.h"

#include "app/script/ScriptContext.h"
#include "app/script/ScriptJson.h"
#include "app/script/ScriptStepRegistry.h"
#include "app/script/ViewSelector.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "ui/Control.h"
#include "ui/SyntheticTouches.h"
#include "ui/Window.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <set>

namespace tessaly {

namespace {

// Words of a step: leading positional words, then "keyword value" options from a known set.
struct Words {
    std::vector<std::string> positional;
    // The transparent comparator lets options be looked up by string_view without building a
    // string.
    std::map<std::string, std::string, std::less<>> options;
};

// Positional words must come before the options: "120,48 taps 2" gives one positional word and
// taps = 2, while a plain word after an option fails. The word after an option name is taken as
// its value whatever it is, and a repeated option keeps its last value. A positional word that
// equals an option name is read as that option.
Result<Words> splitWords(const ScriptCommand& command, std::size_t firstWord, const std::set<std::string>& optionNames)
{
    Words words;
    const auto& args = command.args;
    for (std::size_t i = firstWord; i < args.size(); ++i) {
        if (optionNames.count(args[i])) {
            if (i + 1 >= args.size())
                return Result<Words>::failure("\"" + args[i] + "\" needs a value");
            words.options[args[i]] = args[i + 1];
            ++i;
        } else {
            if (!words.options.empty())
                return Result<Words>::failure("unexpected \"" + args[i] + "\"");
            words.positional.push_back(args[i]);
        }
    }
    return words;
}

// The whole text must be a number, so "3x", "+3", " 3" and an empty text give nothing. The finite
// test is needed because from_chars also accepts "inf" and "nan".
std::optional<double> number(std::string_view text)
{
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Unlike number(), this refuses fractions: "12.5" stops at the dot and fails. A value too large
// for long long fails as well.
std::optional<long long> wholeNumber(std::string_view text)
{
    long long value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

// "120,48" -> a point.
std::optional<Point> pointIn(std::string_view text)
{
    // The split is at the first comma, so "1,2,3" fails because "2,3" is not a number. A space
    // after the comma fails too.
    auto comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    auto x = number(text.substr(0, comma));
    auto y = number(text.substr(comma + 1));
    if (!x || !y)
        return std::nullopt;
    return Point { *x, *y };
}

// Both limits are inclusive. The run functions index positional words directly, so this count is
// what keeps those indexes in range.
Status countCheck(const Words& words, std::size_t min, std::size_t max)
{
    if (words.positional.size() < min)
        return Status::failure("too few words");
    if (words.positional.size() > max)
        return Status::failure("too many words");
    return {};
}

// A missing option passes, since the run function then uses its default. The limits are inclusive,
// and they are rounded only for the message.
Status numberOption(const Words& words, std::string_view name, double min, double max)
{
    auto it = words.options.find(name);
    if (it == words.options.end())
        return {};
    auto value = number(it->second);
    if (!value || *value < min || *value > max)
        return Status::failure("\"" + std::string(name) + "\" is a number from " + std::to_string(std::lround(min))
            + " to " + std::to_string(std::lround(max)));
    return {};
}

// The fallback also covers a value that does not parse, though numberOption has refused such a
// value for the options it checks.
double optionOr(const Words& words, std::string_view name, double fallback)
{
    auto it = words.options.find(name);
    return it == words.options.end() ? fallback : number(it->second).value_or(fallback);
}

Status targetCheck(std::string_view text)
{
    // The point form is tried first, so "120,48" does not reach the selector parser. touchPoint
    // uses the same order, which keeps check and run in agreement.
    if (pointIn(text))
        return {};
    auto selector = ViewSelector::parse(text);
    return selector ? Status() : Status::failure(selector.error());
}

// Names a view for an error message. The accessibility identifier wins over the outlet, and with
// neither the class name stands alone.
std::string describeView(const View& view)
{
    std::string out = view.className();
    if (!view.accessibilityIdentifier().empty())
        out += " id:" + view.accessibilityIdentifier();
    else if (!view.layoutOutlet().empty())
        out += " outlet:" + view.layoutOutlet();
    return out;
}

Result<Window*> windowOf(ScriptContext& context)
{
    Window* window = context.window();
    if (!window)
        return Result<Window*>::failure("there is no window yet");
    return window;
}

// Where a touch on `text` lands, in window coordinates. A view must be shown and be what a touch
// at its centre reaches: a tap on a covered button would silently touch whatever covers it.
Result<Point> touchPoint(ScriptContext& context, std::string_view text)
{
    using R = Result<Point>;
    auto window = windowOf(context);
    if (!window)
        return R::failure(window.error());
    // A plain point is taken as given, with no hit test: the script has named a place, not a view.
    if (auto point = pointIn(text))
        return *point;
    auto selector = ViewSelector::parse(text);
    if (!selector)
        return R::failure(selector.error());
    (*window)->layoutIfNeeded();
    // The layout pass just before this lets the search, the centre and the hit test work on
    // current frames.
    View* view = selector->find(**window);
    if (!view)
        return R::failure("no view on screen matches \"" + std::string(text) + "\"");
    Point center = view->convertPointTo(view->bounds().center(), nullptr);
    View* hit = (*window)->hitTest(center);
    // A hit on a descendant counts as reaching the view, so a label inside a button does not make
    // the button covered. A hit on a parent or a sibling fails, and the message names what was
    // hit.
    if (!hit || (hit != view && !hit->isDescendantOf(view)))
        return R::failure("\"" + std::string(text) + "\" is covered at its centre by "
            + (hit ? describeView(*hit) : std::string("nothing that takes touches")));
    return center;
}

// Finds a view without the hit test of touchPoint, so a view that something covers is still
// accepted. This suits steps that only look at a view or need its position.
Result<View*> shownView(ScriptContext& context, std::string_view text)
{
    using R = Result<View*>;
    auto window = windowOf(context);
    if (!window)
        return R::failure(window.error());
    auto selector = ViewSelector::parse(text);
    if (!selector)
        return R::failure(selector.error());
    View* view = selector->find(**window);
    if (!view)
        return R::failure("no view on screen matches \"" + std::string(text) + "\"");
    return view;
}

// Walks the path one key at a time: "screen.0.layout" takes member "screen", then array index 0,
// then member "layout". Arrays accept only whole, non-negative indexes. A key that is not found,
// or a step into a plain value, gives undefined rather than an error.
Value atPath(const Value& root, std::string_view path)
{
    Value current = root;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t end = path.find('.', pos);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view key = path.substr(pos, end - pos);
        // Stepping past the dot ends the loop after the last key, since pos then exceeds the size.
        // With a trailing dot pos equals the size, so an empty key is still looked up.
        pos = end + 1;
        if (current.isArray()) {
            auto index = wholeNumber(key);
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
    // Only the provider named by the first key is asked, "garden" for "garden.buildings". The full
    // path is still walked afterwards, because the state comes back keyed by provider name.
    std::string_view top = std::string_view(path).substr(0, path.find('.'));
    return atPath(context.state(top), path);
}

// ---- wait

Status checkWait(const ScriptCommand& c)
{
    auto words = splitWords(c, 0, { "within" });
    if (!words)
        return Status::failure(words.error());
    // This test must come before positional[0] is read, as a command such as "wait within 5"
    // leaves no positional words.
    if (words->positional.empty())
        return Status::failure("waits for a notification, a view, a view to go or a state");
    const std::string& kind = words->positional[0];
    if (kind != "notification" && kind != "view" && kind != "gone" && kind != "state")
        return Status::failure("waits for a notification, a view, a view to go or a state");
    // A state needs its path and the expected value besides the kind, three words in all; the
    // other kinds need two.
    if (Status s = countCheck(*words, kind == "state" ? 3 : 2, kind == "state" ? 3 : 2); !s)
        return s;
    if (kind == "view" || kind == "gone")
        if (auto selector = ViewSelector::parse(words->positional[1]); !selector)
            return Status::failure(selector.error());
    // The upper limit is 30 days, 2,592,000 seconds.
    return numberOption(*words, "within", 0, 86400 * 30);
}

Status runWait(ScriptContext& context, const ScriptCommand& c)
{
    // The option set must match the one in checkWait, or the same words could split differently
    // here and the unchecked dereference would no longer hold.
    auto words = *splitWords(c, 0, { "within" });
    const std::string& kind = words.positional[0];
    const std::string& target = words.positional[1];
    const double within = optionOr(words, "within", context.defaultWaitSeconds);
    if (kind == "notification")
        return context.waitUntil([&] { return context.takePost(target); }, within, "\"" + target + "\"");
    if (kind == "state") {
        const std::string& expected = words.positional[2];
        // The state is read afresh at each poll, since the condition calls stateAt every time.
        return context.waitUntil([&] { return ScriptJson::equals(stateAt(context, target), expected); }, within,
            target + " becoming " + expected);
    }
    auto selector = *ViewSelector::parse(target);
    const bool wantShown = kind == "view";
    // Having no window counts as not shown, so "gone" is met at once while "view" keeps waiting
    // for a window to appear. The selector is parsed once, outside the condition.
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
    auto words = splitWords(c, 0, { "count" });
    if (!words)
        return Status::failure(words.error());
    if (words->positional.empty())
        return Status::failure("expects a view, no-view, notification or state");
    const std::string& kind = words->positional[0];
    // Options are split before the kind is known, so "count" is a reserved word for views and
    // states too, although only a notification uses its value.
    if (kind == "view" || kind == "no-view") {
        if (Status s = countCheck(*words, 2, 2); !s)
            return s;
        auto selector = ViewSelector::parse(words->positional[1]);
        return selector ? Status() : Status::failure(selector.error());
    }
    if (kind == "notification") {
        if (Status s = countCheck(*words, 2, 2); !s)
            return s;
        return numberOption(*words, "count", 0, 1e9);
    }
    if (kind == "state") {
        return countCheck(*words, 3, 3);
    }
    return Status::failure("expects a view, no-view, notification or state");
}

Status runExpect(ScriptContext& context, const ScriptCommand& c)
{
    auto words = *splitWords(c, 0, { "count" });
    const std::string& kind = words.positional[0];
    const std::string& target = words.positional[1];
    // Unlike wait, this looks only once, so the loop is pumped first to let pending work show its
    // effect.
    context.pump();
    if (kind == "view") {
        auto view = shownView(context, target);
        return view ? Status() : Status::failure(view.error());
    }
    if (kind == "no-view") {
        Window* window = context.window();
        auto selector = *ViewSelector::parse(target);
        // Without a window no view can be on screen, so the expectation holds.
        if (View* view = window ? selector.find(*window) : nullptr)
            return Status::failure("\"" + target + "\" is on screen (" + describeView(*view) + ")");
        return {};
    }
    if (kind == "notification") {
        const std::size_t posted = context.postCount(target);
        if (words.options.count("count")) {
            // With a count the number of posts must match exactly, so "count 0" expects that none
            // happened. Without one, a single post or more is enough.
            const auto wanted = static_cast<std::size_t>(optionOr(words, "count", 0));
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
    // The message tells a path that leads nowhere ("absent") from one that holds a different
    // value, which is printed as JSON.
    if (!ScriptJson::equals(actual, expected))
        return Status::failure(
            path + " is " + (actual.isUndefined() ? "absent" : ScriptJson::line(actual)) + ", not " + expected);
    return {};
}

// ---- touches

Status checkTap(const ScriptCommand& c)
{
    auto words = splitWords(c, 0, { "taps" });
    if (!words)
        return Status::failure(words.error());
    if (Status s = countCheck(*words, 1, 1); !s)
        return s;
    if (Status s = targetCheck(words->positional[0]); !s)
        return s;
    return numberOption(*words, "taps", 1, 5);
}

Status runTap(ScriptContext& context, const ScriptCommand& c)
{
    auto words = *splitWords(c, 0, { "taps" });
    auto point = touchPoint(context, words.positional[0]);
    if (!point)
        return Status::failure(point.error());
    // touchPoint fails when there is no window, even for a plain point, so windowOf has one to
    // give here.
    SyntheticTouches touches(**windowOf(context));
    touches.tap(*point, static_cast<int>(optionOr(words, "taps", 1)));
    context.pump();
    return {};
}

Status checkDrag(const ScriptCommand& c)
{
    auto words = splitWords(c, 0, { "steps", "seconds" });
    if (!words)
        return Status::failure(words.error());
    if (Status s = countCheck(*words, 2, 2); !s)
        return s;
    // Both ends get the same syntax check; that the start must also take touches can only be found
    // out when the step runs.
    for (const auto& target : words->positional)
        if (Status s = targetCheck(target); !s)
            return s;
    if (Status s = numberOption(*words, "steps", 1, 1000); !s)
        return s;
    return numberOption(*words, "seconds", 0, 600);
}

Status runDrag(ScriptContext& context, const ScriptCommand& c)
{
    auto words = *splitWords(c, 0, { "steps", "seconds" });
    auto from = touchPoint(context, words.positional[0]);
    if (!from)
        return Status::failure(from.error());
    // The end of a drag need not take touches (a drop on the garden); only its place matters.
    Result<Point> to
        = pointIn(words.positional[1]) ? Result<Point>(*pointIn(words.positional[1])) : Result<Point>::failure("");
    // The empty failure above only marks that the second word is not a point. It is replaced here
    // by the centre of the named view or by shownView's own error, so its empty text is not
    // reported.
    if (!to) {
        auto view = shownView(context, words.positional[1]);
        if (!view)
            return Status::failure(view.error());
        to = (*view)->convertPointTo((*view)->bounds().center(), nullptr);
    }
    SyntheticTouches touches(**windowOf(context));
    // Without options the drag takes 6 steps over 0.3 seconds.
    touches.drag(*from, *to, static_cast<int>(optionOr(words, "steps", 6)), optionOr(words, "seconds", 0.3));
    context.pump();
    return {};
}

Status checkPinch(const ScriptCommand& c)
{
    auto words = splitWords(c, 0, { "steps", "seconds" });
    if (!words)
        return Status::failure(words.error());
    if (Status s = countCheck(*words, 3, 3); !s)
        return s;
    if (Status s = targetCheck(words->positional[0]); !s)
        return s;
    // Words 1 and 2 are the start and end spread. Both must be above zero, and runPinch
    // dereferences their parsed values without another test.
    for (std::size_t i = 1; i < 3; ++i)
        if (auto spread = number(words->positional[i]); !spread || *spread <= 0)
            return Status::failure("a spread is a distance in points");
    if (Status s = numberOption(*words, "steps", 1, 1000); !s)
        return s;
    return numberOption(*words, "seconds", 0, 600);
}

Status runPinch(ScriptContext& context, const ScriptCommand& c)
{
    auto words = *splitWords(c, 0, { "steps", "seconds" });
    auto center = touchPoint(context, words.positional[0]);
    if (!center)
        return Status::failure(center.error());
    SyntheticTouches touches(**windowOf(context));
    // The spreads are passed in script order, so "100 200" moves the fingers apart and "200 100"
    // brings them together.
    touches.pinch(*center, *number(words.positional[1]), *number(words.positional[2]),
        static_cast<int>(optionOr(words, "steps", 6)), optionOr(words, "seconds", 0.3));
    context.pump();
    return {};
}

Status checkSelectorOnly(const ScriptCommand& c)
{
    // The words are counted directly, without splitWords, because these steps take no options.
    if (c.args.size() != 1)
        return Status::failure("names one view");
    auto selector = ViewSelector::parse(c.args[0]);
    return selector ? Status() : Status::failure(selector.error());
}

// A button's action without a finger: for controls that a finger cannot reach in a picture-less
// run, and for steps that must not move the clock.
Status runPress(ScriptContext& context, const ScriptCommand& c)
{
    auto view = shownView(context, c.args[0]);
    if (!view)
        return Status::failure(view.error());
    auto* control = dynamic_cast<Control*>(*view);
    if (!control)
        return Status::failure("\"" + c.args[0] + "\" is a " + (*view)->className() + ", not a control");
    // The action is sent straight to the control with no touch delivered, so the enabled state has
    // to be tested here.
    if (!control->isEnabled())
        return Status::failure("\"" + c.args[0] + "\" is disabled");
    control->sendActionsForControlEvents(ControlEventTouchUpInside);
    context.pump();
    return {};
}

// ---- time, notifications, pictures, state

Status checkAdvance(const ScriptCommand& c)
{
    if (c.args.size() != 1)
        return Status::failure("takes a number of seconds");
    auto seconds = number(c.args[0]);
    // The range runs from zero to 365 days, 31,536,000 seconds. Negative values are refused, so a
    // script cannot turn the clock back with this step.
    if (!seconds || *seconds < 0 || *seconds > 86400.0 * 365)
        return Status::failure("\"" + c.args[0] + "\" is not a number of seconds");
    return {};
}

Status runAdvance(ScriptContext& context, const ScriptCommand& c)
{
    context.advance(*number(c.args[0]));
    return {};
}

Status checkOneWord(const ScriptCommand& c)
{
    return c.args.size() == 1 ? Status() : Status::failure("takes one word");
}

Status runPost(ScriptContext& context, const ScriptCommand& c)
{
    // The loop is not pumped here, so work that observers put off waits for a later step that runs
    // the loop.
    NotificationCenter::defaultCenter().post(c.args[0]);
    return {};
}

Status runScreenshot(ScriptContext& context, const ScriptCommand& c)
{
    // Pumping first lets changes from earlier steps reach the views before the picture is written.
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
    // A wrong name fails here instead of printing a line without the state. With no name this test
    // is skipped.
    if (!only.empty() && !context.hasStateProvider(only))
        return Status::failure("no state named \"" + only + "\"");
    // The printed object starts with the script line that asked for it, so output can be matched
    // to its step.
    Value line = Value::dictionary({ { "line", c.line } });
    const Value state = context.state(only);
    for (const auto& [key, value] : state.entries())
        line.set(key, value);
    // std::endl flushes, so a program reading the output gets each line at once.
    context.out() << ScriptJson::line(line) << std::endl;
    return {};
}

// ---- the local server

Status checkServer(const ScriptCommand& c)
{
    if (c.args.empty())
        return Status::failure("needs what to do");
    const std::string& what = c.args[0];
    if (what == "clock") {
        // The size test comes first so that args[1] is read only when it exists; the other
        // branches follow the same order.
        if (c.args.size() != 2 || (c.args[1] != "real" && !wholeNumber(c.args[1])))
            return Status::failure("the clock is whole seconds since 1970 or \"real\"");
        return {};
    }
    if (what == "fault")
        return c.args.size() == 2 && ScriptJson::isJson(c.args[1]) ? Status()
                                                                   : Status::failure("a fault is one JSON rule");
    if (what == "clear-faults")
        return c.args.size() == 1 ? Status() : Status::failure("takes nothing more");
    if (what == "release") {
        // A bare "release" is allowed and means one reply. The value_or(-1) turns an unreadable
        // count into a negative one, so a single comparison refuses both.
        if (c.args.size() == 1
            || (c.args.size() == 2 && (c.args[1] == "all" || wholeNumber(c.args[1]).value_or(-1) >= 0)))
            return {};
        return Status::failure("releases a number of replies or \"all\"");
    }
    if (what == "held") {
        // Either "held N" or "held N within S" passes. Three words, such as "held 2 within", fail
        // because the time is missing.
        if ((c.args.size() == 2 || (c.args.size() == 4 && c.args[2] == "within" && number(c.args[3])))
            && wholeNumber(c.args[1]).value_or(-1) >= 0)
            return {};
        return Status::failure("waits for a number of held replies");
    }
    return Status::failure("the server's clock, fault, clear-faults, release or held");
}

Status runServer(ScriptContext& context, const ScriptCommand& c)
{
    auto server = context.server();
    if (!server)
        return Status::failure(server.error());
    const std::string& what = c.args[0];
    // An empty optional stands for the real clock, a number for a fixed server time in seconds.
    if (what == "clock")
        return server->setServerTime(c.args[1] == "real" ? std::nullopt : wholeNumber(c.args[1]));
    if (what == "fault") {
        auto reply = server->addFault(c.args[1]);
        return reply ? Status() : Status::failure(reply.error());
    }
    if (what == "clear-faults")
        return server->clearFaults();
    if (what == "release") {
        // The count has three cases: no word releases 1, "all" becomes an empty optional, and a
        // number is used as it stands.
        std::optional<long long> count = 1;
        if (c.args.size() == 2)
            count = c.args[1] == "all" ? std::nullopt : wholeNumber(c.args[1]);
        auto released = server->release(count);
        if (!released)
            return Status::failure(released.error());
        context.pump();
        return {};
    }
    // held N: a wait like the others: the client's requests reach the server while the loop pumps,
    // and time moves only while nothing is in flight (the next job may not have started yet).
    const long long wanted = *wholeNumber(c.args[1]);
    const double within = c.args.size() == 4 ? *number(c.args[3]) : context.defaultWaitSeconds;
    Status last;
    Status waited = context.waitUntil(
        [&] {
            auto held = server->heldCount();
            if (!held) {
                // A failed query must end the wait, so it returns true as if the condition were
                // met and keeps the error in last. That error is then reported in place of the
                // wait's own result.
                last = Status::failure(held.error());
                return true;
            }
            // More held replies than asked for also satisfy the wait.
            return *held >= wanted;
        },
        within, std::to_string(wanted) + " held replies");
    if (!last)
        return last;
    return waited;
}

} // namespace

// Each entry holds a usage text, a check and a run function. They belong together: a change to a
// step's words has to be made in all three, since run relies on what check has accepted.
void GenericSteps::registerSteps(ScriptStepRegistry& registry)
{
    registry.add("wait",
        { "wait notification NAME | view SELECTOR | gone SELECTOR | state PATH VALUE [within S]", checkWait, runWait });
    registry.add("expect",
        { "expect view SELECTOR | no-view SELECTOR | notification NAME [count N] | state PATH VALUE", checkExpect,
            runExpect });
    registry.add("tap", { "tap SELECTOR|X,Y [taps N]", checkTap, runTap });
    registry.add("drag", { "drag SELECTOR|X,Y SELECTOR|X,Y [steps N] [seconds S]", checkDrag, runDrag });
    registry.add("pinch", { "pinch SELECTOR|X,Y FROM_SPREAD TO_SPREAD [steps N] [seconds S]", checkPinch, runPinch });
    registry.add("press", { "press SELECTOR", checkSelectorOnly, runPress });
    registry.add("advance", { "advance SECONDS", checkAdvance, runAdvance });
    registry.add("post", { "post NAME", checkOneWord, runPost });
    registry.add("screenshot", { "screenshot FILE", checkOneWord, runScreenshot });
    registry.add("state", { "state [NAME]", checkState, runState });
    registry.add("server",
        { "server clock SECONDS|real | fault JSON | clear-faults | release [N|all] | held N [within S]", checkServer,
            runServer });
}

// The providers capture the context by reference and are stored in it, so they must not be used
// after it is gone.
void GenericSteps::installState(ScriptContext& context)
{
    context.setStateProvider("time", [&context] { return Value(context.loop().now()); });
    // The outermost named views on screen (layouts, identified views): what a reader of the line
    // wants to know is which screens and popups are up, not the whole tree.
    context.setStateProvider("screen", [&context] {
        Value shown = Value::array();
        // The visitor is a std::function so that it can call itself through the captured
        // reference. A hidden view ends its branch, so its children are not looked at.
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
                // Stopping at the first named view keeps the list to the outermost ones: a popup
                // with a layout name gives one entry, and an identified button inside it gives
                // none.
                return;
            }
            for (const auto& sub : view.subviews())
                visit(*sub);
        };
        // The walk starts at the window's children, so the window itself is not listed. Without a
        // window the state is an empty array.
        if (Window* window = context.window())
            for (const auto& sub : window->subviews())
                visit(*sub);
        return shown;
    });
}

} // namespace tessaly
