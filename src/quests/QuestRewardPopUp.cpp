#include "quests/QuestRewardPopUp.h"

#include "quests/QuestObject.h"
#include "quests/QuestPopupData.h"
#include "store/FeatureTile.h"

namespace tessaly {

Value QuestRewardPopUp::dataForQuest(std::shared_ptr<QuestObject> quest)
{
    return QuestPopupData::forQuest(std::move(quest));
}

std::string QuestRewardPopUp::getRewardNameByID(const std::string&)
{
    return {};
}

QuestRewardPopUp::QuestRewardPopUp() = default;
QuestRewardPopUp::~QuestRewardPopUp() = default;

bool QuestRewardPopUp::initWithDict(const Value& data)
{
    BasePanel::initWithDict(data);
    qObj = QuestPopupData::questFrom(data);
    return true;
}

void QuestRewardPopUp::closeButtonClicked()
{
    close();
}
void QuestRewardPopUp::viralTellFriendsButtonPressed() { }
void QuestRewardPopUp::viralPreviewButtonPressed() { }
IQuestPopupHost::Post QuestRewardPopUp::getPostInfo() const
{
    return {};
}
void QuestRewardPopUp::sendViralPost(IQuestPopupHost::Post) { }
void QuestRewardPopUp::loginToFacebook() { }
void QuestRewardPopUp::showTutorialStepAndCheckForSceneUnlock() { }
void QuestRewardPopUp::applyRewards() { }

} // namespace tessaly
