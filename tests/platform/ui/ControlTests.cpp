/*
 * Drives UI controls inside one window, mostly by synthetic touches, and checks what they report
 * back. Delegates, targets and controllers append a short string to the fixture's log as they are
 * called, and a test then compares the whole log, so a missing, extra or misplaced callback fails
 * it. State is read straight from the control after each step. The steps within a test build on
 * each other: the focus, visibility or log left by one is what the next starts from.
 */
#include "UiFixture.h"

#include "support/LoopbackServer.h"

#include "ui/ActivityIndicatorView.h"
#include "ui/AlertView.h"
#include "ui/Layer.h"
#include "ui/PopoverHost.h"
#include "ui/Switch.h"
#include "ui/SyntheticTouches.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"
#include "ui/WebView.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <numbers>

namespace tessaly {
namespace {

using test::UiFixture;

class ControlTests : public UiFixture {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect { 0, 0, 1024, 768 });
    // Built from *window, so it has to stay declared after it: members are initialised in
    // declaration order.
    SyntheticTouches touch { *window };
    // The helpers in the tests hold a raw pointer to this log, which stays good for the whole test
    // body because the fixture outlives it.
    std::vector<std::string> log;

    void SetUp() override { window->makeKeyAndVisible(); }
};

TEST_F(ControlTests, ATextFieldAsksItsDelegateBeforeEachChange)
{
    // At most five characters (counted as characters, not bytes), and return ends editing.
    struct Limit : TextFieldDelegate {
        // Has no initial value, so it must be set before the first callback can arrive; the other
        // helper structs in these tests follow the same rule.
        std::vector<std::string>* log;
        bool shouldChangeCharactersInRange(TextField& f, TextRange range, const std::string& s) override
        {
            // Logged before the answer is worked out, so a refused change leaves an entry too.
            log->push_back(std::to_string(range.location) + "+" + std::to_string(range.length) + ":" + s);
            // The length the text would have after the change: what is there, less what is
            // replaced, plus what comes in. With "花园" in place, "abc" gives 2 - 0 + 3 = 5 and
            // passes; a further "d" gives 5 - 0 + 1 = 6 and is refused. In bytes, "花园" alone would
            // already count 6 in UTF-8.
            return TextField::characterCount(f.text()) - range.length + TextField::characterCount(s) <= 5;
        }
        void textFieldDidBeginEditing(TextField&) override { log->push_back("begin"); }
        void textFieldDidEndEditing(TextField&) override { log->push_back("end"); }
        bool textFieldShouldReturn(TextField& f) override
        {
            // Giving up first responder here is what produces the "end" entry, from inside the
            // return key's own callback.
            f.resignFirstResponder();
            return false;
        }
    };
    auto limit = std::make_shared<Limit>();
    limit->log = &log;
    auto field = std::make_shared<TextField>(Rect { 100, 100, 300, 31 });
    field->setDelegate(limit);
    window->addSubview(field);

    field->insertText("x");
    EXPECT_TRUE(log.empty()) << "no typing before editing starts";
    touch.tapView(*field);
    EXPECT_TRUE(field->isEditing());
    field->insertText("花园");
    field->insertText("abc");
    field->insertText("d");
    EXPECT_EQ(field->text(), "花园abc");
    // Deleting is put to the delegate as well, as the last character's range with an empty
    // replacement: "4+1:" in the log, and 5 - 1 + 0 = 4 passes.
    field->deleteBackward();
    EXPECT_EQ(field->text(), "花园ab");
    field->returnKey();
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(log, (std::vector<std::string> { "begin", "0+0:花园", "2+0:abc", "5+0:d", "4+1:", "end" }));

    // Another field taking the keyboard ends this one's editing; a parent can end it too.
    auto other = std::make_shared<TextField>(Rect { 100, 200, 300, 31 });
    window->addSubview(other);
    field->becomeFirstResponder();
    other->becomeFirstResponder();
    EXPECT_FALSE(field->isEditing());
    // By now the second field holds the keyboard, so it is that one the window makes let go,
    // leaving no current editor.
    EXPECT_TRUE(window->endEditing(false));
    EXPECT_EQ(TextField::currentEditor(), nullptr);
}

TEST_F(ControlTests, ASwitchFlipsOnATap)
{
    // The zero size is not kept: the switch takes its default size, which also gives the taps
    // below an area to land on.
    auto sw = std::make_shared<Switch>(Rect { 10, 10, 0, 0 });
    EXPECT_EQ(sw->frame().size, Switch::defaultSize);
    window->addSubview(sw);
    // The cast holds because this handler is added to a Switch and nothing else. The state read
    // here is already the flipped one, hence "on" after the first tap.
    sw->addTarget(
        [&](Control& c) { log.push_back(static_cast<Switch&>(c).isOn() ? "on" : "off"); }, ControlEventValueChanged);
    touch.tapView(*sw);
    touch.tapView(*sw);
    // Two taps have left the switch off, so this is a real change of state and the silence means
    // something.
    sw->setOn(true);
    EXPECT_EQ(log, (std::vector<std::string> { "on", "off" })) << "setting in code sends nothing";
}

TEST_F(ControlTests, AnAlertTellsItsDelegateWhichButtonWasPressed)
{
    struct Answer : AlertViewDelegate {
        std::vector<std::string>* log;
        void alertViewClickedButtonAtIndex(AlertView& a, int index) override
        {
            log->push_back("clicked " + a.buttonTitleAtIndex(index));
        }
        void alertViewDidDismissWithButtonIndex(AlertView&, int index) override
        {
            log->push_back("dismissed " + std::to_string(index));
        }
    };
    auto answer = std::make_shared<Answer>();
    answer->log = &log;
    std::weak_ptr<AlertView> weak;
    {
        // The inner scope drops the test's own strong reference; what keeps the alert alive after
        // it must come from showing it.
        auto alert = AlertView::create("Base URL", "Please configure it.", answer, "OK", { "Later" });
        EXPECT_EQ(alert->cancelButtonIndex(), 0);
        EXPECT_EQ(alert->numberOfButtons(), 2);
        alert->show();
        weak = alert;
    }
    ASSERT_FALSE(weak.expired()) << "a shown alert keeps itself";
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1u);
    // The number in the identifier is the button's index: "OK", the cancel button, is 0 and
    // "Later" is 1. The raw pointer is not used after the tap, which takes the alert away.
    View* later = window->viewWithAccessibilityIdentifier("alert-button-1");
    ASSERT_NE(later, nullptr);
    touch.tapView(*later);
    EXPECT_EQ(log, (std::vector<std::string> { "clicked Later", "dismissed 1" }));
    EXPECT_TRUE(AlertView::visibleAlerts().empty());
    EXPECT_EQ(window->viewWithAccessibilityIdentifier("alert"), nullptr);
    EXPECT_TRUE(weak.expired());
}

