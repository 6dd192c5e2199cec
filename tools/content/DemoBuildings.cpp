/*
 * Holds the demo's building table as compile-time data and offers two ways to read it:
 * demoBuildings() hands out the whole table for iteration, and findDemoBuilding() picks one row by
 * its did. Both give views into the same static array, so nothing is copied or freed and row
 * addresses stay valid for the whole run. Rows are filled by position in the order of
 * DemoBuilding's fields. In the row for 1301, the numbers after the kind mean 3 by 3 tiles, 0
 * silver, 50 gold, 200 xp, 80 reputation, unlock level 5, 7200 build seconds and 3 neighbours.
 */
#include "DemoBuildings.h"

#include <algorithm>

namespace tessaly::content {

namespace {

// clang-format off
constexpr DemoBuilding kBuildings[] = {
    // Decorations.
    { 1001, "deco_stone_lantern", kDecoration, 1, 1, 150, 0, 5, 2, 1, 0, 0,
      { "石灯笼", "石燈籠" },
      { "庭院里常见的石制灯笼，夜晚点亮时格外温馨。", "庭院裡常見的石製燈籠，夜晚點亮時格外溫馨。" } },
    { 1002, "deco_bonsai", kDecoration, 1, 1, 200, 0, 6, 2, 1, 0, 0,
      { "盆景", "盆景" },
      { "经过多年修剪的小松树，姿态古朴。", "經過多年修剪的小松樹，姿態古樸。" } },
    { 1003, "deco_bamboo", kDecoration, 1, 1, 120, 0, 4, 1, 1, 0, 0,
      { "竹丛", "竹叢" },
      { "四季常青的翠竹，风吹过时沙沙作响。", "四季常青的翠竹，風吹過時沙沙作響。" } },
    { 1004, "deco_lotus_pond", kDecoration, 2, 2, 800, 0, 20, 6, 1, 0, 0,
      { "荷花池", "荷花池" },
      { "夏天开满荷花的池塘，还有几条锦鲤。", "夏天開滿荷花的池塘，還有幾條錦鯉。" } },
    { 1005, "deco_plum_tree", kDecoration, 1, 1, 300, 0, 8, 3, 2, 0, 0,
      { "梅花树", "梅花樹" },
      { "在寒冬里盛开的梅花，象征坚强。", "在寒冬裡盛開的梅花，象徵堅強。" } },
    { 1006, "deco_peony_bed", kDecoration, 2, 1, 450, 0, 12, 4, 2, 0, 0,
      { "牡丹花坛", "牡丹花壇" },
      { "花中之王牡丹，开得富丽堂皇。", "花中之王牡丹，開得富麗堂皇。" } },
    { 1007, "deco_rock_garden", kDecoration, 2, 2, 900, 0, 22, 7, 3, 0, 0,
      { "假山", "假山" },
      { "用太湖石堆成的假山，小巧玲珑。", "用太湖石堆成的假山，小巧玲瓏。" } },
    { 1008, "deco_stone_bench", kDecoration, 1, 1, 100, 0, 3, 1, 1, 0, 0,
      { "石凳", "石凳" },
      { "让游客歇脚的石凳。", "讓遊客歇腳的石凳。" } },
    { 1009, "deco_willow", kDecoration, 1, 1, 250, 0, 7, 2, 1, 0, 0,
      { "柳树", "柳樹" },
      { "垂柳依依，最适合种在水边。", "垂柳依依，最適合種在水邊。" } },
    { 1010, "deco_cherry_tree", kDecoration, 1, 1, 0, 5, 15, 5, 2, 0, 0,
      { "樱花树", "櫻花樹" },
      { "春天满树粉红的樱花。", "春天滿樹粉紅的櫻花。" } },
    { 1011, "deco_red_bridge", kDecoration, 2, 1, 1200, 0, 30, 8, 3, 0, 0,
      { "红木拱桥", "紅木拱橋" },
      { "横跨溪流的红色拱桥。", "橫跨溪流的紅色拱橋。" } },
    { 1012, "deco_golden_fountain", kDecoration, 2, 2, 0, 20, 60, 15, 5, 0, 0,
      { "金色喷泉", "金色噴泉" },
      { "闪闪发光的喷泉，是花园里最亮眼的装饰。", "閃閃發光的噴泉，是花園裡最亮眼的裝飾。" } },
    // Artifacts.
    // The first-run tutorial's statue: quick to build, and its reputation opens the next scene;
    // first of its tab, where the tutorial points at the tab's first tile.
    { 1107, "egyptian_standing_anubis", kArtifact, 1, 1, 250, 0, 5, 10, 1, 30, 0,
      { "阿努比斯立像", "阿努比斯立像" },
      { "守护金字塔的胡狼头神像。", "守護金字塔的胡狼頭神像。" } },
    { 1101, "art_sundial", kArtifact, 1, 1, 600, 0, 15, 5, 1, 0, 0,
      { "日晷", "日晷" },
      { "古人用来看时间的日晷。", "古人用來看時間的日晷。" } },
    { 1102, "art_bronze_ding", kArtifact, 1, 1, 900, 0, 20, 7, 2, 0, 0,
      { "青铜鼎", "青銅鼎" },
      { "商周时期的青铜礼器。", "商周時期的青銅禮器。" } },
    { 1103, "art_bronze_lion", kArtifact, 1, 1, 700, 0, 18, 6, 2, 0, 0,
      { "铜狮", "銅獅" },
      { "守护大门的一对铜狮子。", "守護大門的一對銅獅子。" } },
    { 1104, "art_terracotta_warrior", kArtifact, 1, 1, 0, 10, 40, 12, 4, 0, 0,
      { "兵马俑", "兵馬俑" },
      { "秦始皇陵出土的陶俑。", "秦始皇陵出土的陶俑。" } },
    { 1105, "art_armillary_sphere", kArtifact, 1, 1, 1500, 0, 35, 10, 6, 0, 0,
      { "浑天仪", "渾天儀" },
      { "古代观测天象的仪器。", "古代觀測天象的儀器。" } },
    { 1106, "art_stone_tablet", kArtifact, 1, 1, 400, 0, 10, 3, 1, 0, 0,
      { "石碑", "石碑" },
      { "刻满诗文的古老石碑。", "刻滿詩文的古老石碑。" } },
    // Buildings.
    { 1201, "bld_pavilion", kBuilding, 2, 2, 1000, 0, 25, 10, 1, 60, 0,
      { "凉亭", "涼亭" },
      { "供人乘凉赏景的亭子。", "供人乘涼賞景的亭子。" } },
    { 1202, "bld_pagoda", kBuilding, 2, 2, 2500, 0, 50, 20, 3, 300, 0,
      { "宝塔", "寶塔" },
      { "七层高的宝塔，远远就能看见。", "七層高的寶塔，遠遠就能看見。" } },
    { 1203, "bld_tea_house", kBuilding, 3, 3, 3000, 0, 60, 25, 2, 600, 0,
      { "茶馆", "茶館" },
      { "喝茶听书的好地方。", "喝茶聽書的好地方。" } },
    { 1204, "bld_drum_tower", kBuilding, 3, 3, 5000, 0, 90, 35, 5, 1800, 0,
      { "鼓楼", "鼓樓" },
      { "古时击鼓报时的鼓楼。", "古時擊鼓報時的鼓樓。" } },
    { 1205, "bld_bell_tower", kBuilding, 3, 3, 5000, 0, 90, 35, 5, 1800, 0,
      { "钟楼", "鐘樓" },
      { "晨钟暮鼓中的钟楼。", "晨鐘暮鼓中的鐘樓。" } },
    { 1206, "bld_moon_gate", kBuilding, 2, 1, 800, 0, 20, 8, 1, 120, 0,
      { "月亮门", "月亮門" },
      { "圆形的园林门洞，像一轮满月。", "圓形的園林門洞，像一輪滿月。" } },
    { 1207, "bld_scholar_study", kBuilding, 2, 2, 2000, 0, 45, 18, 4, 900, 0,
      { "书斋", "書齋" },
      { "文人读书写字的小屋。", "文人讀書寫字的小屋。" } },
    { 1208, "bld_silk_workshop", kBuilding, 3, 3, 4000, 0, 80, 30, 6, 2400, 0,
      { "丝绸作坊", "絲綢作坊" },
      { "养蚕织绸的作坊。", "養蠶織綢的作坊。" } },
    { 1209, "bld_porcelain_kiln", kBuilding, 2, 2, 0, 25, 70, 28, 3, 1200, 0,
      { "瓷窑", "瓷窯" },
      { "烧制青花瓷的窑炉。", "燒製青花瓷的窯爐。" } },
    { 1210, "bld_windmill", kBuilding, 2, 2, 3500, 0, 70, 26, 7, 1500, 0,
      { "风车", "風車" },
      { "来自远方的大风车。", "來自遠方的大風車。" } },
    { 1211, "bld_lighthouse", kBuilding, 2, 2, 6000, 0, 100, 40, 8, 3600, 0,
      { "灯塔", "燈塔" },
      { "为船只指引方向的灯塔。", "為船隻指引方向的燈塔。" } },
    // The time-crystal building: bought for silver, it stands under construction until time
    // crystals finish it (its upgrade to stage 1).
    { kCrystalBuildingDid, kCrystalBuildingName, kBuilding, 2, 2, 1500, 0, 40, 15, 2, 600, 0,
      { "水晶阁", "水晶閣" },
      { "用时光水晶建成的楼阁，要用水晶才能完工。", "用時光水晶建成的樓閣，要用水晶才能完工。" } },
    // Wonders.
    { 1301, "wonder_great_wall", kWonder, 3, 3, 0, 50, 200, 80, 5, 7200, 3,
      { "长城", "長城" },
      { "绵延万里的伟大城墙。", "綿延萬里的偉大城牆。" } },
    { 1302, "wonder_temple_of_heaven", kWonder, 3, 3, 0, 60, 250, 100, 8, 10800, 5,
      { "天坛", "天壇" },
      { "明清两代皇帝祭天的地方。", "明清兩代皇帝祭天的地方。" } },
    { 1303, "wonder_pyramid", kWonder, 3, 3, 0, 80, 300, 120, 10, 14400, 8,
      { "金字塔", "金字塔" },
      { "古埃及法老的陵墓。", "古埃及法老的陵墓。" } },
    // Paths.
    { 1401, "path_stone", kPath, 1, 1, 20, 0, 1, 0, 1, 0, 0,
      { "石板路", "石板路" },
      { "用青石板铺成的小路。", "用青石板鋪成的小路。" } },
    { 1402, "path_pebble", kPath, 1, 1, 30, 0, 1, 0, 1, 0, 0,
      { "鹅卵石路", "鵝卵石路" },
      { "用鹅卵石铺成的小路。", "用鵝卵石鋪成的小路。" } },
    { 1403, "path_brick", kPath, 1, 1, 40, 0, 1, 0, 3, 0, 0,
      { "青砖路", "青磚路" },
      { "整齐的青砖小路。", "整齊的青磚小路。" } },
    // Garden expansions: the footprint is the garden's new size, the neighbours what buying it
    // needs. The 8 x 8 one is the garden a new player starts with and is never sold.
    { 1500, "expansion_8", kExpansion, 8, 8, 0, 0, 0, 0, 1, 0, 0,
      { "花园（八乘八）", "花園（八乘八）" },
      { "一个新花园的大小。", "一個新花園的大小。" } },
    { 1501, "expansion_9", kExpansion, 9, 9, 5000, 0, 50, 0, 3, 0, 3,
      { "花园扩建（九乘九）", "花園擴建（九乘九）" },
      { "把花园扩大到九乘九。", "把花園擴大到九乘九。" } },
    { 1502, "expansion_10", kExpansion, 10, 10, 12000, 0, 100, 0, 6, 0, 6,
      { "花园扩建（十乘十）", "花園擴建（十乘十）" },
      { "把花园扩大到十乘十。", "把花園擴大到十乘十。" } },
    { 1503, "expansion_11", kExpansion, 11, 11, 0, 40, 150, 0, 9, 0, 9,
      { "花园扩建（十一乘十一）", "花園擴建（十一乘十一）" },
      { "把花园扩大到十一乘十一。", "把花園擴大到十一乘十一。" } },
    // The time machine: every garden has one and a tap on it opens the scene selection; never sold.
    { 1701, "time_machine", kBuilding, 2, 2, 0, 0, 0, 0, 1, 0, 0,
      { "时光机", "時光機" },
      { "带你穿越时空，去往一个个神秘的场景。", "帶你穿越時空，去往一個個神秘的場景。" } },
    // Upgrade materials.
    { 1601, "mat_timber", kMaterial, 1, 1, 50, 0, 0, 0, 1, 0, 0,
      { "木料", "木料" },
      { "升级建筑用的木料。", "升級建築用的木料。" } },
    { 1602, "mat_brick", kMaterial, 1, 1, 80, 0, 0, 0, 1, 0, 0,
      { "砖块", "磚塊" },
      { "升级建筑用的砖块。", "升級建築用的磚塊。" } },
    { 1603, "mat_glazed_tile", kMaterial, 1, 1, 0, 2, 0, 0, 1, 0, 0,
      { "琉璃瓦", "琉璃瓦" },
      { "升级建筑用的琉璃瓦。", "升級建築用的琉璃瓦。" } },
    { 1604, "mat_time_crystal", kTimeCrystal, 1, 1, 0, 3, 0, 0, 1, 0, 0,
      { "时光水晶", "時光水晶" },
      { "穿越时空的水晶，也能让建筑升级。", "穿越時空的水晶，也能讓建築升級。" } },
};
// clang-format on

} // namespace

// The span keeps the order in which the rows are written, and that order carries meaning: 1107
// stands ahead of 1101 so that it comes first among the artifacts. Do not sort the table by did.
// No row has both a silver and a gold price, and the two rows with neither, 1500 and 1701, are the
// ones that are never sold, so code that walks the span to build a shop has to leave them out
// itself.
std::span<const DemoBuilding> demoBuildings()
{
    // The array converts to a span that takes its length from the array type, so a new row is
    // included without a count to update. A row with two neighbouring numbers swapped still
    // compiles, because the fields from width to neighbours are all plain ints.
    return kBuildings;
}

// Returns null for a did that has no row, for example 1213, so callers must test the result before
// using it. The rows for 1202, 1500 and 1701 spell their numbers out, while the header repeats the
// same numbers as constants. Changing one side alone would make a lookup through the constant miss
// the row, whereas the crystal building's row takes its did and name straight from the header.
const DemoBuilding* findDemoBuilding(int did)
{
    // A linear scan, because the rows are not in ascending order: 1107 precedes 1101, and 1701
    // precedes 1601. A binary search would miss entries. The scan stops at the first match, so if
    // two rows shared a did the later one could never be found here, though it would still appear
    // in the span. Each new row therefore needs a did of its own.
    auto it = std::find_if(
        std::begin(kBuildings), std::end(kBuildings), [&](const DemoBuilding& b) { return b.did == did; });
    // The end position is turned into null, since it points past the last row and must not be
    // dereferenced. Otherwise the result is the address of the table's own row, the same one the
    // span exposes, so it must not be deleted.
    return it == std::end(kBuildings) ? nullptr : &*it;
}

} // namespace tessaly::content
