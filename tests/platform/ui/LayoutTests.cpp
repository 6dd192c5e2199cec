/*
 * Loads layouts from files and from XML strings and checks the views they build, the outlets and
 * actions they connect on their owner, and the errors they give. Panel is the usual owner: it
 * offers outlets and actions by name, and the loader fills or calls them when a layout uses those
 * names. The fixture registers the CaptionRow class and writes the icon image before each test,
 * since a layout can only use what exists when it is loaded. The text filter and the device
 * variant belong to the loader and not to a test, so a test that sets one puts the previous one
 * back, ahead of any assertion that could leave the test early.
 */
#include "UiFixture.h"

#include "support/ConsoleCapture.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"
#include "ui/Switch.h"
#include "ui/SyntheticTouches.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tessaly {
namespace {

using test::UiFixture;

// A view of the layout that owns outlets of its own.
struct CaptionRow : View, LayoutOwner {
    std::shared_ptr<Label> caption;
    // Holds the value of the layout attribute "caption", which shares its name with the outlet but
    // is stored apart from it.
    std::string note;
    // Binds the name to the member. A layout reaches an outlet like this through the id of the
    // view that owns it, as in "someId.caption".
    CaptionRow() { outlet("caption", caption); }
};

struct Panel : ViewController {
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<Button> okButton;
    std::shared_ptr<Switch> soundSwitch;
    std::shared_ptr<TextField> nameField;
    std::vector<std::string> calls;
    int loads = 0;

    // Tests that call the loader themselves pass an empty name and use the panel only as the owner
    // to connect to.
    explicit Panel(std::string layout = "TestPanel")
        : ViewController(std::move(layout))
    {
        // The member's type counts as well as the name: a Label offered to "okButton" is refused,
        // because that member holds a Button.
        outlet("titleLabel", titleLabel);
        outlet("okButton", okButton);
        outlet("soundSwitch", soundSwitch);
        outlet("nameField", nameField);
        // The handlers capture this panel, so a control must not fire them after the panel is
        // gone.
        action(
            "okPressed:", [this](Control& sender) { calls.push_back("ok from " + sender.accessibilityIdentifier()); });
        // The unchecked cast relies on layouts connecting this action to a Switch and to no other
        // kind of control.
        action("soundChanged:", [this](Control& sender) {
            calls.push_back(std::string("sound ") + (static_cast<Switch&>(sender).isOn() ? "on" : "off"));
        });
    }
    void viewDidLoad() override { ++loads; }
};

class LayoutTests : public UiFixture {
protected:
    void SetUp() override
    {
        writeImage("icon.png", { 32, 32 }, Color::rgba(0, 1, 0));
        // The first function makes the view, the second is offered its attributes. Its answer has
        // two levels: nullopt means the attribute is not one of this class's own, while a Status
        // means it was dealt with, and how that went.
        LayoutLoader::registerClass(
            "CaptionRow", [] { return std::make_shared<CaptionRow>(); },
            [](View& v, std::string_view name, std::string_view value) -> std::optional<Status> {
                if (name != "caption")
                    return std::nullopt;
                // The cast holds because this setter is registered together with the factory
                // above, which makes nothing but CaptionRow views.
                static_cast<CaptionRow&>(v).note = std::string(value);
                return Status {};
            });
    }
};

TEST_F(LayoutTests, ALayoutBuildsItsViewsAndWiresOutletsAndActions)
{
    auto panel = std::make_shared<Panel>();
    // Asking for the view is what loads the layout, so the load status and the outlets are looked
    // at only after this.
    auto view = panel->view();
    ASSERT_TRUE(panel->loadStatus().ok()) << panel->loadStatus().error();
    EXPECT_EQ(panel->loads, 1);
    EXPECT_EQ(view->accessibilityIdentifier(), "panel");
    EXPECT_EQ(view->frame(), (Rect { 0, 0, 600, 400 }));
    ASSERT_NE(panel->titleLabel, nullptr);
    EXPECT_EQ(panel->titleLabel->text(), "欢迎来到花园");
    EXPECT_EQ(panel->titleLabel->font(), Font("ClarendonTextTF", 24));
    EXPECT_EQ(panel->titleLabel->textAlignment(), TextAlignment::Center);
    EXPECT_EQ(panel->titleLabel->tag(), 10);
    EXPECT_EQ(panel->okButton->titleForState(ControlStateHighlighted), "Pressed");
    EXPECT_TRUE(panel->soundSwitch->isOn());
    EXPECT_EQ(panel->nameField->placeholder(), "名字");
    // The cast gives null both when no view has the tag and when the view is of another class; the
    // assertion below stops the test before either is used.
    auto* icon = dynamic_cast<ImageView*>(view->viewWithTag(11));
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(icon->image(), nullptr);
    EXPECT_EQ(icon->image()->name(), "icon.png");
    auto* row = dynamic_cast<CaptionRow*>(view->viewWithTag(12));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->caption, nullptr);
    EXPECT_EQ(row->caption->text(), "inside");
    // The attribute went to the registered setter and the label's text to the outlet, so "row" and
    // "inside" did not get mixed up.
    EXPECT_EQ(row->note, "row");

