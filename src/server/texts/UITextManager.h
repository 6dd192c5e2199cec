#pragma once

#include "foundation/Value.h"
#include "server/assets/callback_proxy.h"
#include "server/boot/StartupDone.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class GameRulesVO;
class IResourceStream;
class UITextManagerDelegate;
class XmlElement;

// Every localised text of the game. At start it streams the fifteen text files of the language
// folder ("xml/<languageFolder><file>") through the resource stream manager, turns each into
// nested dictionaries and answers lookups by dotted key path; a missing text answers its own key
// path. When all files are in (loaded or failed) it reports the start-up's job done once and copies
// the game-rule texts into the game rules. A failed file shows the loading-failed popup, at most
// once per run. For a hidden-object scene it also loads one mission's item texts on request and
// tells its delegate. Main thread only.
class UITextManager : public std::enable_shared_from_this<UITextManager> {
public:
    static constexpr const char* kRulesClassName = "GameRulesTexts";
    static constexpr int kInitialClassification = 1;
    static constexpr int kMissionClassification = 0;

    UITextManager();
    ~UITextManager();
    UITextManager(const UITextManager&) = delete;
    UITextManager& operator=(const UITextManager&) = delete;

    // The store of the innermost server session that holds one, created on first use and kept
    // as long as that session.
    static std::shared_ptr<UITextManager> getSharedInstance();
    // That store, or none while it has not been created.
    static std::shared_ptr<UITextManager> existing();

    // The fifteen file names, in load order.
    static const std::vector<std::string>& fileNames();
    // "xml/" + language folder + file name.
    static std::string resourceKey(std::string_view languageFolder, std::string_view fileName);

    // Starts the initial load (once); `done` hears when every file is in.
    void initialize(StartupDone done = {});
    // The stream manager's answers for an initial file.
    void parseXMLnUpdate(const std::string& resourceId, const std::uint8_t* bytes, std::size_t size);
    void OnError(const std::string& resourceId, const std::uint8_t* bytes, std::size_t size);

    // The value at a dotted key path in one file (a text, or a group's dictionary), or the path.
    Value getTextByKey(std::string_view fileName, std::string_view keyPath) const;
    // The value under keys[index..] of the dictionary; null when a step finds nothing.
    static Value searchInDictionary(const Value& dictionary, const std::vector<std::string>& keys, std::size_t index);
    // Stores the element's children (texts and nested groups) under its local name in `target`.
    static void xmlParserHelper(const XmlElement& element, Value& target);
    // A file's texts, group by group; none (with the game's console line) for bytes that are not
    // UTF-8 or not XML. `wrap`: a text without "root" gets the newspaper wrapping first.
    static std::optional<Value> parseTextFile(std::string_view bytes, std::string_view fileName, bool wrap);
    // Every "<Newspaper>" becomes "<root><Newspaper>" and every "</Newspaper>" "</Newspaper></root>".
    static std::string wrapNewspaper(std::string_view text);

    // Loads "text_manager_items_<mission>.xml"; the delegate hears isXmlLoaded when it has been
    // handled, isXmlLoadFailed when it could not be loaded (or the name cannot name a file).
    void downloadMissionItemsText(const std::string& mission, std::weak_ptr<UITextManagerDelegate> delegate);
    void OnMissionItemDownloadSuccess(const std::string& resourceId, const std::uint8_t* bytes, std::size_t size);
    void OnMissionItemDownloadError(const std::string& resourceId, const std::uint8_t* bytes, std::size_t size);

    // The game-rule texts: text key, property, and the default when the text is missing (none:
    // the key path itself). In the order they are applied.
    struct RuleText {
        const char* key;
        std::optional<std::string> GameRulesVO::*property;
        const char* fallback;
    };
    static const std::vector<RuleText>& gameRuleTexts();
    static constexpr const char* kDefaultAppstoreURL = "https://apps.tessaly.example/app/tessaly-cn";
    static constexpr const char* kDefaultAppstoreShortURL = "https://tessaly.example/get";
    void applyGameRuleTexts(GameRulesVO& rules) const;