TEST_F(ControlTests, AWebViewRecordsWhatItLoads)
{
    struct Loads : WebViewDelegate {
        std::vector<std::string>* log;
        bool webViewShouldStartLoad(WebView&, const std::string& url) override
        {
            return url.find("blocked") == std::string::npos;
        }
        void webViewDidStartLoad(WebView& w) override { log->push_back("start " + w.currentURL()); }
        void webViewDidFinishLoad(WebView& w) override { log->push_back("finish " + w.currentURL()); }
        void webViewDidFailLoad(WebView& w, const std::string& error) override
        {
            log->push_back("fail " + w.currentURL() + ": " + error);
        }
    };
    test::LoopbackServer server;
    server.setReply("/help.html", test::LoopbackServer::Reply::text("<p>帮助</p>"));
    auto loads = std::make_shared<Loads>();
    loads->log = &log;
    auto web = std::make_shared<WebView>(Rect { 0, 0, 300, 300 });
    web->setDelegate(loads);
    web->loadRequest(server.url("/help.html"));
    EXPECT_TRUE(web->isLoading());
    // Asked for while the first page is still loading. The refusal leaves no trace in the log or
    // the list of URLs, and the first load still finishes.
    web->loadRequest("http://blocked.example/");
    ASSERT_TRUE(tickUntil([&] { return !web->isLoading(); }, 20));
    // No reply was set for this path, so the load fails with a 404. It is listed in loadedURLs()
    // all the same: a load counts once started, whether or not it succeeds.
    web->loadRequest(server.url("/none.html"));
    ASSERT_TRUE(tickUntil([&] { return !web->isLoading(); }, 20));
    EXPECT_EQ(web->loadedURLs(), (std::vector<std::string> { server.url("/help.html"), server.url("/none.html") }));
    EXPECT_EQ(log,
        (std::vector<std::string> { "start " + server.url("/help.html"), "finish " + server.url("/help.html"),
            "start " + server.url("/none.html"),
            "fail " + server.url("/none.html") + ": the server answered HTTP 404" }));
}

