#pragma once

#include "SocialManagerFixture.h"
#include "server/vo/LevelDefinitionVO.h"
#include "services/AddressBook.h"
#include "shell/basegrid/BaseGridTileView.h"
#include "social/FreeInviteTile.h"
#include "social/InviteSupport.h"
#include "social/InviteTileManager.h"
#include "social/UserTileView.h"
#include "ui/ResourcePaths.h"
#include "ui/TextField.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly::test {

// A mail composer that can or cannot send; nothing is shown.
class SilentComposer : public MessageComposer {
public:
    explicit SilentComposer(bool canMail)
        : m_canMail(canMail)
    {
    }
    bool canSendMail() const override { return m_canMail; }
    bool canSendText() const override { return false; }
    std::uint64_t presentMail(const MailDraft&, MailDone) override { return nextHandle(); }
    std::uint64_t presentText(const TextDraft&, TextDone) override { return nextHandle(); }
    void dismiss(std::uint64_t) override { }

private:
    bool m_canMail;
};

// The invite pages over their real layouts (texts are their keys: no text store is loaded), the
// five scriptable providers answering on the next pass, the reward and bind actions recorded, the
// analytics game actions collected, and a level table of 12 levels 100 experience apart.
class InvitePagesFixture : public SocialManagerFixture {
protected:
    InvitePagesFixture()
    {
        ResourcePaths::addFolder(TESSALY_RESOURCES_DIR);
        BaseGridTileView::registry().add<UserTileView>(UserTileView::kClassName);
        BaseGridTileView::registry().add<FreeInviteTile>(FreeInviteTile::kClassName);
        auto actions = ActionManager::sharedInstance();
        for (const char* name : { "CollectRewardAction" })
            actions->registerAction(name, [this, name] { return std::make_shared<RecordedAction>(started, name); });
        auto views = ViewManager::sharedInstance();
        for (const char* name : { "FirstFacebookLoginPopUp", "SocialPostPreviewPopup" })
            views->registerPopupClass(name, [this, name] { return std::make_shared<LoggedPanel>(popups, name); });
        m_previousTrack = invite::setTrackObserver(
            [this](const invite::TrackedAction& a) { tracked.push_back(a.context + " " + a.action); });
        m_previousComposer
            = MessageComposer::installFactory([this] { return std::make_shared<SilentComposer>(canMail); });
        SocialSession::release(m_social->inviteTiles());
        for (int level = 1; level <= 12; ++level) {
            auto row = std::make_shared<LevelDefinitionVO>();
            row->level = Value(level);
            row->required_xp = std::to_string((level - 1) * 100);
            game->levelDefinitionArray.push_back(row);
        }
        addTheFive();
        for (auto& [bit, fake] : fakes)
            fake->script("sendInviteToUsers", Answer::never());
    }
    ~InvitePagesFixture() override
    {
        if (auto field = TextField::currentEditor())
            field->resignFirstResponder(true);
        SocialSession::release(m_social->inviteTiles());
        MessageComposer::installFactory(m_previousComposer);
        invite::setTrackObserver(m_previousTrack);
    }

    // A network user with an e-mail address (for the address book) and names.
    static std::shared_ptr<KIVUser> person(int bit, const char* id, const char* first, const char* last = "")
    {
        auto user = networkUser(bit, id, first, last);
        if (bit == KIV::kAddressBook)
            user->setContactData(std::string(id) + "@mail.test", KIVUser::kEmail);
        return user;
    }
    static Value usersValue(const std::vector<std::shared_ptr<KIVUser>>& users)
    {
        Value list = Value::array();
        for (const auto& user : users)
            list.append(KIVUser::toValue(user));
        return list;
    }
    // Lets the facade's answers arrive.
    void settle() { advance(0.01); }

    bool canMail = true;
    std::vector<std::string> tracked;

private:
    invite::TrackObserver m_previousTrack;
    MessageComposer::Factory m_previousComposer;
};

} // namespace tessaly::test
