#pragma once

#include "shell/basegrid/BaseGridView.h"
#include "ui/LayoutOwner.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class Label;
class SocialUser;
class View;

// A network's section of the invite screen: a title, a hint and a grid of the
// network's friends not yet invited (user tiles), refreshed whenever the social manager's people
// change. A section of a network without friends in the game (provider 0) shows only its texts.
class InviteSection : public BaseGridView, public LayoutOwner {
public:
    static constexpr const char* kLayoutName = "InviteSection";

    ~InviteSection() override;

    // The section's friends again from the social manager.
    void updateTableData();
    const std::vector<std::shared_ptr<SocialUser>>& shownFriends() const { return m_shown; }
    int provider() const { return m_provider; }

    std::shared_ptr<View> view;
    std::shared_ptr<Label> titleText, hintText, emptyText;

protected:
    InviteSection();
    // Loads the layout; texts are keys 1 (title), 2 (hint) and 3 (nobody to invite) of the panel.
    bool initSection(int provider, const std::string& texts, const std::string& identifier);

private:
    int m_provider = 0;
    std::vector<std::shared_ptr<SocialUser>> m_shown;
};

} // namespace tessaly
