/*
 * Runs the popup that names the garden and picks an avatar, from loading the layout to sending the
 * request. The constructor binds outlets and button actions, initWithDict loads and fills the
 * layout, and setAvatar preselects an avatar that avatarClicked can change. SaveClicked checks the
 * typed name against the forbidden words, trims it, refuses an empty result and sends the rest
 * with activeAvatarId. That id and the highlight in activeHL have to change together, or the
 * player would see one avatar and send another. The popup closes right after sending, so the reply
 * is only logged.
 */
#include "quests/GardenNamePopup.h"

#include "foundation/Bundle.h"
#include "foundation/ConsoleLog.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"
#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/IGameScreens.h"
#include "server/player/UserModel.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ResourcePaths.h"

#include <fmt/format.h>

#include <algorithm>
#include <random>

namespace tessaly {

namespace {

// A function-local static is built on first use, so the source exists for a caller at any point of
// start-up.
GardenNamePopup::RandomSource& avatarRandomSource()
{
    static GardenNamePopup::RandomSource source;
    return source;
}

// An installed source takes precedence; without one, a generator seeded once serves all later
// draws.
std::uint32_t drawAvatarNumber()
{
    if (const auto& source = avatarRandomSource())
        return source();
    static std::mt19937 generator { std::random_device {}() };
    return static_cast<std::uint32_t>(generator());
}

bool gardenNameTutorialMode(ServerSession& server)
{
    const auto& screens = server.game().screens;
    return screens && screens->isTutorialMode();
}

// Letter case folded for the Latin letters; other characters (Chinese has no case) stay.
std::string foldedCase(std::string text)
{
    // Working byte by byte keeps UTF-8 intact: the bytes of a multi-byte character are 0x80 or
    // above, so none falls between A and Z.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    });
    return text;
}

// The length in bytes of the white space or line break at the start of the text, 0 for none
// (ASCII white space, the no-break space and the ideographic space).
std::size_t leadingSpaceLength(std::string_view text)
{
    if (text.empty())
        return 0;
    const unsigned char c = static_cast<unsigned char>(text[0]);
    // The range from tab to carriage return is codes 9 to 13, which takes in line feed, vertical
    // tab and form feed.
    if (c == ' ' || (c >= '\t' && c <= '\r'))
        return 1;
    if (text.substr(0, 2) == "\xC2\xA0")
        return 2;
    if (text.substr(0, 3) == "\xE3\x80\x80")
        return 3;
    return 0;
}

// The mirror of leadingSpaceLength, but with size checks first: on a one-byte text, size() - 2
// would wrap round to a huge position and substr would throw.
std::size_t trailingSpaceLength(std::string_view text)
{
    if (text.empty())
        return 0;
    const unsigned char c = static_cast<unsigned char>(text.back());
    if (c == ' ' || (c >= '\t' && c <= '\r'))
        return 1;
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\xC2\xA0")
        return 2;
    if (text.size() >= 3 && text.substr(text.size() - 3) == "\xE3\x80\x80")
        return 3;
    return 0;
}

} // namespace

GardenNamePopup::RandomSource GardenNamePopup::setRandomSource(RandomSource source)
{
    return std::exchange(avatarRandomSource(), std::move(source));
}

GardenNamePopup::GardenNamePopup()
{
    setPanelName(kClassName);
    outlet("gardenName", gardenName);
    outlet("m_gardeninfo", m_gardeninfo);
    outlet("m_avatarname", m_avatarname);
    outlet("m_gardenname", m_gardenname);
    outlet("m_save", m_save);
    outlet("m_cancel", m_cancel);
    outlet("GibsonHL", GibsonHL);
    outlet("EleanorHL", EleanorHL);
    outlet("QuincyHL", QuincyHL);
    outlet("MeganHL", MeganHL);
    outlet("LuluHL", LuluHL);
    outlet("CaesarHL", CaesarHL);
    // The id is captured by value so that each button keeps its own number. Ids start at 1 and the
    // table at 0, so id 1 takes the first action.
    for (int id = 1; id <= kAvatarCount; ++id)
        action(kAvatarActions[id - 1], [this, id](Control&) { avatarClicked(id); });
    action("SaveClicked:", [this](Control&) { SaveClicked(); });
    action("CancelClicked:", [this](Control&) { CancelClicked(); });
}

bool GardenNamePopup::initWithDict(const Value& data)
{
    TRACE_SCOPE(kTraceInfo, "");
    BasePanel::initWithDict(data);
    if (!loadLayout(kLayoutName))
        return false;
    m_gardeninfo->setText(panelText(1, kPanel));
    m_avatarname->setText(panelText(2, kPanel));
    m_gardenname->setText(panelText(3, kPanel));
    m_cancel->setText(panelText(4, kPanel));
    m_save->setText(panelText(5, kPanel));
    gardenName->setPlaceholder(panelText(10, kPanel));
    // shared_from_this needs a shared_ptr that already owns the popup, so this cannot move to the
    // constructor. The weak pointer keeps the field from owning the popup that holds it.
    gardenName->setDelegate(
        std::weak_ptr<TextFieldDelegate>(std::dynamic_pointer_cast<GardenNamePopup>(shared_from_this())));
    ViewManager::setCustomFontAndShadow(*view());
    setAvatar();
    centreViewOnScreen();
    return true;
}

// Null for an id outside 1 to 6. A caller with an id from elsewhere must check the result;
// setAvatar's loop stays within the range.
std::shared_ptr<ImageView> GardenNamePopup::highlightOf(int avatarId) const
{
    switch (avatarId) {
    case 1: return GibsonHL;
    case 2: return EleanorHL;
    case 3: return QuincyHL;
    case 4: return MeganHL;
    case 5: return LuluHL;
    case 6: return CaesarHL;
    default: return nullptr;
    }
}

void GardenNamePopup::setAvatar()
{
    gardenName->setAutocorrection(false);
    auto user = server().user();
    if (user && user->gardenName())
        gardenName->setText(*user->gardenName());
    // The remainder is 0 to 5 and adding 1 makes it an id: a draw of 20 leaves 2 and picks avatar
    // 3. Outside the tutorial the user's stored id is taken, or 1 when there is no user.
    if (gardenNameTutorialMode(server()))
        activeAvatarId = static_cast<int>(drawAvatarNumber() % kAvatarCount) + 1;
    else
        activeAvatarId = user ? user->profile_pic_id() : 1;
    // Hiding all six first leaves at most one visible, whatever state the layout gave them.
    for (int id = 1; id <= kAvatarCount; ++id)
        highlightOf(id)->setHidden(true);
    // An id outside the six shows no highlight and is still the one a save sends.
    auto chosen = highlightOf(activeAvatarId);
    if (chosen)
        chosen->setHidden(false);
    // A pointer that does not own its image; the outlets do. It is null when the id has no
    // highlight, which avatarClicked allows for.
    activeHL = chosen.get();
}

void GardenNamePopup::avatarClicked(int avatarId)
{
    auto chosen = highlightOf(avatarId);
    if (!chosen)
        return;
    activeAvatarId = avatarId;
    chosen->setHidden(false);
    // Without the comparison, clicking the avatar already chosen would hide the highlight just
    // shown.
    if (activeHL && activeHL != chosen.get())
        activeHL->setHidden(true);
    activeHL = chosen.get();
}

// Nothing is cached: each call looks in ResourcePaths, then in the main bundle, and parses the
// file again. Entries that are not strings are skipped.
std::vector<std::string> GardenNamePopup::forbiddenWords()
{
    std::optional<std::filesystem::path> path = ResourcePaths::find(kForbiddenWordsFile);
    if (!path)
        path = Bundle::mainBundle()->pathForResource(kForbiddenWordsFile, "");
    if (!path) {
        TRACE_LINE(kTraceWarn, "no {} in the bundle: no word is refused", kForbiddenWordsFile);
        return {};
    }
    auto list = PropertyList::fromFile(*path);
    if (!list || !list.value().isArray()) {
        TRACE_LINE(kTraceErr, "{} is not a list of words: no word is refused", kForbiddenWordsFile);
        return {};
    }
    std::vector<std::string> words;
    for (const Value& entry : list.value().items())
        if (entry.isString())
            words.push_back(entry.asString());
    return words;
}

std::string GardenNamePopup::trimmedName(const std::string& name)
{
    std::string_view text = name;
    // Each pass drops one space character of one to three bytes, until the length comes back as 0.
    // Spaces inside the name stay, and a name made only of spaces ends up empty.
    while (std::size_t n = leadingSpaceLength(text))
        text.remove_prefix(n);
    while (std::size_t n = trailingSpaceLength(text))
        text.remove_suffix(n);
    return std::string(text);
}

// SaveClicked passes 7 from the word check and 9 for a name that trims to nothing; title and
// button are the same for both.
void GardenNamePopup::refuse(int messageKey)
{
    const Value data = Value::dictionary(
        { { "style", 0 }, { "title", panelText(6, kPanel) }, { "message", panelText(messageKey, kPanel) },
            { "popupSize", "small" }, { "button1Text", panelText(8, kPanel) } });
    GenericPopUp::open({ data, false });
    TRACE_LINE(kTraceInfo, "data: {}", data.describe());
}

void GardenNamePopup::SaveClicked()
{
    // Keeps the popup alive to the end of the function, as close() may release the last other
    // reference.
    auto keep = shared_from_this();
    const std::string typed = gardenName->text();
    const std::string folded = foldedCase(typed);
    // Words match anywhere in the untrimmed text and in either case, so a listed "cat" also
    // refuses "Concatenate". The first match clears the field and ends the save.
    for (const std::string& word : forbiddenWords()) {
        ConsoleLog::debug(fmt::format("self.gardenName.text is {}\n", typed));
        ConsoleLog::debug(fmt::format("pObscenity is {}\n", word));
        // A field without text counts as containing every word.
        if (typed.empty() || folded.find(foldedCase(word)) != std::string::npos) {
            gardenName->setText({});
            refuse(7);
            return;
        }
    }
    const std::string name = trimmedName(typed);
    if (name.empty()) {
        refuse(9);
        return;
    }
    ConsoleLog::debug(fmt::format("The garden Name is: {}", name));
    if (auto actions = server().actions())
        actions->executeActionId(kSetGardenInfoActionId, names::kSetGardenInfoAction,
            std::weak_ptr<ActionManagerDelegate>(std::dynamic_pointer_cast<GardenNamePopup>(shared_from_this())),
            Value::dictionary({ { "gardenName", name }, { "avatarId", fmt::format("{}", activeAvatarId) } }));
    NotificationCenter::defaultCenter().post(ViewManager::kInactivateIsoLayer, this);
    close();
}

void GardenNamePopup::sendTutorailStepNotitication()
{
    NotificationCenter::defaultCenter().post(names::kTutorialStepNotification, nullptr,
        Value::dictionary({ { names::kTutorialStepKey, kTutorialStep }, { names::kStepModeKey, kStepMode } }));
}

void GardenNamePopup::CancelClicked()
{
    auto keep = shared_from_this();
    // In the tutorial, cancelling also announces the step, and does so before the popup closes.
    if (gardenNameTutorialMode(server()))
        sendTutorailStepNotitication();
    close();
}

// The shift is relative to the current frame: a view at y 100 goes to -220 and then back to 100.
// Each lift therefore needs exactly one drop, or the view would drift; the two editing callbacks
// make the pair.
void GardenNamePopup::setViewMovedUp(bool movedUp)
{
    auto root = view();
    Rect frame = root->frame();
    frame.origin.y += movedUp ? -kKeyboardLift : kKeyboardLift;
    View::animate(
        kKeyboardLiftSeconds, 0, AnimationOptionBeginFromCurrentState, [root, frame] { root->setFrame(frame); });
}

void GardenNamePopup::touchesBegan(const TouchList&)
{
    if (auto root = view())
        root->endEditing(true);
}

// Counts characters, not bytes. With 24 in the field, replacing 2 by 3 gives 3 + 24 - 2 = 25 and
// is allowed; replacing them by 4 gives 26 and is refused. The min keeps the unsigned subtraction
// from wrapping when the range is longer than the text.
bool GardenNamePopup::shouldChangeCharactersInRange(TextField& field, TextRange range, const std::string& replacement)
{
    const std::size_t length = TextField::characterCount(field.text());
    const std::size_t added = TextField::characterCount(replacement);
    return added + length - std::min(range.length, length) <= kMaxNameLength;
}

// The return key goes through the same checks as the save button.
bool GardenNamePopup::textFieldShouldReturn(TextField&)
{
    SaveClicked();
    return true;
}

void GardenNamePopup::textFieldDidBeginEditing(TextField&)
{
    setViewMovedUp(true);
}

void GardenNamePopup::textFieldDidEndEditing(TextField&)
{
    setViewMovedUp(false);
}

void GardenNamePopup::executionCompletedWithActionId(int actionId, const Value& object)
{
    ConsoleLog::debug("Service call successful!!!");
    ConsoleLog::debug(fmt::format("Sucess value is: {}", intValueOf(object["payload"]["success"])));
    // The popup closed when it sent the name; a second close would report it closed twice.
    (void)actionId;
}

bool GardenNamePopup::executionFailedWithActionId(int actionId, const Value&)
{
    // The action has shown the server's message already.
    return actionId == kSetGardenInfoActionId;
}

} // namespace tessaly
