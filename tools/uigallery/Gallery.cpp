/*
 * Builds one screen that shows the UI controls side by side in several states. The Gallery
 * constructor does the work in one pass on a fixed 1024 by 768 canvas: small helpers draw the
 * artwork in code, section() makes a titled panel for each group, and the controls are placed in
 * that panel's own coordinates. Rows feeds both tables and PopoverContent supplies the popover's
 * view. The rows, the popover and the alert are also stored in members, and the destructor uses
 * the stored alert to take it down.
 */
#include "Gallery.h"

#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/vo/BaseUserVO.h"
#include "server/vo/GameRulesVO.h"
#include "social/SocialUser.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/GraphicsContext.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/PopoverHost.h"
#include "ui/ScrollView.h"
#include "ui/Switch.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"
#include "ui/WebView.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace tessaly {

namespace {

constexpr double pi = std::numbers::pi;

// The web view's page comes from the gallery itself: there is no server behind a headless run.
constexpr const char* kWebPage = "<html><head><title>Help</title></head>"
                                 "<body><h1>Help</h1><p>Tap a building to see what it needs.</p></body></html>";
constexpr const char* kWebPageAddress = "about:gallery-help";

// Draws a 40 by 40 button face in two colours. The corner ends 1 + 10 = 11 points from the edge,
// so the caps of 12 that callers give to stretchable() just cover it; a larger radius here needs
// larger caps there.
std::shared_ptr<Image> buttonArt(Color top, Color bottom)
{
    return Image::draw({ 40, 40 }, 2, [&](GraphicsContext& ctx) {
        Path shape;
        shape.addRoundedRect({ 1, 1, 38, 38 }, 10);
        ctx.setFillColor(bottom);
        ctx.fillPath(shape);
        Path gloss;
        gloss.addRoundedRect({ 3, 3, 34, 17 }, 8);
        ctx.setFillColor(top);
        ctx.fillPath(gloss);
        // The outline comes last so that the gloss cannot cover it. Its 2-point line is centred on
        // a path 1 point inside the image, so it fills the outermost 2 points and nothing is cut
        // off.
        ctx.setStrokeColor(Color::rgba(1, 1, 1, 0.8));
        ctx.setLineWidth(2);
        ctx.strokePath(shape);
    });
}

std::shared_ptr<Image> coinArt()
{
    return Image::draw({ 32, 32 }, 2, [](GraphicsContext& ctx) {
        ctx.setFillColor(Color::rgba(0.85, 0.6, 0.1));
        ctx.fillEllipse({ 1, 1, 30, 30 });
        ctx.setFillColor(Color::rgba(1, 0.85, 0.3));
        ctx.fillEllipse({ 5, 5, 22, 22 });
        TextStyle s;
        s.font = Font::boldSystem(14);
        s.alignment = TextAlignment::Center;
        s.color = Color::rgba(0.6, 0.4, 0.05);
        ctx.drawText("$", { 0, 0, 32, 32 }, s);
    });
}

// The default colour is white because the labels sit on dark panels.
std::shared_ptr<Label> label(Rect frame, std::string text, Font font, Color color = Color::whiteColor())
{
    auto l = std::make_shared<Label>(frame);
    l->setText(std::move(text));
    l->setFont(std::move(font));
    l->setTextColor(color);
    return l;
}

// A titled panel that holds one group of controls.
std::shared_ptr<View> section(View& parent, Rect frame, const std::string& title)
{
    auto panel = std::make_shared<View>(frame);
    panel->setBackgroundColor(Color::rgba(0.05, 0.08, 0.15, 0.78));
    panel->setCornerRadius(10);
    panel->setBorderWidth(1);
    panel->setBorderColor(Color::rgba(1, 1, 1, 0.35));
    // The title doubles as the accessibility identifier, so rewording a heading also changes the
    // name by which the panel is found.
    panel->setAccessibilityIdentifier(title);
    // The heading takes the panel's y from 4 to 26, and the controls of each section start at 26
    // or lower.
    auto heading = label({ 10, 4, frame.width() - 20, 22 }, title, Font::boldSystem(14), Color::rgba(0.7, 0.85, 1));
    panel->addSubview(heading);
    parent.addSubview(panel);
    return panel;
}

// Data source and delegate in one, for both tables. The strip flag switches the cell identifier,
// the cell content and the row height together, so it must be set before the table loads its rows.
// The section number is ignored, and each section would report the same names.
struct Rows final : TableViewDataSource, TableViewDelegate {
    std::vector<std::string> names;
    bool strip = false;
    int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(names.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        // List and strip cells are built differently, so they have separate identifiers. A new
        // cell is created under the same identifier that was asked for, which lets it be found for
        // reuse later.
        auto cell = table.dequeueReusableCellWithIdentifier(strip ? "tile" : "row");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, strip ? "tile" : "row");
            cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
        }
        // The index is not checked: it relies on the table asking for no more rows than
        // numberOfRowsInSection() reported, so a change to names calls for a reload.
        const std::string& name = names[static_cast<std::size_t>(path.row)];
        // A reused list cell only needs its text replaced, but a reused strip cell still holds its
        // old tile, so that is removed before a new one is added. The loop walks a copy of the
        // subviews because removing one alters the cell's own list.
        if (strip) {
            // The strip's tiles are turned back upright inside the turned table.
            for (auto& sub : std::vector(cell->contentView().subviews()))
                sub->removeFromSuperview();
            auto tile = std::make_shared<View>(Rect { 0, 0, 70, 90 });
            // Red steps through 0.2, 0.3, 0.4 and 0.5 and then repeats, so row 4 has the colour of
            // row 0.
            tile->setBackgroundColor(Color::rgba(0.2 + 0.1 * (path.row % 4), 0.45, 0.3, 1));
            tile->setCornerRadius(8);
            auto text = label({ 0, 60, 70, 24 }, name, Font::system(13));
            text->setTextAlignment(TextAlignment::Center);
            tile->addSubview(text);
            auto icon = std::make_shared<ImageView>(coinArt());
            icon->setCenter({ 35, 32 });
            tile->addSubview(icon);
            // This quarter turn cancels the table's turn of -pi / 2. Inside the table the 70 by 90
            // tile then lies 90 wide and 70 high, so centring it at 40 in a row of 80 leaves 5
            // points on either side.
            tile->setTransform(AffineTransform::rotation(pi / 2));
            tile->setCenter({ table.bounds().width() / 2, 40 });
            cell->contentView().addSubview(tile);
        } else {
            cell->textLabel().setText(name);
            cell->textLabel().setFont(Font::system(15));
            cell->textLabel().setTextColor(Color::whiteColor());
        }
        return cell;
    }
    // Five list rows of 30 exactly fill the list's height of 150. Six strip rows of 80 need 480
    // points where 170 are visible, so the strip has something to scroll.
    double heightForRowAtIndexPath(TableView&, const IndexPath&) override { return strip ? 80 : 30; }
};