    // Lookups on the existing store (none while it does not exist). A path that ends on a group
    // answers the key path, since a group is not a text.
    static std::optional<std::string> getUITextByKey(std::string_view key, std::string_view className);
    static std::optional<std::string> getTutorialTextByKey(std::string_view path);
    static std::optional<std::string> getInteractiveTutorialTextByKey(std::string_view key, std::string_view className);
    static std::optional<std::string> getMiscTextByKey(std::string_view key, std::string_view className);
    static std::optional<std::string> getHogTextByKey(std::string_view key, std::string_view className);
    static std::optional<std::string> getIsoTextByKey(std::string_view key, std::string_view className);
    static std::optional<std::string> getQuestTextByKey(std::string_view path);
    static std::optional<std::string> getNewspaperTextByKey(std::string_view path);
    static std::optional<std::string> getSceneItemText(std::string_view mission, std::string_view path);
    static std::optional<std::string> getCollectionsText(std::string_view path);
    static std::optional<std::string> getMissionTextByKey(std::string_view path);
    static std::optional<std::string> getStoriesTextByKey(std::string_view path);
    static std::optional<std::string> getSceneTextByKey(std::string_view path);
    static std::optional<std::string> getDecorationTextByKey(std::string_view path);
    // "<panel>.a<key>": key "1" of "DataManager" is "DataManager.a1".
    static std::optional<std::string> getPanelTextByKey(std::string_view key, std::string_view panelName);
    // "<key>.<type>": an application's name, then "title" or "description".
    static std::optional<std::string> getCrossTextByKey(std::string_view key, std::string_view type);
    // A promoted game's title in the edition's words: "game<id>.title" of the cross-promotion
    // texts, else the title its offer carries.
    static std::string crossPromotedGameTitle(std::int64_t gameId, const std::string& offered);
    // Give the text to `setText` once the initial load has finished (at once when it has).
    // The setter must stay safe to call until then (capture the label weakly).
    static void getUITextByKeyDelay(
        std::function<void(const std::string&)> setText, std::string_view key, std::string_view className);
    static void getIsoTextByKeyDelay(
        std::function<void(const std::string&)> setText, std::string_view key, std::string_view className);

    // The text (or key path) of one file on this instance.
    std::string textOf(std::string_view fileName, std::string_view keyPath) const;

    bool isInitialized() const { return m_isInitialized; }
    bool isPopulated() const { return m_isPopulated; }
    std::int32_t currentIndex() const { return m_currentIndex; }
    const std::vector<std::string>& testFilesArr() const { return m_testFilesArr; }
    const Value& xmlTestMappingDict() const { return m_xmlTestMappingDict; }
    const std::string& currentSceneItemFile() const { return m_currentSceneItemFile; }

private:
    void UITextManagerInit();
    void notifyCompletion();
    void showLoadingFailedOnce();
    void later(std::function<void(UITextManager&)> work);
    static std::optional<std::string> lookup(std::string_view fileName, std::string keyPath);
    static void delayed(std::function<void(const std::string&)> setText, std::string fileName, std::string keyPath);

    std::weak_ptr<UITextManagerDelegate> m_delegate;
    std::vector<std::string> m_testFilesArr;
    Value m_xmlTestMappingDict;
    bool m_isInitialized = false;
    StartupDone m_initialLoadDone;
    bool m_isPopulated = false;
    std::string m_currentSceneItemFile;
    std::int32_t m_currentIndex = 0;
    bool m_loadingFailedShown = false;

    callback_proxy<UITextManager> success;
    callback_proxy<UITextManager> failure;
    callback_proxy<UITextManager> m_itemSuccess;
    callback_proxy<UITextManager> m_itemFailure;
    // Keys not yet answered, with the manager asked (to withdraw from when freed).
    std::map<std::string, std::weak_ptr<IResourceStream>> m_pendingFiles; // initial files
    std::map<std::string, std::weak_ptr<IResourceStream>> m_pendingItems; // mission item texts
    struct DelayedText {
        std::function<void(const std::string&)> setText;
        std::string fileName, keyPath;
    };
    std::vector<DelayedText> m_delayed;
};

} // namespace tessaly
