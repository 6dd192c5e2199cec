#include "quests/CharacterConversationController.h"

#include "server/Logger/TraceLog.h"

namespace tessaly {

namespace {

std::shared_ptr<CharacterConversationController>& conversationSlot()
{
    static std::shared_ptr<CharacterConversationController> controller;
    return controller;
}

} // namespace

std::shared_ptr<CharacterConversationController> CharacterConversationController::getInstance()
{
    auto& slot = conversationSlot();
    if (!slot)
        slot = std::make_shared<CharacterConversationController>();
    slot->view()->setHidden(false);
    return slot;
}

void CharacterConversationController::resetSharedInstanceForTests()
{
    conversationSlot().reset();
}

CharacterConversationController::CharacterConversationController() = default;

void CharacterConversationController::showNormalCharacterConversion(
    bool show, const Value& data, std::weak_ptr<CharacterConversationControllerDelegate> d, int type)
{
    if (!show)
        return;
    if (!d.expired())
        delegate = std::move(d);
    isInterstitialMode = false;
    questType = type;
    showCharacterConversionWithData(data);
}

void CharacterConversationController::showInterstitialCharacterConversion(
    bool show, const Value& data, std::weak_ptr<CharacterConversationControllerDelegate> d, int type)
{
    if (!show)
        return;
    if (!d.expired())
        delegate = std::move(d);
    isInterstitialMode = true;
    interstitialType = type;
    showCharacterConversionWithData(data);
}

void CharacterConversationController::showCharacterConversionWithData(const Value& data)
{
    dataDic = data;
    TRACE_LINE(kTraceInfo, "dialogue overlay not drawn yet: closes at once");
    if (auto told = delegate.lock())
        told->viewClosed(dataDic, isInterstitialMode ? interstitialType : questType);
}

void CharacterConversationController::nextButtonTouched() { }
void CharacterConversationController::doneButtonTouched() { }
void CharacterConversationController::animationStopped() { }

std::string CharacterConversationController::artNameFor(const std::string& speaker, const std::string&)
{
    return speaker + ".png";
}

bool CharacterConversationController::flipIsTrue(const std::string& flip)
{
    return flip == "true";
}

std::string CharacterConversationController::pageText(const std::string& raw)
{
    return raw;
}

bool CharacterConversationController::reloadLayout()
{
    return true;
}

} // namespace tessaly