TEST_F(ControlTests, APopoverSitsBesideItsAnchorAndGoesOnAnOutsideTouch)
{
    struct Content : ViewController {
        std::vector<std::string>* log;
        void loadView() override { setView(std::make_shared<View>(Rect { 0, 0, 200, 100 })); }
        void viewWillAppear(bool) override { log->push_back("appear"); }
        void viewDidDisappear(bool) override { log->push_back("gone"); }
    };
    struct Dismissal : PopoverHostDelegate {
        std::vector<std::string>* log;
        void popoverDidDismiss(PopoverHost&) override { log->push_back("dismissed"); }
    };
    auto content = std::make_shared<Content>();
    content->log = &log;
    auto dismissal = std::make_shared<Dismissal>();
    dismissal->log = &log;
    auto popover = std::make_shared<PopoverHost>(content);
    popover->setDelegate(dismissal);

    // Room above the anchor: the box goes above with its arrow pointing down.
    popover->presentFromRect({ 500, 400, 40, 40 }, *window, PopoverArrowDirectionAny, false);
    EXPECT_EQ(popover->arrowDirection(), PopoverArrowDirectionDown);
    Rect box = popover->containerView()->frame();
    // The box's bottom edge meets the anchor's top at 400, and its centre is the anchor's: 500 +
    // 40 / 2 = 520.
    EXPECT_EQ(box.maxY(), 400);
    EXPECT_EQ(box.midX(), 520);
    // Near the top edge it goes below; near the right edge it is pushed inside.
    popover->presentFromRect({ 1000, 10, 20, 20 }, *window, PopoverArrowDirectionAny, false);
    // Above this anchor there are 10 points, too few for content 100 high. Centred on x = 1010,
    // content 200 wide would reach 1110, past the window's 1024.
    EXPECT_EQ(popover->arrowDirection(), PopoverArrowDirectionUp);
    EXPECT_LE(popover->containerView()->frame().maxX(), 1024 - PopoverHost::margin);
    EXPECT_TRUE(popover->isPopoverVisible());
    touch.tapView(*content->view());
    EXPECT_TRUE(popover->isPopoverVisible()) << "touches inside the box stay there";
    touch.tap({ 100, 700 });
    EXPECT_FALSE(popover->isPopoverVisible());
    // Presenting again while shown gives the content a "gone" and a fresh "appear" but no
    // "dismissed"; that comes from the outside touch, after the content has gone.
    EXPECT_EQ(log, (std::vector<std::string> { "appear", "gone", "appear", "gone", "dismissed" }));
}

TEST_F(ControlTests, AnActivityIndicatorSpinsWhileAnimatingAndHidesWhenStopped)
{
    ActivityIndicatorView spinner(ActivityIndicatorStyle::WhiteLarge);
    EXPECT_EQ(spinner.bounds().size, (Size { 37, 37 }));
    EXPECT_TRUE(spinner.isHidden());
    auto shared = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    shared->startAnimating();
    EXPECT_FALSE(shared->isHidden());
    advance(0.25);
    // A quarter turn after 0.25 matches one full turn per second at an even pace. The angle is
    // read from the presentation state, where a running animation shows.
    EXPECT_NEAR(shared->layer().presentationState().transform.rotationAngle(), std::numbers::pi / 2, 1e-9);
    shared->stopAnimating();
    EXPECT_TRUE(shared->isHidden());
    EXPECT_FALSE(shared->layer().hasAnimations());
}

TEST_F(ControlTests, AControllersViewIsLoadedOnceAndForwardsUnhandledTouches)
{
    struct Home : ViewController {
        std::vector<std::string>* log;
        void viewDidLoad() override { log->push_back("loaded"); }
        void touchesBegan(const TouchList&) override { log->push_back("touched"); }
    };
    auto screen = std::make_shared<Home>();
    screen->log = &log;
    EXPECT_FALSE(screen->isViewLoaded());
    window->setRootViewController(screen);
    EXPECT_EQ(screen->view()->frame(), window->bounds());
    // The controller's plain view does not take the touch itself, so it passes on to the
    // controller.
    touch.tap({ 10, 10 });
    EXPECT_EQ(log, (std::vector<std::string> { "loaded", "touched" }));

    // The same warning is sent twice with this flag set, and the view's place on screen is what
    // differs: kept while in the window, unloaded once removed from it.
    screen->unloadViewOnMemoryWarning = true;
    ViewController::broadcastMemoryWarning();
    EXPECT_TRUE(screen->isViewLoaded()) << "a view on screen is kept";
    screen->removeViewFromSuperview(false);
    ViewController::broadcastMemoryWarning();
    EXPECT_FALSE(screen->isViewLoaded());
}

} // namespace
} // namespace tessaly