    auto window = std::make_shared<Window>();
    // Taps arrive through a window, so the loaded view has to be in one before its controls can be
    // touched.
    window->addSubview(view);
    SyntheticTouches touch(*window);
    touch.tapView(*panel->okButton);
    touch.tapView(*panel->soundSwitch);
    // The switch was loaded on, so one tap reports "off". The second "ok" in the first entry is
    // the button's accessibility identifier.
    EXPECT_EQ(panel->calls, (std::vector<std::string> { "ok from ok", "sound off" }));
    EXPECT_EQ(panel->view(), view) << "the view loads once";
}

TEST_F(LayoutTests, AllTopLevelViewsComeBackInOrder)
{
    Panel owner;
    auto views = LayoutLoader::load("TestPanel", owner);
    ASSERT_TRUE(views.ok()) << views.error();
    ASSERT_EQ(views.value().size(), 2u);
    EXPECT_EQ(views.value()[1]->tag(), 99);
    // Loading straight through the loader has already given the owner its view, so this returns
    // the first top-level view and does not build another.
    EXPECT_EQ(owner.view(), views.value()[0]);
}

TEST_F(LayoutTests, TheThreeErrorsACallerMustSee)
{
    struct Case {
        const char* layout;
        const char* message;
    };
    const Case cases[] = {
        { "NoSuchLayout", "layout \"NoSuchLayout\" not found" },
        { "MissingOutlet", "outlet \"subtitleLabel\" not found on the owner" },
        { "MissingAction", "action \"cancelPressed:\" not found on the owner" },
    };
    for (const auto& c : cases) {
        Panel owner(c.layout);
        auto result = LayoutLoader::load(c.layout, owner);
        ASSERT_FALSE(result.ok()) << c.layout;
        EXPECT_NE(result.error().find(c.message), std::string::npos) << result.error();
        // Nothing is half connected.
        EXPECT_EQ(owner.titleLabel, nullptr) << c.layout;
        // Has to be checked before the call to view() below, which gives the controller a view
        // whatever happens.
        EXPECT_FALSE(owner.isViewLoaded()) << c.layout;

        // Set up before view(), because the error is logged while that call tries to load the
        // layout.
        test::ConsoleCapture console;
        auto view = owner.view();
        EXPECT_NE(view, nullptr) << "a controller still has a view to show";
        EXPECT_FALSE(owner.loadStatus().ok());
        EXPECT_NE(owner.loadStatus().error().find(c.message), std::string::npos);
        EXPECT_TRUE(console.contains(LogLevel::Error, c.message)) << "and it is reported";
    }
}

