/*
 * Decodes building definitions, orders them for the drawer and copies them for upgraded art.
 * Decoding runs the field table, in which one row composes the art address, and then derives the
 * base model's key and height from decoded texts. The ordering first sorts keys of mixed type into
 * ranks and compares values only within a rank.
 */
#include "server/vo/DecorationVO.h"

#include "amf/KeyedDecoder.h"
#include "foundation/StringUtils.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace tessaly {

namespace {

using D = DecorationVO;

// Text is the default kind, so a row below that names no kind keeps the server's value as text.
template <class T> RecordField<D> f(const char* key, T D::*member, ReadKind kind = ReadKind::Text)
{
    return recordField<D>(key, member, kind);
}

// The art address: a folder-and-file of the resource path; garden expansions have no art.
RecordField<D> artAddress()
{
    // This row carries its own decode and value functions because the member is composed, not
    // copied, and depends on a second field.
    RecordField<D> field { "resource_path", ReadKind::ArtAddress, 0, {}, {} };
    // A path "temple" gives "img/buildings/temple/temple.bld". Without a path, an expansion gets
    // an empty address and other kinds get none, so the two cases stay distinguishable. The test
    // reads record.kind, so "kind" must be decoded before this row.
    field.decode = [](D& record, const KeyedDecoder& decoder) {
        auto path = decoder.decodeString("resource_path");
        if (path && !path->empty())
            record.m_asset_url = "img/buildings/" + *path + "/" + *path + ".bld";
        else if (intValue(record.kind.value_or("")) == wireNumber(DecorationKind::Expansion))
            record.m_asset_url = std::string();
        else
            record.m_asset_url.reset();
    };
    // Yields the composed address, not the path as sent.
    field.value = [](const D& record) { return fieldValue(record.m_asset_url); };
    return field;
}

} // namespace

const RecordFieldTable<DecorationVO>& DecorationVO::fields()
{
    // Keep "kind" above artAddress(), which reads it. "width" bypasses f() because m_width belongs
    // to the base class, and a pointer to a base member does not match f()'s parameter type.
    static const RecordFieldTable<D> table = {
        f("did", &D::did),
        f("name", &D::name),
        f("kind", &D::kind),
        f("source_info", &D::source_info),
        f("art_extension", &D::art_extension),
        artAddress(),
        f("is_upgradable", &D::is_upgradable),
        f("image_path", &D::image_path),
        recordField<D>("width", &BaseBuildingStaticDataModel::m_width, ReadKind::ObjectInteger),
        f("length", &D::length),
        f("unlock_level", &D::unlock_level),
        f("available_in_shop", &D::available_in_shop),
        f("is_gift", &D::is_gift),
        f("xp", &D::xp),
        f("ingame_cash_cost", &D::ingame_cash_cost),
        f("real_cash_cost", &D::real_cash_cost),
        f("unlock_cost", &D::unlock_cost),
        f("sn_cash_cost_avail", &D::sn_cash_cost_avail),
        f("animated", &D::animated),
        f("hint_z_pos", &D::hint_z_pos),
        f("display_mode", &D::display_mode),
        f("construction_mode", &D::construction_mode),
        f("can_be_solo", &D::can_be_solo),
        f("can_rotate", &D::can_rotate),
        f("default_frame_label", &D::default_frame_label),
        f("max_stages", &D::max_stages),
        f("requires", &D::requires_),
        f("reputation", &D::reputation),
        f("energy_cap", &D::energy_cap),
        f("is_new", &D::is_new),
        f("build_time", &D::build_time),
        f("instant_finish_cash", &D::instant_finish_cash),
        f("neighbor_req", &D::neighbor_req, ReadKind::IntegerText),
        f("display_order", &D::display_order, ReadKind::Object),
        f("wonder_stages", &D::wonder_stages, ReadKind::Object),
        f("subkind", &D::sub_kind),
        f("en_US", &D::en_US),
        f("es_LA", &D::es_LA),
        f("fr_FR", &D::fr_FR),
        f("de_DE", &D::de_DE),
        f("ru_RU", &D::ru_RU),
        f("nl_NL", &D::nl_NL),
        f("pl_PL", &D::pl_PL),
        f("title", &D::title),
        f("desc", &D::desc),
        f("disposition", &D::disposition),
        f("is_crystal_building", &D::m_isCrystalBuilding, ReadKind::Bool),
    };
    return table;
}

DecorationVO::DecorationVO(const KeyedDecoder& decoder)
{
    decodeFields(*this, decoder, fields());
    // Both lines read members that decodeFields has just filled, so they must follow it. A length
    // of "3" gives m_height 3, while the text itself stays in length.
    m_key = did;
    m_height = intValue(length.value_or(""));
}

namespace {

// The value of a number, or of a text that is wholly a decimal number ("10", " 2.5 ", "-3").
std::optional<double> numberIn(const Value& value)
{
    if (value.isNumber() || value.isBool())
        return value.asDouble();
    if (!value.isString())
        return std::nullopt;
    std::string_view text = value.asString();
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    // std::from_chars accepts a leading minus but no plus, so "+5" would be refused without this
    // step.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The end check rejects texts that are numeric only at the start, such as "10abc"; the finite
    // check rejects "inf" and "nan", which from_chars parses. A NaN would break the ordering, as
    // it is neither below nor above any number.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(number))
        return std::nullopt;
    return number;
}

template <class T> int order(const T& a, const T& b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

} // namespace

int DecorationVO::compareDisplayOrder(const Value& a, const Value& b)
{
    // Ranks: missing, then numbers, then other texts.
    auto rank = [](const Value& v, const std::optional<double>& n) { return v.isNullish() ? 0 : n ? 1 : 2; };
    // "9" against the number 10: both have rank 1, and 9 < 10 gives -1. A missing key against
    // "abc" compares rank 0 with rank 2 and also gives -1.
    const auto na = numberIn(a), nb = numberIn(b);
    const int ra = rank(a, na), rb = rank(b, nb);
    if (ra != rb)
        return order(ra, rb);
    if (ra == 1)
        return order(*na, *nb);
    if (ra == 2)
        return order(stringValueOf(a), stringValueOf(b));
    return 0;
}

bool DecorationVO::displaysBefore(const DecorationVO& a, const DecorationVO& b)
{
    // Equal keys give false both ways, as the standard sorting algorithms require of a comparison.
    return compareDisplayOrder(a.display_order, b.display_order) < 0;
}

std::shared_ptr<DecorationVO> DecorationVO::initWithDecorationVO(const DecorationVO& source)
{
    auto copy = std::make_shared<DecorationVO>();
    // Copy everything, then put back what the copy does not take over.
    static_cast<DecorationVO&>(*copy) = source;
    // A fresh object supplies the defaults, so the resets follow the base class if its initial
    // values change. Footprint and art address are not reset and stay those of the source.
    const DecorationVO defaults;
    copy->m_key = source.did;
    copy->m_isCrystalBuilding = false;
    copy->m_id = defaults.m_id;
    copy->m_title = defaults.m_title;
    copy->m_buildingHeight = defaults.m_buildingHeight;
    return copy;
}

} // namespace tessaly
