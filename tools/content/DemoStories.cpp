/*
 * Holds the demo chapters, missions and scenes as constant tables and hands out views of them. A
 * story refers to its missions through a span and a mission names its scene by sid, so the mission
 * arrays stand before kStories, and a mission's scene has to exist in kScenes, where findDemoScene
 * looks it up. DemoTexts walks the same tables to write titles and descriptions, which makes the
 * name fields text groups as well.
 */
#include "DemoStories.h"

#include <algorithm>

namespace tessaly::content {

namespace {

// clang-format off
constexpr DemoScene kScenes[] = {
    { 1, "scene_tea_house", { "茶馆", "茶館" } },
    { 2, "scene_lotus_pond", { "荷塘", "荷塘" } },
    { 3, "scene_silk_market", { "丝绸集市", "絲綢集市" } },
    { 4, "scene_scholar_study", { "书斋", "書齋" } },
    { 5, "scene_palace_gate", { "宫门", "宮門" } },
    { 6, "scene_drum_tower", { "鼓楼", "鼓樓" } },
    { 7, "scene_imperial_kitchen", { "御膳房", "御膳房" } },
    { 8, "scene_royal_library", { "藏书阁", "藏書閣" } },
    { 9, "scene_harbour", { "港口", "港口" } },
    { 10, "scene_lantern_street", { "花灯街", "花燈街" } },
    { 11, "scene_riddle_pavilion", { "灯谜亭", "燈謎亭" } },
    { 12, "scene_clock_tower", { "时光钟楼", "時光鐘樓" } },
    { 13, "scene_observatory", { "观星台", "觀星台" } },
    // The first-run tutorial's scene, carried in the application's resources.
    { 28, "DizovudAvevOzedurodev", { "吉萨河畔", "吉薩河畔" } },
};

// The columns are mid, name, scene sid, reputation, energy, gold, crystals and title: mission 1002
// plays in scene 2, needs 15 reputation and costs 5 energy.
constexpr DemoMission kSpringMissions[] = {
    { 1001, "mission_tea_house_morning", 1, 0, 5, 0, 0, { "茶馆清晨", "茶館清晨" } },
    { 1002, "mission_lotus_evening", 2, 15, 5, 0, 0, { "荷塘月色", "荷塘月色" } },
    { 1003, "mission_silk_market", 3, 40, 6, 0, 0, { "丝绸集市", "絲綢集市" } },
    { 1004, "mission_scholar_night", 4, 44, 6, 0, 0, { "书斋夜读", "書齋夜讀" } },
};
constexpr DemoMission kCapitalMissions[] = {
    { 1005, "mission_palace_gate", 5, 120, 7, 0, 0, { "宫门之前", "宮門之前" } },
    { 1006, "mission_drum_tower", 6, 170, 7, 0, 0, { "鼓楼晨曦", "鼓樓晨曦" } },
    { 1007, "mission_imperial_kitchen", 7, 230, 8, 0, 0, { "御膳飘香", "御膳飄香" } },
    { 1008, "mission_royal_library", 8, 300, 8, 0, 0, { "皇家藏书阁", "皇家藏書閣" } },
};
// Missions may share a scene: 1101 plays in scene 3, as 1003 does.
constexpr DemoMission kBlitzMissions[] = {
    { 1101, "mission_blitz_market", 3, 10, 3, 0, 0, { "集市快寻", "集市快尋" } },
    { 1102, "mission_blitz_harbour", 9, 60, 3, 0, 0, { "港口快寻", "港口快尋" } },
};
// These ask for no reputation but cost 8 gold to unlock.
constexpr DemoMission kFestivalMissions[] = {
    { 1201, "mission_lantern_street", 10, 0, 5, 8, 0, { "花灯街", "花燈街" } },
    { 1202, "mission_riddle_pavilion", 11, 0, 5, 8, 0, { "灯谜亭", "燈謎亭" } },
};
// Here the price is in crystals, 3 and 5, with no gold or reputation asked.
constexpr DemoMission kCrystalMissions[] = {
    { 1301, "mission_clock_tower", 12, 0, 6, 0, 3, { "时光钟楼", "時光鐘樓" } },
    { 1302, "mission_star_observatory", 13, 0, 6, 0, 5, { "观星台", "觀星台" } },
};
// Mission and scene both carry the number 28, yet they are separate records under different names.
constexpr DemoMission kGizaMissions[] = {
    { 28, "egypt_giza_riverfront", 28, 0, 5, 0, 0, { "吉萨河畔", "吉薩河畔" } },
};

constexpr DemoStory kStories[] = {
    { 101, "story_spring_garden", kMainStory, { "春日花园", "春日花園" },
      { "在春天的花园里寻找失落的宝物。", "在春天的花園裡尋找失落的寶物。" }, kSpringMissions },
    { 102, "story_ancient_capital", kMainStory, { "古都寻踪", "古都尋蹤" },
      { "走进千年古都，揭开宫廷里的秘密。", "走進千年古都，揭開宮廷裡的秘密。" }, kCapitalMissions },
    { 103, "story_blitz", kBlitzStory, { "限时挑战", "限時挑戰" },
      { "一分钟内找出尽可能多的物品！", "一分鐘內找出盡可能多的物品！" }, kBlitzMissions },
    { 104, "story_lantern_festival", kFeaturedStory, { "元宵灯会", "元宵燈會" },
      { "在热闹的灯会上猜灯谜、赏花灯。", "在熱鬧的燈會上猜燈謎、賞花燈。" }, kFestivalMissions },
    { 105, "story_time_crystal", kTimeCrystalStory, { "时光秘境", "時光秘境" },
      { "用时光水晶打开通往过去的大门。", "用時光水晶打開通往過去的大門。" }, kCrystalMissions },
    { 106, "story_giza_riverfront", kMainStory, { "尼罗河畔", "尼羅河畔" },
      { "坐上时光机，到金字塔下的河畔寻宝。", "坐上時光機，到金字塔下的河畔尋寶。" }, kGizaMissions },
};
// clang-format on

} // namespace

std::span<const DemoStory> demoStories()
{
    return kStories;
}

std::span<const DemoScene> demoScenes()
{
    return kScenes;
}

// A linear search that returns the first match, or null for an unknown sid, so callers must test
// the result. The pointer refers into the constant table and is not to be freed.
const DemoScene* findDemoScene(int sid)
{
    auto it = std::find_if(std::begin(kScenes), std::end(kScenes), [&](const DemoScene& s) { return s.sid == sid; });
    return it == std::end(kScenes) ? nullptr : &*it;
}

} // namespace tessaly::content