TEST_F(LayoutTests, BadLayoutsAreErrorsWithTheirLine)
{
    struct Case {
        const char* xml;
        const char* message;
    };
    const Case cases[] = {
        { "<layout><View frame=\"0,0,10\"/></layout>", "bad value \"0,0,10\" for attribute \"frame\"" },
        { "<layout>\n<Gadget/></layout>", "line 2: unknown class \"Gadget\"" },
        { "<layout><Label colour=\"red\"/></layout>", "unknown attribute \"colour\" on Label" },
        { "<layout><Label action=\"go:\"/></layout>", "not a control" },
        { "<layout><View id=\"a\"/><View id=\"a\"/></layout>", "duplicate id \"a\"" },
        { "<layout><Label outlet=\"nobody.caption\"/></layout>", "no layout owner with id \"nobody\"" },
        { "<views/>", "the root element must be <layout>" },
        { "", "is not well-formed" },
    };
    for (const auto& c : cases) {
        Panel owner("");
        // The name given here stands in for a file name, as a string has none of its own.
        auto result = LayoutLoader::loadFromString(c.xml, owner, "Inline");
        ASSERT_FALSE(result.ok()) << c.xml;
        EXPECT_NE(result.error().find(c.message), std::string::npos) << result.error();
    }
    Panel owner("Broken");
    auto broken = LayoutLoader::load("Broken", owner);
    ASSERT_FALSE(broken.ok());
    // For a layout read from a file the message names the layout and the line as well as the
    // problem.
    EXPECT_NE(broken.error().find("layout \"Broken\" line"), std::string::npos) << broken.error();
    EXPECT_NE(broken.error().find("not well-formed"), std::string::npos) << broken.error();
    // Names that would leave the layouts folder find nothing.
    EXPECT_FALSE(LayoutLoader::load("../layouts/TestPanel", owner).ok());
}

TEST_F(LayoutTests, ALayoutCannotPullInOutsideFiles)
{
    auto secret = tempFolder() / "secret.txt";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // layout is read.
    std::ofstream(secret) << "TOP-SECRET";
    // Declares an entity whose content is the file just written, then uses it both in an attribute
    // and as element text, so both ways into a label are tried.
    std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE layout [<!ENTITY s SYSTEM \"file://" + secret.string()
        + "\">]>\n<layout><Label text=\"&s;\"/><Label>&s;</Label></layout>";
    Panel owner("");
    auto result = LayoutLoader::loadFromString(xml, owner, "Entity");
    // Two outcomes are accepted: the layout is refused, or it loads and no top-level label
    // contains the file's text.
    if (result.ok()) {
        for (const auto& v : result.value()) {
            if (auto* label = dynamic_cast<Label*>(v.get())) {
                EXPECT_EQ(label->text().find("TOP-SECRET"), std::string::npos);
            }
        }
    }
}

TEST_F(LayoutTests, AnOutletOfTheWrongClassIsAnError)
{
    Panel owner("");
    auto result = LayoutLoader::loadFromString("<layout><Label outlet=\"okButton\"/></layout>", owner, "Wrong");
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().find("outlet \"okButton\" cannot hold a Label"), std::string::npos) << result.error();
}

