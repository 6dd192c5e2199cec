/*
 * Decodes the server's user row from one table with two sorts of field. Identity fields are read
 * as optional texts, and all the others as converted integers. The two small helpers in fields()
 * fix the read kind by member type, so a row cannot pair a text member with an integer read.
 */
#include "server/vo/UserEntity.h"

#include "amf/KeyedDecoder.h"

namespace tessaly {

const RecordFieldTable<UserEntity>& UserEntity::fields()
{
    using U = UserEntity;
    auto text = [](const char* key, std::optional<std::string> U::*member) {
        return recordField<U>(key, member, ReadKind::Text);
    };
    // Counts start at -1 and read as -1 when missing, so 0 remains a real amount: a player with no
    // energy gives 0, a reply without the key gives -1.
    auto count = [](const char* key, std::int32_t U::*member) {
        return recordField<U>(key, member, ReadKind::ConvertedInteger);
    };
    // Keys and members mostly share a name, but "uid" fills userId and "create_date" fills
    // createDate.
    static const RecordFieldTable<U> table = {
        text("uid", &U::userId),
        text("first_name", &U::first_name),
        text("last_name", &U::last_name),
        text("email", &U::email),
        text("locale", &U::locale),
        count("xp", &U::xp),
        count("energy", &U::energy),
        count("max_energy", &U::max_energy),
        count("energy_cans", &U::energy_cans),
        count("flash", &U::flash),
        count("photo", &U::photo),
        count("thermometer", &U::thermometer),
        count("goggles", &U::goggles),
        count("ingame_cash", &U::ingame_cash),
        count("real_cash", &U::real_cash),
        count("disposition", &U::disposition),
        count("create_date", &U::createDate),
        count("last_login_date", &U::last_login_date),
        count("last_energy_regen_date", &U::last_energy_regen_date),
        count("interactive_tutorials", &U::interactive_tutorials),
        count("reputation", &U::reputation),
        count("max_reputation", &U::max_reputation),
        count("come_back_count", &U::come_back_count),
        count("daily_bonus_timestamp", &U::daily_bonus_timestamp),
        count("status", &U::status),
        count("tutorial_stage", &U::tutorial_stage),
    };
    return table;
}

UserEntity::UserEntity(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
}

} // namespace tessaly
