/*
 * Gives two pure virtuals bodies that implementers reach only by an explicit call; key 12 missing
 * from table "hud" reads as "hud.a12".
 */
#include "garden/world/IGardenEditHost.h"

#include "server/texts/UITextManager.h"

namespace tessaly {

std::string IGardenEditHost::panelText(int key, const std::string& table) const
{
    const std::string number = std::to_string(key);
    return UITextManager::getPanelTextByKey(number, table).value_or(table + ".a" + number);
}

std::optional<std::string> IGardenEditHost::titleOfDecoration(const std::string& name) const
{
    (void)name;
    return std::nullopt;
}

} // namespace tessaly
