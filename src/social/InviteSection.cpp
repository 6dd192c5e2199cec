/*
 * Fills a grid with the people of one network who can still be invited. initSection loads the
 * layout, prepares the grid, sets the texts and then calls updateTableData, which later
 * notifications from the social manager call again. The list m_shown and the grid's tiles are
 * rebuilt together, in the same order.
 */
#include "social/InviteSection.h"

#include "foundation/DeviceInfo.h"
#include "foundation/NotificationCenter.h"
#include "server/Logger/TraceLog.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "social/SocialManager.h"
#include "social/SocialUser.h"
#include "social/UserTileView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"
#include "ui/TableView.h"
#include "ui/View.h"

namespace tessaly {

InviteSection::InviteSection()
{
    outlet("view", view);
    outlet("titleText", titleText);
    outlet("hintText", hintText);
    outlet("emptyText", emptyText);
}

InviteSection::~InviteSection()
{
    // The observer is registered under this address, so it has to be removed before the object
    // goes.
    NotificationCenter::defaultCenter().removeObserver(this);
}

bool InviteSection::initSection(int provider, const std::string& texts, const std::string& identifier)
{
    // Stored first because updateTableData, called at the end, chooses its people by it.
    m_provider = provider;
    auto loaded = LayoutLoader::load(kLayoutName, *this);
    if (!loaded || !view) {
        TRACE_LINE(kTraceErr, "the {} section has no layout: {}", identifier, loaded ? "no view" : loaded.error());
        return false;
    }
    view->setAccessibilityIdentifier(identifier);
    const bool pad = DeviceInfo::current()->isPad();
    if (!initializeTableView(*view, pad ? 5 : 3, pad ? 64 : 100, 430, pad ? 100 : 150, UserTileView::kClassName))
        return false;
    titleText->setText(BasePanel::panelText(1, texts));
    hintText->setText(BasePanel::panelText(2, texts));
    emptyText->setText(BasePanel::panelText(3, texts));
    ViewManager::setCustomFontAndShadow(*view);
    if (provider != 0) {
        // The section must already be owned by a shared_ptr here. The handler keeps a weak
        // pointer, so the registration does not hold the section alive.
        std::weak_ptr<InviteSection> weak = std::static_pointer_cast<InviteSection>(shared_from_this());
        NotificationCenter::defaultCenter().addObserver(
            SocialManager::kSocialUserDataUpdated, nullptr, this, [weak](const Notification&) {
                if (auto section = weak.lock())
                    section->updateTableData();
            });
    }
    updateTableData();
    return true;
}

void InviteSection::updateTableData()
{
    m_shown.clear();
    // Provider 0 skips the query, so its list stays empty and emptyText stays visible.
    if (m_provider != 0)
        m_shown = SocialManager::sharedInstance()->getUninvitedSocialUsersWithKIV(m_provider);
    std::vector<Value> items;
    for (const auto& person : m_shown)
        items.push_back(SocialUserTile::toValue(person));
    setTiles(std::move(items));
    emptyText->setHidden(!m_shown.empty());
    tableView()->reloadData();
}

} // namespace tessaly