// The text filter sees the texts shown to the player (a label's text, a button's titles), never
// other attributes, and keeps a literal it has nothing for; taking it away restores the literals.
TEST_F(LayoutTests, TheTextFilterReplacesShownTextsOnly)
{
    std::vector<std::string> asked;
    // The filter holds a reference to the list above, so it must be taken away before that list
    // goes out of scope.
    auto previous = LayoutLoader::setTextFilter([&asked](std::string_view literal) -> std::optional<std::string> {
        asked.emplace_back(literal);
        if (literal == "设置")
            return std::string("設定");
        if (literal == "静音")
            return std::string("靜音");
        // Returning nothing keeps the literal, which is how "other" stays as the highlighted
        // title.
        return std::nullopt;
    });
    const char* xml = R"(<layout>
      <View accessibilityIdentifier="设置">
        <Label tag="1" text="设置"/>
        <Button tag="2" title="设置" title.selected="静音" title.highlighted="other"/>
        <Label tag="3" text=""/>
      </View>
    </layout>)";
    Panel owner;
    auto views = LayoutLoader::loadFromString(xml, owner, "Filtered");
    // Restored before the first assertion: a failed one returns at once and would leave the loader
    // with a filter that refers to a dead list.
    LayoutLoader::setTextFilter(std::move(previous));
    ASSERT_TRUE(views.ok()) << views.error();
    const auto& root = views.value().front();
    EXPECT_EQ(root->accessibilityIdentifier(), "设置");
    EXPECT_EQ(dynamic_cast<Label*>(root->viewWithTag(1))->text(), "設定");
    auto* button = dynamic_cast<Button*>(root->viewWithTag(2));
    EXPECT_EQ(button->titleForState(ControlStateNormal), "設定");
    EXPECT_EQ(button->titleForState(ControlStateSelected), "靜音");
    EXPECT_EQ(button->titleForState(ControlStateHighlighted), "other");
    // Four questions in document order: the label, then the button's normal, selected and
    // highlighted titles. The accessibility identifier and the empty text are never asked about,
    // and a literal that appears twice is asked about twice.
    EXPECT_EQ(asked, (std::vector<std::string> { "设置", "设置", "静音", "other" }));

    auto plain = LayoutLoader::loadFromString(xml, owner, "Plain");
    ASSERT_TRUE(plain.ok()) << plain.error();
    EXPECT_EQ(dynamic_cast<Label*>(plain.value().front()->viewWithTag(1))->text(), "设置");
}

// A device variant loads "NAME~VARIANT.xml" where one exists beside "NAME.xml", and the plain
// file otherwise; without a variant the plain file is loaded even where a variant exists.
TEST_F(LayoutTests, ADeviceLoadsItsOwnVariantWhereThereIsOne)
{
    std::filesystem::create_directories(tempFolder() / "layouts");
    std::ofstream(tempFolder() / "layouts/TestPanel~iphone.xml")
        << R"(<layout><View frame="0,0,480,320" outlet="view" accessibilityIdentifier="phonePanel"/></layout>)";
    std::ofstream(tempFolder() / "layouts/Plain.xml")
        << R"(<layout><View frame="0,0,200,100" outlet="view" accessibilityIdentifier="plain"/></layout>)";
    // Each file has its own identifier and width, so the root view shows which one was loaded.
    // "iphone" finds a variant of TestPanel (480 wide) but none of Plain (200), and "tv" finds
    // none at all and gets the plain TestPanel (600).
    const struct {
        const char* variant;
        const char* layout;
        const char* root;
        double width;
    } cases[] = {
        { "", "TestPanel", "panel", 600 },
        { "iphone", "TestPanel", "phonePanel", 480 },
        { "iphone", "Plain", "plain", 200 },
        { "tv", "TestPanel", "panel", 600 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variant) + " " + c.layout);
        const std::string previous = LayoutLoader::setDeviceVariant(c.variant);
        Panel owner("");
        auto views = LayoutLoader::load(c.layout, owner);
        // Put back before the assertion, which would otherwise leave the variant set for later
        // tests when it fails.
        LayoutLoader::setDeviceVariant(previous);
        ASSERT_TRUE(views.ok()) << views.error();
        EXPECT_EQ(views.value().front()->accessibilityIdentifier(), c.root);
        EXPECT_EQ(views.value().front()->frame().size.width, c.width);
    }
    // A variant never lets a name leave the layouts folder.
    const std::string previous = LayoutLoader::setDeviceVariant("iphone");
    Panel owner("");
    // With this variant the path would lead to the TestPanel~iphone.xml written above, so the
    // refusal cannot come from a file that isn't there.
    EXPECT_FALSE(LayoutLoader::load("../layouts/TestPanel", owner).ok());
    LayoutLoader::setDeviceVariant(previous);
}

} // namespace
} // namespace tessaly