// Three people as every list shows them: one with no picture of their own, one with built-in
// avatar 3, and one on Facebook and Game Center with both badges allowed.
void addAvatarRow(View& section, double y, bool pad)
{
    // This replaces the rules of the shared game model, not a copy, so the change reaches beyond
    // the gallery. It is done before the pictures are requested below. Without a game model the
    // rules are left alone and the row is still built.
    if (auto game = ModelManager::getModelManagerInstance()->getModelAs<GameModel>(GameModel::kClassName)) {
        auto rules = std::make_shared<GameRulesVO>();
        rules->isFacebookIconAllowed = rules->isGameCenterIconAllowed = true;
        game->setTheGameRules(rules);
    }
    // Three square boxes start at x = 10. With a step of 74 they end at 232, just left of the size
    // caption at 236; with 98 they end at 304, inside the 320-point panel.
    const double step = pad ? 74 : 98;
    struct Person {
        const char* uid;
        const char* type;
        std::int32_t avatar;
        bool gameCenter;
    } people[] = { { "1", "iphone", 0, false }, { "2", "iphone", 3, false }, { "3", "fbm", 0, true } };
    for (int i = 0; i < 3; ++i) {
        auto user = std::make_shared<BaseUserVO>();
        user->userId = people[i].uid;
        user->sn_type = people[i].type;
        user->sn_id = std::string("9") + people[i].uid;
        user->profile_pic_id = people[i].avatar;
        // Only the third person gets a second network, which adds a Game Center identity to the
        // Facebook one.
        if (people[i].gameCenter)
            user->secondary_networks
                = Value::array({ Value::dictionary({ { "sn_type", "gamecenter" }, { "sn_id", "G:3" } }) });
        auto container = std::make_shared<View>(Rect { 10 + i * step, y, step, step });
        section.addSubview(container);
        SocialUser::initWithBaseUser(user)->getProfilePicture(container, pad);
    }
}

