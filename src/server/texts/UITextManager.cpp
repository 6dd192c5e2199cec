/*
 * Loads the language folder's XML text files into one nested dictionary, keyed by file name and
 * then by element names, and answers texts by dotted path. initialize asks for a fixed list of
 * files; parseXMLnUpdate and OnError count the answers, and the last one runs notifyCompletion,
 * which reports the start-up phase, fills the game rules' texts and serves the delayed setters.
 * Mission item files are fetched separately by downloadMissionItemsText and land in the same
 * dictionary. The static getters go through lookup, which gives none without a store and the path
 * itself for a text that is not found.
 */
#include "server/texts/UITextManager.h"

#include "foundation/ConsoleLog.h"
#include "foundation/RunLoop.h"
#include "foundation/StringUtils.h"
#include "foundation/XmlDocument.h"
#include "server/Backend/IPopupPresenter.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerServices.h"
#include "server/ServerSession.h"
#include "server/assets/IResourceStream.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/HOGGetDecorationTextManager.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ModelServices.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/texts/UITextManagerDelegate.h"
#include "server/vo/GameRulesVO.h"

#include <fmt/format.h>

namespace tessaly {

namespace {

constexpr const char* kUIFile = "text_manager_ui.xml";
constexpr const char* kTutorialFile = "text_manager_tutorial.xml";
constexpr const char* kInteractiveTutorialFile = "text_manager_interactive_tutorial.xml";
constexpr const char* kMiscFile = "text_manager_misc.xml";
constexpr const char* kHogFile = "text_manager_hog.xml";
constexpr const char* kIsoFile = "text_manager_iso.xml";
constexpr const char* kQuestsFile = "text_manager_quests.xml";
constexpr const char* kNewspaperFile = "text_manager_newspaper.xml";
constexpr const char* kCollectionsFile = "text_manager_collections.xml";
constexpr const char* kMissionsFile = "text_manager_missions.xml";
constexpr const char* kStoriesFile = "text_manager_stories.xml";
constexpr const char* kScenesFile = "text_manager_scenes.xml";
// The decorations' texts, the file the decoration text reader fetches.
constexpr const char* kDecorationsFile = HOGGetDecorationTextManager::kFileName;
constexpr const char* kPanelFile = "text_manager_panel.xml";
constexpr const char* kCrossPromotionsFile = "text_manager_cross_promotions.xml";

std::string joined(std::string_view first, std::string_view second, std::string_view separator = ".")
{
    std::string path(first);
    path += separator;
    path += second;
    return path;
}

// Used both for the download and by getSceneItemText, so that the two agree on the dictionary key:
// mission "5" gives "text_manager_items_5.xml".
std::string itemFileName(std::string_view mission)
{
    return "text_manager_items_" + std::string(mission) + ".xml";
}

// A mission name that can name nothing but a file in the language folder.
bool isUsableMissionName(std::string_view mission)
{
    // The name becomes part of a resource key, so separators, a null character and ".." anywhere
    // in it are refused; "a..b" fails too.
    return !mission.empty() && mission.find('/') == std::string_view::npos
        && mission.find('\\') == std::string_view::npos && mission.find("..") == std::string_view::npos
        && mission.find('\0') == std::string_view::npos;
}

// A null pointer gives an empty view whatever the size says, because a string_view over null with
// a non-zero size must not be read.
std::string_view bytesView(const std::uint8_t* bytes, std::size_t size)
{
    return bytes ? std::string_view(reinterpret_cast<const char*>(bytes), size) : std::string_view();
}

} // namespace

// The four callbacks are bound to this object once. Their addresses go to the stream manager with
// each request and are needed again to unregister, so the object must stay where it is.
UITextManager::UITextManager()
    : success(this, &UITextManager::parseXMLnUpdate)
    , failure(this, &UITextManager::OnError)
    , m_itemSuccess(this, &UITextManager::OnMissionItemDownloadSuccess)
    , m_itemFailure(this, &UITextManager::OnMissionItemDownloadError)
{
    m_currentIndex = 0;
    UITextManagerInit();
}

UITextManager::~UITextManager()
{
    // The stream manager holds the callbacks by address: none may outlive this.
    for (const auto& [key, stream] : m_pendingFiles) {
        // The handlers erase answered keys, so what is left here is still awaited. Each key
        // remembers its manager weakly; one that is already gone needs no unregistering.
        if (auto manager = stream.lock())
            manager->unregisterForUpdates(key, &success, &failure);
    }
    for (const auto& [key, stream] : m_pendingItems) {
        if (auto manager = stream.lock())
            manager->unregisterForUpdates(key, &m_itemSuccess, &m_itemFailure);
    }
}

// Clears the flags and copies the file list. The answer count is not touched here; the constructor
// sets it to zero beforehand.
void UITextManager::UITextManagerInit()
{
    m_isInitialized = false;
    m_isPopulated = false;
    m_testFilesArr = fileNames();
}

std::shared_ptr<UITextManager> UITextManager::getSharedInstance()
{
    return ServerSession::textManager();
}

// Can be null; lookup and delayed test for that before they use the store.
std::shared_ptr<UITextManager> UITextManager::existing()
{
    return ServerSession::existingTextManager();
}

// The list sets both the order of the requests and the number of answers that ends the initial
// load. Its names must differ: two equal ones would share a pending key, the second answer would
// be turned away uncounted, and the load would not complete.
const std::vector<std::string>& UITextManager::fileNames()
{
    static const std::vector<std::string> names = { kUIFile, kScenesFile, kHogFile, kIsoFile, kMiscFile,
        kDecorationsFile, kMissionsFile, kStoriesFile, kQuestsFile, kCollectionsFile, kTutorialFile,
        kInteractiveTutorialFile, kNewspaperFile, kPanelFile, kCrossPromotionsFile };
    return names;
}

std::string UITextManager::resourceKey(std::string_view languageFolder, std::string_view fileName)
{
    // No slash is put between the two parts, so the folder must bring its own: "en/" and
    // "text_manager_ui.xml" give "xml/en/text_manager_ui.xml".
    return fmt::format("xml/{}{}", languageFolder, fileName);
}

void UITextManager::later(std::function<void(UITextManager&)> work)
{
    // Answers never arrive inside a request: the start-up phases count on that.
    std::weak_ptr<UITextManager> weakSelf = weak_from_this();
    // The weak pointer lets the store be destroyed before the turn comes, and the work is then
    // dropped. While it runs, the locked pointer keeps the store alive. The store must be owned by
    // a shared_ptr, or the weak pointer is empty from the start.
    RunLoop::main().performAfterDelay(0, [weakSelf, work = std::move(work)] {
        if (auto self = weakSelf.lock())
            work(*self);
    });
}

// Initial load

void UITextManager::initialize(StartupDone done)
{
    TRACE_SCOPE(kTraceInfo, "self={}, currentIndex={}, isPopulated={}", fmt::ptr(this), m_currentIndex, m_isPopulated);
    if (m_isInitialized) {
        TRACE(kTraceWarn, "the texts are loading or loaded already");
        return;
    }
    // Set before anything is requested, so a second call stops at the check above and cannot
    // replace the stored callback or ask for the files twice.
    m_isInitialized = true;
    m_initialLoadDone = std::move(done);
    // A dictionary that exists already is kept, since a mission download may have filed item texts
    // in it before the initial load.
    if (!m_xmlTestMappingDict.isDictionary())
        m_xmlTestMappingDict = Value::dictionary();
    const std::string& language = ProgramSettings::languageFolder();
    auto stream = ModelServices::current().resourceStream;
    // All keys are entered as pending before the first request goes out. An answer whose key is
    // not pending is ignored and not counted, so entering them afterwards could lose a quick
    // answer.
    std::vector<std::string> keys;
    for (const std::string& file : m_testFilesArr) {
        keys.push_back(resourceKey(language, file));
        m_pendingFiles[keys.back()] = stream;
    }
    if (!stream) {
        TRACE(kTraceErr, "no resource stream manager: every text file fails");
        // Each key is failed through OnError on a later turn, so the count still reaches the full
        // number and the start-up phase gets its report even without a stream manager.
        later([keys](UITextManager& self) {
            for (const std::string& key : keys)
                self.OnError(key, nullptr, 0);
        });
        return;
    }
    for (const std::string& key : keys)
        stream->stream(key, kInitialClassification, false, &success, &failure);
}

// parseTextFile reads the groups below a root element, so a document that starts at Newspaper gets
// one around it. Its texts are then found under paths that begin with "Newspaper.". Text without
// these exact tags comes back unchanged.
std::string UITextManager::wrapNewspaper(std::string_view text)
{
    std::string wrapped = replaceAll(text, "<Newspaper>", "<root><Newspaper>");
    return replaceAll(wrapped, "</Newspaper>", "</Newspaper></root>");
}

// Gives none for bytes that are not valid UTF-8 or do not parse as XML. A document that parses but
// has no elements below root gives an empty dictionary, so a caller can tell an empty file from an
// unreadable one.
std::optional<Value> UITextManager::parseTextFile(std::string_view bytes, std::string_view fileName, bool wrap)
{
    if (!isValidUtf8(bytes)) {
        ConsoleLog::warning(fmt::format("xml data null.....:{}", fileName));
        return std::nullopt;
    }
    std::string text(bytes);
    if (wrap && !contains(text, "root"))
        text = wrapNewspaper(text);
    TRACE_LINE(kTraceVerb, "xmlData.length={}", text.size());
    auto document = XmlDocument::fromBytes(text, fileName);
    if (!document) {
        ConsoleLog::warning(fmt::format("===>file not found:{}", fileName));
        return std::nullopt;
    }
    Value texts = Value::dictionary();
    auto groups = document->select("root/*");
    if (groups) {
        for (const XmlElement& group : *groups)
            xmlParserHelper(group, texts);
    }
    return texts;
}

// Turns one element into a dictionary and stores it in target under the element's name. A UI
// element holding a title element with the text "Hello" becomes UI = { title: "Hello" }, which the
// path "UI.title" reaches.
void UITextManager::xmlParserHelper(const XmlElement& element, Value& target)
{
    Value dictionary = Value::dictionary();
    for (const XmlElement& child : element.children()) {
        // Nodes without a name (white space, comments, character data between elements) hold
        // no text of their own.
        if (!child.isElement())
            continue;
        XmlElement first = child.firstChild();
        // An element without content is left out, so a lookup of it answers its own path instead
        // of an empty text.
        if (first.isNull())
            continue;
        // The child's first node decides: if it has a node of its own inside, the child is a group
        // and is read recursively; if not, that node's string is the child's text.
        if (!first.firstChild().isNull())
            xmlParserHelper(child, dictionary);
        else
            dictionary.set(child.localName(), first.stringValue());
    }
    // Stored even when no child held a text, so the group is then present as an empty dictionary.
    target.set(element.localName(), dictionary);
}

void UITextManager::parseXMLnUpdate(const std::string& resourceId, const std::uint8_t* bytes, std::size_t size)
{
    // Texts are filed under the bare name that the getters use: "xml/en/text_manager_ui.xml"
    // becomes "text_manager_ui.xml".
    const std::string fileName = lastPathComponent(resourceId);
    TRACE_SCOPE(kTraceInfo, "Succeeded in get obj rd={}, category={}", resourceId, fileName);
    // Erasing is also the test for a first answer. A repeated or unrequested one must not raise
    // the count, or the load would be declared complete while files are still awaited.
    if (m_pendingFiles.erase(resourceId) == 0) {
        TRACE(kTraceWarn, "{} was not asked for, or was answered already", resourceId);
        return;
    }
    // An unreadable file is not stored but still counts as answered below. Start-up goes on, and
    // lookups in that file answer their paths.
    if (auto texts = parseTextFile(bytesView(bytes, size), fileName, true))
        m_xmlTestMappingDict.set(fileName, *texts);
    if (++m_currentIndex == static_cast<std::int32_t>(m_testFilesArr.size()))
        notifyCompletion();
}

void UITextManager::OnError(const std::string& resourceId, const std::uint8_t*, std::size_t)
{
    TRACE_LINE(kTraceErr, "Failed to get obj rd={}, category={}", resourceId, lastPathComponent(resourceId));
    if (m_pendingFiles.erase(resourceId) == 0)
        return;
    ConsoleLog::error(fmt::format("XML resource not found  :{} ", resourceId));
    // A failure counts like a success; otherwise a single missing file would keep the start-up
    // phase from being reported.
    if (++m_currentIndex == static_cast<std::int32_t>(m_testFilesArr.size()))
        notifyCompletion();
    showLoadingFailedOnce();
}

void UITextManager::showLoadingFailedOnce()
{
    // One popup says it all: its dismissal ends the process.
    if (m_loadingFailedShown)
        return;
    // Set before the presenter is looked up, so later failures stay silent here even if there was
    // none; OnError still logs each of them.
    m_loadingFailedShown = true;
    if (const auto& popups = ServerServices::current().popups)
        popups->showLoadingFailedPopUp();
    else
        ConsoleLog::error("a text file failed to load and no popup can say so");
}

void UITextManager::notifyCompletion()
{
    TRACE_SCOPE(kTraceInfo, "currentIndex={}, isPopulated={}", m_currentIndex, m_isPopulated);
    // Set before the report, so that a delayed getter called from inside it is answered at once
    // and does not join the queue.
    m_isPopulated = true;
    // Kept alive through the report: what it runs may replace the shared instance.
    auto self = shared_from_this();
    // The rule texts and the waiting setters come after this, so code that the report runs
    // directly does not find them filled in yet.
    StartupDone::reportOnce(m_initialLoadDone);
    auto game = ModelManager::getModelManagerInstance()->getModelAs<GameModel>(GameModel::kClassName);
    if (game && game->gameRules)
        applyGameRuleTexts(*game->gameRules);
    else
        TRACE(kTraceErr, "no game rules for the rule texts");
    std::vector<DelayedText> waiting;
    // The queue is emptied into a local list first, so the loop does not depend on the member
    // while the setters run code of their own.
    waiting.swap(m_delayed);
    for (const DelayedText& entry : waiting)
        entry.setText(textOf(entry.fileName, entry.keyPath));
}

// Each row ties a key of the UI file to the rules member it fills and to a fallback. A null
// fallback means that a missing text leaves its path in the member.
const std::vector<UITextManager::RuleText>& UITextManager::gameRuleTexts()
{
    using G = GameRulesVO;
    static const std::vector<RuleText> rows = {
        { "emailSubject", &G::emailSubject, nullptr },
        { "emailContent", &G::emailContent, nullptr },
        { "likeText", &G::likeString, nullptr },
        { "restartMessage", &G::restartMessage, nullptr },
        { "FBAlbumName", &G::FBAlbumName, nullptr },
        { "AppstoreURL", &G::appstoreLinkUrl, kDefaultAppstoreURL },
        { "AppstoreShortURL", &G::appstoreShortLinkUrl, kDefaultAppstoreShortURL },
        { "OpenFeintProductKey", &G::openfeintProductKey, "" },
        { "OpenFeintSecret", &G::openfeintSecret, "" },
        { "GenericFacebookWallpostImageURL", &G::genericFacebookWallpostImageURL, "newsfeeds/generic_viralpost.png" },
        { "LinkBodyFBDailybonusViral", &G::linkBodyFBDailybonusViral, nullptr },
        { "LinkBodyFBLevelUpViral", &G::linkBodyFBLevelUpViral, nullptr },
        { "LinkBodyFBFinalScoreViral", &G::linkBodyFBFinalScoreViral, nullptr },
        { "LinkBodyFBFinalScoreBlitzViral", &G::linkBodyFBFinalScoreBlitzViral, nullptr },
        { "LinkBodyFBWonderCompleteViral", &G::linkBodyFBWonderCompleteViral, nullptr },
        { "LinkBodyFBQuestCompleteViral", &G::linkBodyFBQuestCompleteViral, nullptr },
        { "LinkBodyInviteViral", &G::linkBodyInviteViral, nullptr },
        { "LinkBodyFBLoginViral", &G::linkBodyFBLoginViral, nullptr },
        { "LinkTitleFBDailybonusViral", &G::linkTitleFBDailybonusViral, nullptr },
        { "LinkTitleFBLevelUpViral", &G::linkTitleFBLevelUpViral, nullptr },
        { "LinkTitleFBFinalScoreViral", &G::linkTitleFBFinalScoreViral, nullptr },
        { "LinkTitleFBFinalScoreBlitzViral", &G::linkTitleFBFinalScoreBlitzViral, nullptr },
        { "LinkTitleFBWonderCompleteViral", &G::linkTitleFBWonderCompleteViral, nullptr },
        { "LinkTitleFBQuestCompleteViral", &G::linkTitleFBQuestCompleteViral, nullptr },
        { "LinkTitleInviteViral", &G::linkTitleInviteViral, nullptr },
        { "LinkTitleFBLoginViral", &G::linkTitleFBLoginViral, nullptr },
        { "LinkTitleFacebook", &G::linkTitleFacebook, "Tessaly on iPad" },
    };
    return rows;
}

void UITextManager::applyGameRuleTexts(GameRulesVO& rules) const
{
    for (const RuleText& row : gameRuleTexts()) {
        const std::string path = joined(kRulesClassName, row.key);
        std::string text = textOf(kUIFile, path);
        // textOf answers the path itself for a missing text, so equality means "not found".
        // Without a text, LinkTitleFacebook becomes "Tessaly on iPad", while likeText, having no
        // fallback, keeps its path.
        if (text == path && row.fallback)
            text = row.fallback;
        rules.*row.property = std::move(text);
    }
}

// Lookups

Value UITextManager::searchInDictionary(
    const Value& dictionary, const std::vector<std::string>& keys, std::size_t index)
{
    // Also ends a path that runs on past a text: for "a.b.c" with a string at "a.b", the third
    // step meets a value without keys and gives a null Value.
    if (!dictionary.isKeyed() || index >= keys.size())
        return Value();
    const Value* found = dictionary.find(keys[index]);
    if (!found)
        return Value();
    // The last key returns whatever is stored there, which is a whole dictionary when the path
    // names a group.
    if (index + 1 == keys.size())
        return *found;
    return searchInDictionary(*found, keys, index + 1);
}

// Answers the path itself when nothing is found, so a missing text shows up as its key. The result
// need not be a string; textOf deals with that.
Value UITextManager::getTextByKey(std::string_view fileName, std::string_view keyPath) const
{
    TRACE_LINE(kTraceVerb, "getTextByKey this={}, categoty={} keys={}", fmt::ptr(this), fileName, keyPath);
    Value found = searchInDictionary(m_xmlTestMappingDict[fileName], split(keyPath, "."), 0);
    return found.isNullish() ? Value(keyPath) : found;
}

std::string UITextManager::textOf(std::string_view fileName, std::string_view keyPath) const
{
    Value found = getTextByKey(fileName, keyPath);
    // A path that stops at a group finds a dictionary, which cannot be shown, so the path is
    // answered as for a missing text.
    return found.isString() ? found.asString() : std::string(keyPath);
}

// Keeps two cases apart for the getters below: none means there is no store, while a returned path
// means the store has no such text, perhaps because its file has not arrived.
std::optional<std::string> UITextManager::lookup(std::string_view fileName, std::string keyPath)
{
    auto store = existing();
    if (!store)
        return std::nullopt;
    return store->textOf(fileName, keyPath);
}

std::optional<std::string> UITextManager::getUITextByKey(std::string_view key, std::string_view className)
{
    // The class comes first in the path though the key comes first in the call: key "title" of
    // class "Shop" is looked up as "Shop.title".
    return lookup(kUIFile, joined(className, key));
}
// Takes the complete dotted path, unlike the getters that join a class name and a key.
std::optional<std::string> UITextManager::getTutorialTextByKey(std::string_view path)
{
    return lookup(kTutorialFile, std::string(path));
}
std::optional<std::string> UITextManager::getInteractiveTutorialTextByKey(
    std::string_view key, std::string_view className)
{
    return lookup(kInteractiveTutorialFile, joined(className, key));
}
std::optional<std::string> UITextManager::getMiscTextByKey(std::string_view key, std::string_view className)
{
    return lookup(kMiscFile, joined(className, key));
}
std::optional<std::string> UITextManager::getHogTextByKey(std::string_view key, std::string_view className)
{
    return lookup(kHogFile, joined(className, key));
}
std::optional<std::string> UITextManager::getIsoTextByKey(std::string_view key, std::string_view className)
{
    return lookup(kIsoFile, joined(className, key));
}
std::optional<std::string> UITextManager::getQuestTextByKey(std::string_view path)
{
    return lookup(kQuestsFile, std::string(path));
}
std::optional<std::string> UITextManager::getNewspaperTextByKey(std::string_view path)
{
    return lookup(kNewspaperFile, std::string(path));
}
std::optional<std::string> UITextManager::getSceneItemText(std::string_view mission, std::string_view path)
{
    // The mission's file is not part of the initial load; until downloadMissionItemsText has
    // brought it in, this answers the path.
    return lookup(itemFileName(mission), std::string(path));
}
std::optional<std::string> UITextManager::getCollectionsText(std::string_view path)
{
    return lookup(kCollectionsFile, std::string(path));
}
std::optional<std::string> UITextManager::getMissionTextByKey(std::string_view path)
{
    return lookup(kMissionsFile, std::string(path));
}
std::optional<std::string> UITextManager::getStoriesTextByKey(std::string_view path)
{
    return lookup(kStoriesFile, std::string(path));
}
std::optional<std::string> UITextManager::getSceneTextByKey(std::string_view path)
{
    return lookup(kScenesFile, std::string(path));
}
std::optional<std::string> UITextManager::getDecorationTextByKey(std::string_view path)
{
    return lookup(kDecorationsFile, std::string(path));
}
std::optional<std::string> UITextManager::getPanelTextByKey(std::string_view key, std::string_view panelName)
{
    // The separator carries the letter that begins the element name: panel "DataManager" and key
    // "1" give "DataManager.a1".
    return lookup(kPanelFile, joined(panelName, key, ".a"));
}
std::optional<std::string> UITextManager::getCrossTextByKey(std::string_view key, std::string_view type)
{
    // Here the key leads the path and the type follows, the reverse of the class getters: "game7"
    // and "title" give "game7.title".
    return lookup(kCrossPromotionsFile, joined(key, type));
}

// Game 7 is looked up as "game7.title". The offered title is used when there is no store, when the
// text is empty, or when the lookup only echoes the path.
std::string UITextManager::crossPromotedGameTitle(std::int64_t gameId, const std::string& offered)
{
    const std::string key = "game" + std::to_string(gameId);
    auto title = getCrossTextByKey(key, "title");
    // A text the store does not hold answers its own path.
    return title && !title->empty() && *title != key + ".title" ? *title : offered;
}

void UITextManager::delayed(std::function<void(const std::string&)> setText, std::string fileName, std::string keyPath)
{
    auto store = existing();
    // Without a store the setter is dropped and not called later, so the caller's text stays as it
    // was.
    if (!store || !setText)
        return;
    // The setter runs either inside this call or at the end of the initial load, so whatever it
    // captures must stay valid until then.
    if (store->m_isPopulated)
        setText(store->textOf(fileName, keyPath));
    else
        store->m_delayed.push_back({ std::move(setText), std::move(fileName), std::move(keyPath) });
}

void UITextManager::getUITextByKeyDelay(
    std::function<void(const std::string&)> setText, std::string_view key, std::string_view className)
{
    // The path is built into an owned string now, because the views passed in may no longer be
    // valid when the queue is served.
    delayed(std::move(setText), kUIFile, joined(className, key));
}

void UITextManager::getIsoTextByKeyDelay(
    std::function<void(const std::string&)> setText, std::string_view key, std::string_view className)
{
    delayed(std::move(setText), kIsoFile, joined(className, key));
}

// Mission item texts

void UITextManager::downloadMissionItemsText(const std::string& mission, std::weak_ptr<UITextManagerDelegate> delegate)
{
    TRACE_SCOPE(kTraceInfo, "this={}, mission items for {}", fmt::ptr(this), mission);
    // One delegate is held at a time, and weakly: a newer request takes the place of the earlier
    // one, and a delegate destroyed before the answer is just not told.
    m_delegate = std::move(delegate);
    if (!m_xmlTestMappingDict.isDictionary())
        m_xmlTestMappingDict = Value::dictionary();
    auto stream = ModelServices::current().resourceStream;
    if (!isUsableMissionName(mission) || !stream) {
        TRACE(kTraceErr, "no item texts can be loaded for '{}'", mission);
        // Copied so that this failure reaches the delegate of this request, even if another
        // request changes m_delegate before the later turn.
        std::weak_ptr<UITextManagerDelegate> told = m_delegate;
        later([told](UITextManager&) {
            if (auto waiting = told.lock())
                waiting->isXmlLoadFailed();
        });
        return;
    }
    m_currentSceneItemFile = itemFileName(mission);
    const std::string key = resourceKey(ProgramSettings::languageFolder(), m_currentSceneItemFile);
    // Entered before the request, so that an answer finds its entry to erase and the destructor
    // knows what to unregister.
    m_pendingItems[key] = stream;
    stream->stream(key, kMissionClassification, false, &m_itemSuccess, &m_itemFailure);
}

void UITextManager::OnMissionItemDownloadSuccess(
    const std::string& resourceId, const std::uint8_t* bytes, std::size_t size)
{
    TRACE_SCOPE(kTraceInfo, "mission items {}", resourceId);
    // Mission answers leave m_currentIndex alone: they are no part of the initial count and cannot
    // complete it.
    m_pendingItems.erase(resourceId);
    // Filed under the name that arrived, so that overlapping requests cannot swap their texts.
    const std::string fileName = lastPathComponent(resourceId);
    // No Newspaper wrapping here; an item file has to bring its own root element.
    if (auto texts = parseTextFile(bytesView(bytes, size), fileName, false))
        m_xmlTestMappingDict.set(fileName, *texts);
    m_isPopulated = true;
    if (auto delegate = m_delegate.lock())
        delegate->isXmlLoaded();
}

// Texts filed earlier for the same mission stay in the dictionary; a failed download removes only
// the pending entry.
void UITextManager::OnMissionItemDownloadError(const std::string& resourceId, const std::uint8_t*, std::size_t)
{
    TRACE_LINE(kTraceErr, "mission items failed: {}", resourceId);
    m_pendingItems.erase(resourceId);
    if (auto delegate = m_delegate.lock())
        delegate->isXmlLoadFailed();
}

} // namespace tessaly
