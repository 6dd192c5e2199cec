/*
 * Supplies the demo data and pictures for upgrading buildings. The record methods turn the table
 * of material needs, the rewards per level and the player's stock into Value arrays for their
 * callers, while DemoUpgrades::addTo draws the pictures and adds them to the builder. Both sides
 * share the material ids, and the levels 2 to 4 recur in the table, the rewards and the wall
 * pictures, so a further level has to be added in all three. Thumbnails and wall pictures are
 * added as assets, the other pictures as files in the bundle folder.
 */
#include "DemoUpgrades.h"

#include "ContentLayout.h"
#include "DemoBuildings.h"
#include "DemoGameData.h"
#include "DemoGardenEditPictures.h"
#include "PngCanvas.h"
#include "ReplyValues.h"

#include <string>
#include <utility>

namespace tessaly::content {

namespace {

constexpr int kBrick = 1602, kTimber = 1601, kGlazedTile = 1603;
constexpr const char* kPavilionSubkind = "1";
constexpr const char* kPagodaSubkind = "2";
constexpr const char* kCrystalSubkind = "3";
// These are codes and not side lengths: 2x2 is "4" and 3x3 is "5", while "0" stands for no
// particular footprint.
constexpr const char* kFootprint2x2 = "4";
constexpr const char* kAnyFootprint = "0";
constexpr const char* kFootprint3x3 = "5";

// One material needed to reach a level. Several rows with the same subkind and level together make
// up the cost of that step, and their order within it is free: the pavilion's level 3 lists timber
// first, its level 2 brick.
struct Row {
    const char* subkind;
    int level;
    const char* size;
    int material;
    bool silver;
    int count;
};

// clang-format off
constexpr Row kRows[] = {
    { kPavilionSubkind, 2, kFootprint2x2, kBrick, true, 3 },
    { kPavilionSubkind, 2, kAnyFootprint, kTimber, false, 2 },
    { kPavilionSubkind, 2, kAnyFootprint, DemoUpgrades::kTimeCrystalDid, false, 1 },
    { kPavilionSubkind, 2, kFootprint3x3, kBrick, true, 9 }, // another footprint: never the pavilion's
    { kPavilionSubkind, 3, kAnyFootprint, kTimber, false, 3 },
    { kPavilionSubkind, 3, kFootprint2x2, kBrick, true, 4 },
    { kPavilionSubkind, 3, kFootprint2x2, kGlazedTile, false, 2 },
    { kPavilionSubkind, 4, kFootprint2x2, kGlazedTile, false, 3 },
    { kPavilionSubkind, 4, kFootprint2x2, kBrick, true, 5 },
    { kPavilionSubkind, 4, kAnyFootprint, kTimber, false, 4 },
    { kPagodaSubkind, 2, kFootprint2x2, kBrick, true, 2 },
    { kPagodaSubkind, 2, kAnyFootprint, kTimber, false, 2 },
    { kPagodaSubkind, 3, kFootprint2x2, kBrick, true, 3 },
    { kPagodaSubkind, 3, kAnyFootprint, kTimber, false, 3 },
    { kPagodaSubkind, 4, kFootprint2x2, kGlazedTile, false, 2 },
    { kPagodaSubkind, 4, kAnyFootprint, kTimber, false, 4 },
    // The crystal pavilion is finished by its stage 1.
    { kCrystalSubkind, 1, kAnyFootprint, DemoUpgrades::kTimeCrystalDid, false, 2 },
};
// clang-format on

std::string upgradeText(int number)
{
    return std::to_string(number);
}

// A material's thumbnail: its own little still life on the tile's sky.
std::string materialThumb(int did)
{
    PngCanvas canvas(120, 120);
    canvas.verticalGradient(Rgba { 235, 225, 200 }, Rgba { 200, 185, 150 });
    switch (did) {
    case kTimber:
        // The logs start at y 40, 60 and 80 and are 16 high, which leaves gaps of 4 pixels.
        for (int i = 0; i < 3; ++i) {
            canvas.fillRect(20, 40 + i * 20, 80, 16, Rgba { 140, 92, 50 });
            canvas.fillEllipse(20, 48 + i * 20, 8, 8, Rgba { 210, 170, 110 });
        }
        break;
    case kBrick:
        // The middle row is shifted by 10 pixels to give a brick bond. Its second brick ends at x
        // 112 (18 + 44 + 10 + 40), still inside the 120 pixel canvas.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 2; ++col)
                canvas.fillRect(18 + col * 44 + (row % 2) * 10, 36 + row * 22, 40, 18, Rgba { 176, 60, 44 });
        break;
    case kGlazedTile:
        for (int i = 0; i < 3; ++i)
            canvas.fillEllipse(40 + i * 20, 60, 18, 30, i % 2 ? Rgba { 230, 180, 40 } : Rgba { 40, 110, 170 });
        break;
    // Any id without a case of its own gets this picture too, so a new material needs a case
    // above.
    default: // the time crystal
        canvas.fillTriangle(60, 14, 96, 54, 24, 54, Rgba { 120, 220, 240 });
        canvas.fillTriangle(24, 54, 96, 54, 60, 106, Rgba { 60, 160, 210 });
        break;
    }
    return canvas.png();
}

std::string requirementTileBack()
{
    PngCanvas canvas(128, 148);
    canvas.verticalGradient(Rgba { 250, 242, 220 }, Rgba { 226, 206, 160 });
    return canvas.png();
}

std::string requirementFill()
{
    PngCanvas canvas(60, 10);
    canvas.verticalGradient(Rgba { 130, 210, 100 }, Rgba { 60, 150, 50 });
    return canvas.png();
}

// A tile's back for the request popup's grids: plain, or lit when picked.
std::string giftTileBack(int width, int height, bool picked)
{
    PngCanvas canvas(width, height);
    if (picked)
        canvas.verticalGradient(Rgba { 255, 236, 150 }, Rgba { 240, 190, 70 });
    else
        canvas.verticalGradient(Rgba { 250, 242, 220 }, Rgba { 226, 206, 160 });
    return canvas.png();
}

std::string giftCheck()
{
    PngCanvas canvas(28, 28);
    canvas.fillEllipse(14, 14, 13, 13, Rgba { 50, 150, 60 });
    // The short stroke runs down from (6, 13) to (11, 18), and the long one starts at that same
    // point and climbs to (20, 9), so the two join without a gap.
    for (int i = 0; i < 6; ++i)
        canvas.fillRect(6 + i, 13 + i, 3, 3, Rgba { 255, 255, 255 });
    for (int i = 0; i < 10; ++i)
        canvas.fillRect(11 + i, 18 - i, 3, 3, Rgba { 255, 255, 255 });
    return canvas.png();
}

// The bobbing marker over a building that can be upgraded: a gold arrow pointing down.
std::string upgradeMarker()
{
    PngCanvas canvas(48, 56);
    canvas.fillRect(16, 2, 16, 26, Rgba { 240, 190, 40 });
    // The head starts at y 26, 2 pixels above the end of the shaft, so the two overlap.
    canvas.fillTriangle(4, 26, 44, 26, 24, 54, Rgba { 240, 190, 40 });
    canvas.fillRect(20, 6, 8, 20, Rgba { 255, 236, 150 });
    return canvas.png();
}

// The picture of a wall post: the garden's sky, a pavilion and as many stars as the stage.
std::string viralPicture(int stars)
{
    PngCanvas canvas(200, 200);
    canvas.verticalGradient(Rgba { 120, 180, 230 }, Rgba { 200, 230, 190 });
    canvas.fillRect(50, 110, 100, 60, Rgba { 176, 60, 44 });
    canvas.fillTriangle(30, 112, 170, 112, 100, 60, Rgba { 60, 110, 60 });
    // Stars sit 40 pixels apart, so four of them end at x 172 (160 + 12). A fifth would be centred
    // on the right edge at 200 and lose half its shape. With 0 the loop draws none.
    for (int i = 0; i < stars; ++i)
        canvas.fillEllipse(40 + i * 40, 30, 12, 12, Rgba { 250, 210, 60 });
    return canvas.png();
}

} // namespace

// The urid is counted from 1 in table order, so the crystal pavilion's row gets "17". A row
// inserted further up renumbers all those after it; append new rows if the ids must stay stable.
Value DemoUpgrades::requirementRows()
{
    Value rows = Value::array();
    int urid = 1;
    for (const Row& row : kRows) {
        rows.append(record("UpgradeRequirementVO",
            {
                { "urid", upgradeText(urid++) },
                { "kind", upgradeText(kBuilding) },
                { "subkind", row.subkind },
                { "level", upgradeText(row.level) },
                { "size", row.size },
                { "material", upgradeText(row.material) },
                { "is_silver", row.silver ? "1" : "0" },
                { "count", upgradeText(row.count) },
                { "gold", "0" },
            }));
    }
    return rows;
}

// Numbers six records in one run: the pavilion's levels 2 to 4 get ursid 1 to 3 and the pagoda's 4
// to 6. Level 2 gives 5 xp and 2 reputation, level 4 gives 7 and 4. The crystal pavilion has a
// requirement row but no record here.
Value DemoUpgrades::upgradeResults()
{
    Value results = Value::array();
    int ursid = 1;
    for (const char* subkind : { kPavilionSubkind, kPagodaSubkind }) {
        for (int level = 2; level <= 4; ++level) {
            results.append(record("UpgradeResultVO",
                {
                    { "ursid", upgradeText(ursid++) },
                    { "kind", upgradeText(kBuilding) },
                    { "subkind", subkind },
                    { "level", upgradeText(level) },
                    { "xp", upgradeText(level + 3) },
                    { "reputation", upgradeText(level) },
                }));
        }
    }
    return results;
}

// The stock leaves some needs met and others open. Three time crystals cover both the pavilion's
// level 2 (1) and the crystal pavilion (2), while one brick is short of the 3 that level 2 asks
// for. The did is written as text, but kind and count stay numbers.
Value DemoUpgrades::materialHoldings()
{
    auto holding = [](int did, int kind, int count) {
        return record("UserNonPlaceableVO",
            { { "uid", DemoGameData::kUserId }, { "did", upgradeText(did) }, { "kind", kind }, { "count", count } });
    };
    return Value::array({ holding(kTimeCrystalDid, 11, 3), holding(kBrick, 10, 1) });
}

Status DemoUpgrades::addTo(ContentBuilder& builder)
{
    for (int did : { kTimber, kBrick, kGlazedTile, kTimeCrystalDid }) {
        const DemoBuilding* material = findDemoBuilding(did);
        // The thumbnail's key is made from the building's name, so an id that is not found is
        // passed over and does not count as a failure.
        if (!material)
            continue;
        if (Status added = builder.addAsset(DemoGardenEditPictures::thumbKey(material->name), materialThumb(did));
            !added)
            return added;
    }
    for (const char* name : { "bld_pavilion", "bld_pagoda" }) {
        // The same name, such as "bld_pavilion_upgraded", goes into both the key and the drawing
        // call, so the two have to change together.
        const std::string upgraded = std::string(name) + "_upgraded";
        if (Status added = builder.addAsset(
                DemoGardenEditPictures::thumbKey(upgraded), DemoGardenEditPictures::thumb(0, kBuilding, upgraded));
            !added)
            return added;
    }
    if (Status added = builder.addFile(std::string(kBundleFolder) + "/" + kTileBack, requirementTileBack()); !added)
        return added;
    const std::pair<const char*, std::string> bundled[] = {
        { "gift_tile_back.png", giftTileBack(110, 140, false) },
        { "gift_tile_back_on.png", giftTileBack(110, 140, true) },
        { "neighbor_tile_back.png", giftTileBack(64, 96, false) },
        { "neighbor_tile_back_on.png", giftTileBack(64, 96, true) },
        { "gift_check.png", giftCheck() },
        { kMarker, upgradeMarker() },
    };
    for (const auto& [name, png] : bundled) {
        if (Status added = builder.addFile(std::string(kBundleFolder) + "/" + name, png); !added)
            return added;
    }
    // The stage sets both the file name and the star count: stage 3 gives
    // "newsfeeds/upgrade_level3.png" with three stars.
    for (int stage = 2; stage <= 4; ++stage) {
        if (Status added
            = builder.addAsset("newsfeeds/upgrade_level" + std::to_string(stage) + ".png", viralPicture(stage));
            !added)
            return added;
    }
    // The generic post uses the same scene with no stars, as it belongs to no stage.
    if (Status added = builder.addAsset(kGenericViralPost, viralPicture(0)); !added)
        return added;
    return builder.addFile(std::string(kBundleFolder) + "/" + kFill, requirementFill());
}

} // namespace tessaly::content