// Builds its view in loadView() rather than in a constructor, so the popover host can be given the
// controller before any view exists. The label is inset by 8 and 6 points, hence 164 by 48 inside
// 180 by 60.
class PopoverContent final : public ViewController {
public:
    void loadView() override
    {
        auto v = std::make_shared<View>(Rect { 0, 0, 180, 60 });
        auto text = label({ 8, 6, 164, 48 }, "移动 · 出售 · 存放", Font::system(15));
        text->setNumberOfLines(2);
        text->setTextAlignment(TextAlignment::Center);
        v->addSubview(text);
        setView(v);
    }
};

} // namespace

Gallery::Gallery(View& root)
{
    // The alias has to exist before the first Font made with this name, which is the title's a few
    // lines down.
    Font::registerAlias("ClarendonTextTF", "DejaVu Serif", true);
    auto screen = std::make_shared<View>(Rect { 0, 0, 1024, 768 });
    screen->setAccessibilityIdentifier("gallery");
    root.addSubview(screen);
    // A smaller root gets the whole canvas shrunk by one factor, so proportions hold. For 480 by
    // 320 the factors are 0.469 and 0.417; the smaller wins, giving about 427 by 320, centred. A
    // larger root leaves the canvas at full size in its top left corner.
    if (root.bounds().width() < 1024 || root.bounds().height() < 768) {
        double s = std::min(root.bounds().width() / 1024, root.bounds().height() / 768);
        screen->setTransform(AffineTransform::scale(s, s));
        screen->setCenter(root.bounds().center());
    }
    // The panels form a grid of three columns at x = 20, 352 and 684, each 320 wide with gaps of
    // 12, and three rows at y = 56, 318 and 520. The last column ends at 1004 and the last row at
    // 756, so a panel that grows runs into its neighbour or the edge.
    View& v = *screen;

    auto title = label({ 20, 8, 984, 40 }, "Tessaly 控件 · 控件一覽", Font("ClarendonTextTF", 28));
    title->setOutlineWidth(3);
    title->setOutlineColor(Color::rgba(0.15, 0.1, 0.3));
    title->setTextAlignment(TextAlignment::Center);
    v.addSubview(title);

    // Labels
    auto labels = section(v, { 20, 56, 320, 250 }, "Label");
    labels->addSubview(label({ 12, 30, 300, 26 }, "欢迎来到花园 (简体)", Font::system(20)));
    labels->addSubview(label({ 12, 58, 300, 26 }, "歡迎來到花園 (繁體)", Font::system(20)));
    auto outlined = label({ 12, 88, 300, 34 }, "+250 经验", Font("ClarendonTextTF", 26), Color::rgba(1, 0.9, 0.3));
    outlined->setOutlineWidth(2.5);
    outlined->setOutlineColor(Color::rgba(0, 0.47, 0.6));
    labels->addSubview(outlined);
    auto shrunk = label(
        { 12, 126, 200, 24 }, "Shrinks to fit a narrow width nicely", Font::system(18), Color::rgba(0.8, 1, 0.8));
    // Shrinking starts from size 18 and may go no lower than 8. The faint background makes the
    // 200-point box visible, so one can see whether the text fits it.
    shrunk->setAdjustsFontSizeToFitWidth(true);
    shrunk->setMinimumFontSize(8);
    shrunk->setBackgroundColor(Color::rgba(1, 1, 1, 0.08));
    labels->addSubview(shrunk);
    auto wrapped = label({ 12, 154, 300, 64 },
        "Word wrap over three lines: the quick brown fox jumps over the lazy dog, twice over and once more.",
        Font::system(14), Color::rgba(0.85, 0.85, 0.85));
    wrapped->setNumberOfLines(3);
    wrapped->setLineBreakMode(LineBreakMode::WordWrap);
    labels->addSubview(wrapped);
    auto shadowed = label({ 12, 220, 300, 24 }, "Shadowed text 阴影", Font::boldSystem(17));
    shadowed->setShadowColor(Color::rgba(0, 0, 0, 0.9));
    shadowed->setShadowOffset({ 2, 2 });
    labels->addSubview(shadowed);

    // Buttons
    auto buttons = section(v, { 352, 56, 320, 250 }, "Button");
    auto rounded = std::make_shared<Button>(Rect { 12, 34, 140, 40 }, ButtonType::RoundedRect);
    rounded->setTitle("Rounded");
    buttons->addSubview(rounded);
    // One image serves three buttons. Only the first also gets separate art for the highlighted
    // state; the highlighted and disabled ones below have just the normal image, so they show what
    // Button itself does with those states.
    auto art = buttonArt(Color::rgba(0.55, 0.8, 0.35), Color::rgba(0.2, 0.55, 0.15))->stretchable(12, 12);
    auto artPressed = buttonArt(Color::rgba(0.35, 0.6, 0.2), Color::rgba(0.1, 0.35, 0.05))->stretchable(12, 12);
    auto play = std::make_shared<Button>(Rect { 164, 34, 144, 40 });
    play->setBackgroundImage(art);
    play->setBackgroundImage(artPressed, ControlStateHighlighted);
    play->setTitle("开始游戏");
    play->titleLabel().setFont(Font::boldSystem(17));
    buttons->addSubview(play);
    auto pressed = std::make_shared<Button>(Rect { 12, 84, 140, 40 });
    pressed->setBackgroundImage(art);
    pressed->setTitle("Highlighted");
    pressed->setHighlighted(true);
    buttons->addSubview(pressed);
    auto disabled = std::make_shared<Button>(Rect { 164, 84, 144, 40 });
    disabled->setBackgroundImage(art);
    disabled->setTitle("Disabled");
    disabled->setEnabled(false);
    buttons->addSubview(disabled);
    auto coin = std::make_shared<Button>(Rect { 12, 134, 296, 44 });
    coin->setBackgroundImage(buttonArt(Color::rgba(0.9, 0.75, 0.35), Color::rgba(0.7, 0.45, 0.1))->stretchable(12, 12));
    coin->setImage(coinArt());
    coin->setTitle(" 购买 1,250");
    coin->titleLabel().setFont(Font::boldSystem(18));
    buttons->addSubview(coin);
    auto selected = std::make_shared<Button>(Rect { 12, 188, 296, 40 }, ButtonType::RoundedRect);
    selected->setTitle("Tab (normal)");
    selected->setTitle("Tab (selected)", ControlStateSelected);
    selected->setTitleColor(Color::rgba(0.8, 0.2, 0.1), ControlStateSelected);
    // With the state on, the second title and its red colour apply, and the normal title should
    // not be seen.
    selected->setSelected(true);
    buttons->addSubview(selected);

    // Image views
    auto images = section(v, { 684, 56, 320, 250 }, "ImageView");
    // Later shapes paint over earlier ones, so the sky and grass come first and the house last.
    auto picture = Image::draw({ 120, 80 }, 2, [](GraphicsContext& ctx) {
        ctx.setFillColor(Color::rgba(0.5, 0.75, 1));
        ctx.fillRect({ 0, 0, 120, 50 });
        ctx.setFillColor(Color::rgba(0.3, 0.65, 0.25));
        ctx.fillRect({ 0, 50, 120, 30 });
        ctx.setFillColor(Color::rgba(1, 0.9, 0.2));
        ctx.fillEllipse({ 85, 8, 22, 22 });
        Path roof;
        roof.moveTo({ 20, 50 });
        roof.lineTo({ 45, 28 });
        roof.lineTo({ 70, 50 });
        roof.close();
        ctx.setFillColor(Color::rgba(0.7, 0.2, 0.15));
        ctx.fillPath(roof);
        ctx.setFillColor(Color::rgba(0.95, 0.9, 0.8));
        ctx.fillRect({ 26, 50, 38, 20 });
    });
    // The two arrays are matched by index. The 120 by 80 picture goes into 94 by 70 boxes: fill
    // scales the sides by 0.78 and 0.88 and so distorts it, aspect fit uses 0.78 for both and
    // leaves about 3.7 points above and below, and center keeps full size.
    const ContentMode modes[] = { ContentMode::ScaleToFill, ContentMode::ScaleAspectFit, ContentMode::Center };
    const char* modeNames[] = { "fill", "aspect fit", "center" };
    for (int i = 0; i < 3; ++i) {
        auto iv = std::make_shared<ImageView>(Rect { 12.0 + i * 102, 34, 94, 70 });
        iv->setImage(picture);
        iv->setContentMode(modes[i]);
        // Needed for the centred picture, which would otherwise stick out by 13 points left and
        // right and 5 above and below.
        iv->setClipsToBounds(true);
        iv->setBackgroundColor(Color::rgba(1, 1, 1, 0.1));
        images->addSubview(iv);
        auto caption = label({ 12.0 + i * 102, 106, 94, 18 }, modeNames[i], Font::system(12));
        caption->setTextAlignment(TextAlignment::Center);
        images->addSubview(caption);
    }
    auto bar = std::make_shared<ImageView>(Rect { 12, 134, 296, 24 });
    bar->setImage(buttonArt(Color::rgba(0.5, 0.7, 1), Color::rgba(0.15, 0.3, 0.8))->stretchable(12, 12));
    images->addSubview(bar);
    auto fill = std::make_shared<ImageView>(Rect { 12, 164, 200, 24 });
    fill->setImage(buttonArt(Color::rgba(1, 0.8, 0.5), Color::rgba(0.9, 0.45, 0.1))->stretchable(12, 12));
    images->addSubview(fill);
    auto frames = std::make_shared<ImageView>(Rect { 240, 190, 60, 50 });
    std::vector<std::shared_ptr<Image>> flowers;
    for (int i = 0; i < 4; ++i)
        flowers.push_back(Image::draw({ 30, 30 }, 2, [i](GraphicsContext& ctx) {
            ctx.setFillColor(Color::rgba(1, 0.4 + 0.15 * i, 0.6));
            for (int p = 0; p < 5; ++p) {
                // Five petals sit 72 degrees apart, and each frame turns them by 0.3 radians. A
                // fifth frame would stand at 1.2, close to the petal spacing of 1.257, so the step
                // from the last frame back to the first looks almost like the others.
                double a = p * 2 * pi / 5 + i * 0.3;
                ctx.fillEllipse({ 15 + 8 * std::cos(a) - 5, 15 + 8 * std::sin(a) - 5, 10, 10 });
            }
            ctx.setFillColor(Color::rgba(1, 0.9, 0.2));
            ctx.fillEllipse({ 11, 11, 8, 8 });
        }));
    frames->setAnimationImages(flowers);
    frames->setAnimationDuration(1);
    frames->setContentMode(ContentMode::ScaleAspectFit);
    frames->startAnimating();
    images->addSubview(frames);
    images->addSubview(label({ 12, 198, 220, 40 }, "stretchable bars and a frame animation", Font::system(12)));

    // Scroll view with pages
    auto scrollSection = section(v, { 20, 318, 320, 190 }, "ScrollView (paging)");
    auto scroll = std::make_shared<ScrollView>(Rect { 10, 30, 300, 120 });
    // The width is three pages of 300, the view's own width, as paging needs. The height equals
    // the view's, so there is nothing to scroll vertically.
    scroll->setContentSize({ 900, 120 });
    scroll->setPagingEnabled(true);
    const char* pageNames[] = { "第一章", "第二章", "第三章" };
    for (int i = 0; i < 3; ++i) {
        // Each card is inset by 6 points in its 300-point page, so two neighbours show a gap of 12
        // between them.
        auto page = std::make_shared<View>(Rect { 300.0 * i + 6, 6, 288, 108 });
        page->setBackgroundColor(Color::rgba(0.25 + 0.2 * i, 0.3, 0.55 - 0.1 * i));
        page->setCornerRadius(8);
        auto name = label({ 0, 0, 288, 108 }, pageNames[i], Font::boldSystem(30));
        name->setTextAlignment(TextAlignment::Center);
        page->addSubview(name);
        scroll->addSubview(page);
    }
    scroll->setContentOffset({ 150, 0 }); // caught between pages to show the clipping
    scrollSection->addSubview(scroll);
    // The caption repeats the numbers set above by hand and must be changed along with them.
    scrollSection->addSubview(label({ 10, 154, 300, 24 }, "offset 150 of 900, pages of 300", Font::system(12)));

    // Table views: a list and a turned strip
    auto tables = section(v, { 352, 318, 320, 190 }, "TableView (list and strip)");
    auto listRows = std::make_shared<Rows>();
    listRows->names = { "园艺大师", "Lighthouse", "Pagoda 宝塔", "Windmill", "Colosseum" };
    m_list = listRows;
    auto list = std::make_shared<TableView>(Rect { 10, 30, 120, 150 });
    list->setDataSource(listRows);
    list->setDelegate(listRows);
    list->setBackgroundColor(Color::rgba(1, 1, 1, 0.06));
    list->reloadData();
    // Selects section 0, row 1, which is "Lighthouse". It follows reloadData() so that the row is
    // already known to the table.
    list->selectRowAtIndexPath({ 0, 1 }, false, TableViewScrollPosition::None);
    tables->addSubview(list);
    auto stripRows = std::make_shared<Rows>();
    stripRows->strip = true;
    stripRows->names = { "Tower", "Temple", "Garden", "Bridge", "Statue", "Gate" };
    m_strip = stripRows;
    auto strip = std::make_shared<TableView>(Rect { 0, 0, 96, 170 });
    // Turned by -pi / 2, the table's downward direction points right, so its rows run from left to
    // right and vertical scrolling becomes horizontal.
    strip->setTransform(AffineTransform::rotation(-pi / 2));
    // The frame is measured in the panel after the turn, so the 96 by 170 table is given as 170 by
    // 96. Setting it before the transform would describe the unturned table instead.
    strip->setFrame({ 140, 50, 170, 96 });
    strip->setDataSource(stripRows);
    strip->setDelegate(stripRows);
    strip->reloadData();
    tables->addSubview(strip);

    // Text fields, switches, spinners
    auto inputs = section(v, { 684, 318, 320, 190 }, "TextField · Switch · Activity");
    auto empty = std::make_shared<TextField>(Rect { 12, 32, 296, 31 });
    empty->setBorderStyle(TextBorderStyle::RoundedRect);
    empty->setPlaceholder("请输入花园名字");
    inputs->addSubview(empty);
    auto filled = std::make_shared<TextField>(Rect { 12, 70, 296, 31 });
    filled->setBorderStyle(TextBorderStyle::RoundedRect);
    filled->setText("Lulu's Garden");
    inputs->addSubview(filled);
    auto on = std::make_shared<Switch>(Rect { 12, 112, 0, 0 });
    on->setOn(true);
    inputs->addSubview(on);
    auto off = std::make_shared<Switch>(Rect { 114, 112, 0, 0 });
    inputs->addSubview(off);
    const ActivityIndicatorStyle styles[]
        = { ActivityIndicatorStyle::WhiteLarge, ActivityIndicatorStyle::White, ActivityIndicatorStyle::Gray };
    for (int i = 0; i < 3; ++i) {
        auto spin = std::make_shared<ActivityIndicatorView>(styles[i]);
        // The spinners are created from a style alone, with no frame, so they are placed by their
        // centres, 30 points apart.
        spin->setCenter({ 230.0 + i * 30, 126 });
        spin->startAnimating();
        inputs->addSubview(spin);
    }
    inputs->addSubview(label({ 12, 150, 296, 30 }, "Switch on / off, three spinners", Font::system(12)));

    // Web view and popover
    auto web = section(v, { 20, 520, 320, 236 }, "WebView · 头像");
    auto page = std::make_shared<WebView>(Rect { 10, 30, 300, 40 });
    page->loadHTMLString(kWebPage, kWebPageAddress);
    web->addSubview(page);
    addAvatarRow(*web, 74, true);
    auto sizes = label({ 236, 84, 80, 40 }, "iPad 64\n手机 90", Font::system(12));
    sizes->setNumberOfLines(2);
    web->addSubview(sizes);
    addAvatarRow(*web, 144, false);

    auto pop = section(v, { 352, 520, 320, 236 }, "Popover");
    auto anchor = std::make_shared<Button>(Rect { 110, 170, 100, 40 }, ButtonType::RoundedRect);
    anchor->setTitle("Building");
    pop->addSubview(anchor);
    // Held in a member so that the popover outlives the constructor.
    m_popover = std::make_shared<PopoverHost>(std::make_shared<PopoverContent>());
    // The anchor's frame is in the coordinates of pop, so that same view is passed with it. The
    // arrow points down at the button, which puts the popover above it; the button sits low in the
    // panel, at y = 170, to leave that room.
    m_popover->presentFromRect(anchor->frame(), *pop, PopoverArrowDirectionDown, false);

    // Alert view, shown inside its panel
    auto alertSection = section(v, { 684, 520, 320, 236 }, "AlertView");
    // The host starts below the heading and ends at 26 + 210 = 236, the panel's bottom. Clipping
    // keeps whatever the alert draws inside that area, off the neighbouring panels.
    auto host = std::make_shared<View>(Rect { 0, 26, 320, 210 });
    host->setClipsToBounds(true);
    alertSection->addSubview(host);
    m_alert = AlertView::create("提示", "连接失败，请重试。", {}, "取消", { "重试" });
    m_alert->showIn(*host);
}

// The alert was shown in a view that hangs under the caller's root, which can outlive the gallery,
// so it is dismissed here explicitly.
Gallery::~Gallery()
{
    if (m_alert)
        m_alert->dismissWithClickedButtonIndex(0, false);
}

} // namespace tessaly
