/*
 * Produces the demo store's content from a table of products, a table of texts and a few drawn
 * pictures. addTo derives the two product lists and the store's product file from kProducts, then
 * adds the offer wall, a player record and the pictures, stopping at the first failure and
 * returning its status. The texts are not written here: texts() exposes kStoreTexts, and
 * DemoTexts::fileXml merges its rows into the text files. The offer ids tie the two halves
 * together and must match.
 */
#include "DemoStore.h"

#include "ContentLayout.h"
#include "PngCanvas.h"
#include "foundation/PropertyList.h"
#include "foundation/Value.h"

#include <nlohmann/json.hpp>

#include <string>

namespace tessaly::content {

namespace {

// One pack of gold. The start of id decides which region's list it joins, and locale carries both
// the language and the currency in which price counts.
struct DemoProduct {
    const char* id;
    const char* title;
    double price;
    const char* locale;
};

// The number that ends an id is the gold named in the title, as in 52. Both regions have a pack of
// 240, so only the prefix keeps those two ids apart. Table order is also the order of the lists
// and of products.json.
constexpr DemoProduct kProducts[] = {
    { "Cn.Osterlin.Tessaly.GoldPurchase.10", "一小袋金币（10 金币）", 6, "zh_CN@currency=CNY" },
    { "Cn.Osterlin.Tessaly.GoldPurchase.52", "一袋金币（52 金币）", 30, "zh_CN@currency=CNY" },
    { "Cn.Osterlin.Tessaly.GoldPurchase.116", "一盒金币（116 金币）", 68, "zh_CN@currency=CNY" },
    { "Cn.Osterlin.Tessaly.GoldPurchase.240", "一箱金币（240 金币）", 128, "zh_CN@currency=CNY" },
    { "Cn.Osterlin.Tessaly.GoldPurchase.600", "一桶金币（600 金币）", 328, "zh_CN@currency=CNY" },
    { "Cn.Osterlin.Tessaly.GoldPurchase.1250", "一车金币（1250 金币）", 648, "zh_CN@currency=CNY" },
    { "Tw.Osterlin.Tessaly.GoldPurchase.4", "一小袋金幣（4 金幣）", 30, "zh_TW@currency=TWD" },
    { "Tw.Osterlin.Tessaly.GoldPurchase.20", "一袋金幣（20 金幣）", 150, "zh_TW@currency=TWD" },
    { "Tw.Osterlin.Tessaly.GoldPurchase.42", "一盒金幣（42 金幣）", 300, "zh_TW@currency=TWD" },
    { "Tw.Osterlin.Tessaly.GoldPurchase.85", "一箱金幣（85 金幣）", 590, "zh_TW@currency=TWD" },
    { "Tw.Osterlin.Tessaly.GoldPurchase.240", "一桶金幣（240 金幣）", 1490, "zh_TW@currency=TWD" },
    { "Tw.Osterlin.Tessaly.GoldPurchase.500", "一車金幣（500 金幣）", 2990, "zh_TW@currency=TWD" },
};

// A row holds category, group, key and the text in Simplified and Traditional Chinese. The
// category has to be one that DemoTexts writes, here panel or ui, or the row ends up in no file.
constexpr DemoText kStoreTexts[] = {
    { "panel", "MonetizationViewController", "a1", { "购买金币", "購買金幣" } },
    { "panel", "MonetizationViewController", "a2", { "购买金币", "購買金幣" } },
    { "panel", "MonetizationViewController", "a3", { "免费金币", "免費金幣" } },
    { "panel", "MonetizationViewController", "a4", { "购买失败", "購買失敗" } },
    { "panel", "MonetizationViewController", "a5", { "这次购买没有完成，没有扣款。", "這次購買沒有完成，沒有扣款。" } },
    { "panel", "MonetizationViewController", "a6", { "确定", "確定" } },
    { "panel", "MonetizationViewController", "a7", { "请稍候……", "請稍候……" } },
    { "panel", "MonetizationTile", "a1", { "仅需 ", "僅需 " } },
    { "panel", "MonetizationTile", "a2", { "即可获得", "即可獲得" } },
    { "ui", "CoinExchangePopup", "buyGold", { "购买", "購買" } },
    { "ui", "CoinExchangePopup", "exchange", { "兑换", "兌換" } },
    { "ui", "CoinExchangePopup", "title", { "金币换银币", "金幣換銀幣" } },
    { "panel", "EnergyTile", "a1", { "购买", "購買" } },
    { "panel", "EnergyTile", "a2", { "体力", "體力" } },
    { "panel", "EnergyTile", "a3", { "使用", "使用" } },
    { "panel", "NotEnoughEnergyPopUp", "a1", { "补充体力", "補充體力" } },
    { "panel", "NotEnoughEnergyPopUp", "a2",
        { "体力会慢慢恢复，也可以用金币马上补满。", "體力會慢慢恢復，也可以用金幣馬上補滿。" } },
    { "panel", "NotEnoughEnergyPopUp", "a3", { "购买体力", "購買體力" } },
    { "panel", "NotEnoughEnergyPopUp", "a4", { "你的金币：", "你的金幣：" } },
    // The offer wall of the free-gold tab: each offer under its id, its reward and its button.
    { "ui", "OfferWall", "wall_survey", { "完成一份问卷调查", "完成一份問卷調查" } },
    { "ui", "OfferWall", "wall_video", { "观看一段视频", "觀看一段影片" } },
    { "ui", "OfferWall", "wall_app", { "试玩一款新游戏", "試玩一款新遊戲" } },
    { "ui", "OfferWall", "gold_reward", { "+%d 金币", "+%d 金幣" } },
    { "ui", "OfferWall", "complete", { "完成", "完成" } },
    { "ui", "OfferWall", "completed", { "已完成", "已完成" } },
};

// A bolt of energy on a coloured disc; the larger packs carry more bolts.
std::string energyPack(int bolts, Rgba disc)
{
    PngCanvas canvas(100, 100);
    // Painting order matters: the dark disc of radius 46 comes first, and the coloured one of 42
    // then covers all but a rim of 4 pixels.
    canvas.fillEllipse(50, 50, 46, 46, Rgba { 60, 60, 40 });
    canvas.fillEllipse(50, 50, 42, 42, disc);
    for (int i = 0; i < bolts; ++i) {
        // Spreads the bolts 18 pixels apart around the centre: 2 bolts give -9 and 9, 4 give -27,
        // -9, 9 and 27. Dividing by 2.0 keeps the half; whole-number division would shift an even
        // count to the right. With 4 bolts the corners span x 11 to 89, within the disc's width; a
        // fifth would reach x 2, past its edge at 8.
        const int dx = (i - (bolts - 1) / 2.0) * 18;
        canvas.fillTriangle(56 + dx, 18, 38 + dx, 54, 52 + dx, 54, Rgba { 255, 236, 90 });
        // Starts at y 48, above the upper triangle's base at 54, so that the two halves join into
        // one bolt.
        canvas.fillTriangle(46 + dx, 48, 62 + dx, 48, 42 + dx, 84, Rgba { 255, 236, 90 });
    }
    return canvas.png();
}

std::string tabBase(bool on)
{
    PngCanvas canvas(160, 56);
    canvas.verticalGradient(
        on ? Rgba { 255, 226, 130 } : Rgba { 196, 160, 100 }, on ? Rgba { 214, 150, 40 } : Rgba { 140, 100, 50 });
    return canvas.png();
}

std::string arrow()
{
    PngCanvas canvas(60, 40);
    canvas.fillRect(4, 14, 32, 12, Rgba { 90, 150, 60 });
    // The head starts at x 34, two pixels inside the shaft that ends at 36, and its tip at y 20 is
    // level with the shaft's middle.
    canvas.fillTriangle(34, 4, 56, 20, 34, 36, Rgba { 90, 150, 60 });
    return canvas.png();
}

std::string productList(const char* region)
{
    Value list = Value::array();
    // rfind with position 0 can match only at the very start, which makes this a prefix test:
    // "Cn." picks the first six products and "Tw." the other six.
    for (const DemoProduct& product : kProducts)
        if (std::string(product.id).rfind(region, 0) == 0)
            list.append(Value(product.id));
    auto xml = PropertyList::toXml(list);
    return xml ? *xml : std::string();
}

} // namespace

std::span<const DemoText> DemoStore::texts()
{
    return kStoreTexts;
}

Status DemoStore::addTo(ContentBuilder& builder)
{
    if (Status added = builder.addAsset("xml/inapppurchase_products_osterlin_cn.xml", productList("Cn.")); !added)
        return added;
    if (Status added = builder.addAsset("xml/inapppurchase_products_osterlin.xml", productList("Tw.")); !added)
        return added;

    // ordered_json keeps the keys in the order written here, where plain json would sort them by
    // name.
    nlohmann::ordered_json products = nlohmann::ordered_json::array();
    for (const DemoProduct& product : kProducts)
        products.push_back({ { "id", product.id }, { "title", product.title },
            { "description", std::string(product.title) + "，立即到账" }, { "price", product.price },
            { "locale", product.locale } });
    if (Status added = builder.addFile("store/products.json", products.dump(1)); !added)
        return added;
    // The offer wall's demo offers: what a player does elsewhere for gold, paid once each by the
    // local server. The game shows them in its edition's texts (class "OfferWall", by id); the
    // wall's own titles stand for an offer the texts do not name.
    const nlohmann::ordered_json wall = nlohmann::ordered_json::array({
        { { "id", "wall_survey" }, { "title", "完成一份问卷调查" }, { "gold", 5 } },
        { { "id", "wall_video" }, { "title", "观看一段视频" }, { "gold", 2 } },
        { { "id", "wall_app" }, { "title", "试玩一款新游戏" }, { "gold", 10 } },
    });
    if (Status added = builder.addFile("store/offerwall.json", wall.dump(1)); !added)
        return added;
    // A player with energy to spare for cans: below the maximum, three cans, gold for one pack.
    const nlohmann::ordered_json cans
        = { { "user", { { "energy", "6" }, { "energy_cans", "3" }, { "real_cash", "20" } } } };
    // The braces above hold a single pair that starts with a string, which the library reads as an
    // object: the file is a "user" object whose numbers are written as strings.
    if (Status added = builder.addFile("players/cans.json", cans.dump(1)); !added)
        return added;

    const std::pair<const char*, std::string> pictures[] = {
        { "tile_energy.png", energyPack(1, Rgba { 120, 190, 90 }) },
        { "tile_energy2.png", energyPack(2, Rgba { 80, 160, 200 }) },
        { "tile_energy3.png", energyPack(3, Rgba { 180, 110, 200 }) },
        { "tile_energy4.png", energyPack(4, Rgba { 220, 120, 60 }) },
        { "store_tab_base.png", tabBase(false) },
        { "store_tab_base_on.png", tabBase(true) },
        { "store_exchange_arrow.png", arrow() },
    };
    for (const auto& [name, bytes] : pictures)
        if (Status added = builder.addFile(std::string(kBundleFolder) + "/" + name, bytes); !added)
            return added;
    return {};
}

} // namespace tessaly::content
