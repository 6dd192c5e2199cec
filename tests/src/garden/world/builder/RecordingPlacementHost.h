/*
 * Records each request made of the placement host as one text line in call order, and answers its
 * queries from public fields that a test sets beforehand. Commands append to log, and popup data
 * and posts are also kept whole, so a test can compare the sequence first and then look into the
 * details. Queries leave no line, so asking about the login or the language folder does not
 * disturb an exact comparison of the log.
 */
#pragma once

#include "garden/world/IPlacementHost.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tessaly::test {

// Everything the placement confirmation asks outside the garden, written down as lines
// ("award 1 2 0 1 1 -5", "popup NotEnoughGoldSilverPopUp", ...).
class RecordingPlacementHost final : public IPlacementHost {
public:
    void addAwardEffect(float x, float z, double delay, int effect, int icon, const std::string& text) override
    {
        // Position and delay are cut to whole numbers, so a delay of 2.5 would read as 2 and lines
        // stay free of decimals.
        log.push_back("award " + std::to_string(int(x)) + " " + std::to_string(int(z)) + " "
            + std::to_string(int(delay)) + " " + std::to_string(effect) + " " + std::to_string(icon) + " " + text);
    }
    void showPopup(const std::string& className, const Value& data) override
    {
        log.push_back("popup " + className);
        popupData = data;
    }
    void showShortage(int type) override
    {
        // The line is the same for each kind of shortage; the type is found only in popupData.
        log.push_back("popup NotEnoughGoldSilverPopUp");
        popupData = Value::dictionary({ { "type", type } });
    }
    void updateReputationGain() override { log.push_back("reputationGain"); }
    void newSceneUnlockCheck(int reputation, int pending, bool complete) override
    {
        // The flag is written as 1 or 0, as in "unlockCheck 12 22 1".
        log.push_back("unlockCheck " + std::to_string(reputation) + " " + std::to_string(pending) + " "
            + std::to_string(complete));
    }
    bool secondAnubisHandled() const override { return secondAnubis; }
    bool isDeveloperBuild() const override { return developer; }
    void showWonderCompletePopUp(const std::string& title, const std::string& image) override
    {
        log.push_back("wonderComplete " + title + " " + image);
    }
    void closeWonderCompletePopUp() override { log.push_back("closeWonderComplete"); }
    void showPostPreview(const WonderPost& post, const std::string& linkTitle) override
    {
        log.push_back("preview " + linkTitle);
        lastPost = post;
    }
    std::string languageFolder() const override { return folder; }
    std::string decideWhichUrl(const std::string& key) const override { return "http://cdn/" + key; }
    bool microblogPost(const std::string& text, const std::string& imageUrl) override
    {
        // Logged before the result is returned, so a refused post leaves its line as well.
        log.push_back("microblog " + text + " " + imageUrl);
        return microblogReady;
    }
    bool isSocialLoggedIn() const override { return socialLoggedIn; }
    void uploadGardenPicture() override { log.push_back("uploadGarden"); }
    void postToFirstBoard(const WonderPost& post) override
    {
        log.push_back("board " + post.linkBody);
        lastPost = post;
    }
    void logViralMessage() override { log.push_back("viral"); }
    void showSocialLogin() override { log.push_back("socialLogin"); }

    // Matches a whole line, not a prefix: "award" alone finds nothing.
    bool has(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

    std::vector<std::string> log;
    // Holds the data of the latest popup only; a later popup or shortage replaces it.
    Value popupData;
    WonderPost lastPost;
    bool secondAnubis = false, developer = false, microblogReady = true, socialLoggedIn = true;
    std::string folder = "zh_cn/";
};

} // namespace tessaly::test
