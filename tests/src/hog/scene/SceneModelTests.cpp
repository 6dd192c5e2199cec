/*
 * Checks how a scene's items are split into the short list the player seeks and the pool behind
 * it, and how item and clip names are cut down to the object names that tie the two together. The
 * helpers build items through a KeyedDecoder and wrap them in a record of a given mode;
 * loadScene() turns that into the listing and the pool, which the tests read back. The pool is
 * keyed by object name, so the name rules tested last also decide which items share a key.
 */
#include "hog/scene/ItemVO.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/SceneItemsVO.h"
#include "hog/scene/SceneModel.h"

#include <gtest/gtest.h>

#include <numeric>

namespace tessaly::test {
namespace {

// No name leaves the member out altogether, while an empty one is stored as an empty string, so
// both kinds of dummy item can be built.
std::shared_ptr<ItemVO> item(std::optional<std::string> name, std::string siid = {})
{
    Dictionary members;
    if (name)
        members.set("name", *name);
    if (!siid.empty())
        members.set("siid", siid);
    return std::make_shared<ItemVO>(KeyedDecoder(Value(std::move(members))));
}

SceneItemsVO record(int mode, const std::vector<std::shared_ptr<ItemVO>>& items)
{
    SceneItemsVO r;
    r.gameMode = mode;
    r.items = items;
    return r;
}

std::vector<std::string> namesOf(const SceneModel::ItemList& items)
{
    std::vector<std::string> out;
    for (const auto& i : items)
        out.push_back(i->name.value_or("<none>"));
    return out;
}

// Names run thing1_1, thing2_2 and so on. Their object names (thing1, thing2) all differ, so no
// two of them fall on the same pool key.
std::vector<std::shared_ptr<ItemVO>> numbered(int count)
{
    std::vector<std::shared_ptr<ItemVO>> items;
    for (int i = 1; i <= count; ++i)
        items.push_back(item("thing" + std::to_string(i) + "_" + std::to_string(i)));
    return items;
}

TEST(SceneModelSlots, TheFirstSixUsableItemsAreListedAndTheRestPooled)
{
    struct Case {
        int count;
        std::size_t listed;
        std::vector<std::string> pool;
    };
    // Six is the limit of the listing: with 7 items, thing1 to thing6 are listed and thing7_7 goes
    // to the pool as "thing7".
    const Case cases[] = {
        { 4, 4, {} },
        { 6, 6, {} },
        { 7, 6, { "thing7" } },
    };
    for (const Case& c : cases) {
        SceneModel model;
        auto r = record(1, numbered(c.count));
        model.loadScene(r);
        EXPECT_EQ(model.itemsCurrentlySeeking().size(), c.listed) << c.count;
        std::vector<std::string> pool;
        for (const auto& [key, value] : model.itemsToFind())
            pool.push_back(key);
        EXPECT_EQ(pool, c.pool) << c.count;
    }
}

TEST(SceneModelSlots, AnimatedNamesAndNamelessItemsNeverTakeASlot)
{
    SceneModel model;
    // The first three entries cannot be used and must not use up slots: a_1 to f_1 still fill all
    // six, and only g_1 is left for the pool.
    auto r = record(1,
        { item("anim_owl_1"), item(std::nullopt), item("anim"), item("a_1"), item("b_1"), item("c_1"), item("d_1"),
            item("e_1"), item("f_1"), item("g_1") });
    EXPECT_EQ(r.items[0]->objectName, "owl") << "the object name is set at decoding all the same";
    model.loadScene(r);
    EXPECT_EQ(namesOf(model.itemsCurrentlySeeking()),
        (std::vector<std::string> { "a_1", "b_1", "c_1", "d_1", "e_1", "f_1" }));
    ASSERT_EQ(model.itemsToFind().size(), 1u);
    EXPECT_EQ(model.itemsToFind().begin()->first, "g");
}

TEST(SceneModelSlots, ThePoolKeyIsLowerCaseAndALaterItemReplacesAnEarlierOne)
{
    SceneModel model;
    // Six items fill the listing first, so both vases after them must go to the pool, where Vase_1
    // and VASE_2 meet on the key "vase".
    auto items = numbered(6);
    items.push_back(item("Vase_1", "71"));
    items.push_back(item("VASE_2", "72"));
    auto r = record(1, items);
    model.loadScene(r);
    ASSERT_EQ(model.itemsToFind().size(), 1u);
    ASSERT_TRUE(model.itemsToFind().count("vase"));
    EXPECT_EQ(model.itemsToFind()["vase"]->siid, "72");
}

TEST(SceneModelSlots, BlitzListsAPermutationChosenByTheRandomSource)
{
    SceneModel model;
    std::uint32_t state = 12345;
    // The source must be set before loadScene(), which does the shuffling. The lambda holds
    // `state` by reference, and the fixed seed makes the order the same on every run.
    model.setShuffleRandom([&state] { return state = state * 1103515245u + 12345u; });
    auto r = record(SceneItemsVO::kModeBlitz, numbered(9));
    model.loadScene(r);
    std::vector<std::string> all = namesOf(model.itemsCurrentlySeeking());
    // Six listed and three pooled items together must give back all nine.
    for (const auto& [key, value] : model.itemsToFind())
        all.push_back(*value->name);
    std::vector<std::string> expected = namesOf(numbered(9));
    // `expected` is still in record order here; the sort below comes after this check.
    EXPECT_NE(namesOf(model.itemsCurrentlySeeking()), std::vector<std::string>(expected.begin(), expected.begin() + 6))
        << "listed in shuffled order";
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected) << "every item once";

    // The same seed gives the same order; a standard scene keeps the record's order.
    SceneModel again;
    std::uint32_t same = 12345;
    again.setShuffleRandom([&same] { return same = same * 1103515245u + 12345u; });
    auto r2 = record(SceneItemsVO::kModeBlitz, numbered(9));
    again.loadScene(r2);
    EXPECT_EQ(namesOf(again.itemsCurrentlySeeking()), namesOf(model.itemsCurrentlySeeking()));
    SceneModel standard;
    standard.setShuffleRandom([] { return 1u; });
    auto r3 = record(1, numbered(9));
    standard.loadScene(r3);
    // `expected` has been sorted by now, which for nine items equals the record's order. With ten
    // it would not: "thing10_10" sorts before "thing1_1".
    EXPECT_EQ(
        namesOf(standard.itemsCurrentlySeeking()), std::vector<std::string>(expected.begin(), expected.begin() + 6));
}

TEST(SceneModelLookup, TheLaterOfTwoListedItemsAnswersAClipAndEmptyNamesMatchNothing)
{
    SceneModel model;
    auto r = record(1, { item("vase_1", "1"), item("Vase_2", "2"), item("fan_1", "3") });
    model.loadScene(r);
    model.itemsCurrentlySeeking().push_back(SceneModel::getDummyItem());
    // Case is ignored: "VASE" fits both vase_1 and Vase_2, and the later one, siid 2, answers.
    ASSERT_NE(model.getItemForMovieClipName("VASE"), nullptr);
    EXPECT_EQ(model.getItemForMovieClipName("VASE")->siid, "2");
    EXPECT_EQ(model.getItemForMovieClipName("owl"), nullptr);
    EXPECT_EQ(model.getItemForMovieClipName(""), nullptr) << "an unnamed clip is no dummy slot's match";
    EXPECT_EQ(SceneModel::getItemWithObjectNameInArray(model.itemsCurrentlySeeking(), std::nullopt), nullptr);
    EXPECT_EQ(
        namesOf(model.getValidItemsCurrentlySeeking()), (std::vector<std::string> { "vase_1", "Vase_2", "fan_1" }));
}

TEST(SceneModelLookup, DummyItemsAreThoseWithAnEmptyOrMissingName)
{
    EXPECT_TRUE(SceneModel::isDummyItem(SceneModel::getDummyItem()));
    EXPECT_TRUE(SceneModel::isDummyItem(item(std::nullopt)));
    EXPECT_TRUE(SceneModel::isDummyItem(item("")));
    EXPECT_FALSE(SceneModel::isDummyItem(item("vase_1")));
    // A null item is not a dummy, so a false answer does not mean that there is an item to use.
    EXPECT_FALSE(SceneModel::isDummyItem(nullptr));
}

TEST(ObjectNames, ItemAndClipNamesGiveTheirObjectNames)
{
    // The object is the part before the first underscore, or the second part when the first is
    // exactly "anim". So anim_owl_2 gives owl, but animal_3 keeps animal, and a lone "anim" has no
    // object left.
    const std::pair<const char*, const char*> items[] = {
        { "vase_1_big", "vase" },
        { "anim_owl_2", "owl" },
        { "animal_3", "animal" },
        { "anim", "" },
        { "", "" },
        { "lamp", "lamp" },
    };
    for (const auto& [name, object] : items)
        EXPECT_EQ(ItemVO::getObjectNameFromItemVOName(name), object) << name;

    // Clip names may also carry instance parts at either end, which are dropped before the "anim"
    // rule: instance5_anim_lamp gives lamp. A name that is nothing but "instance7" stays whole.
    const std::pair<const char*, const char*> clips[] = {
        { "instance12_vase_instance3", "vase" },
        { "instance5_anim_lamp", "lamp" },
        { "anim_owl", "owl" },
        { "teapot", "teapot" },
        { "instance7", "instance7" },
        { "", "" },
        { "anim_", "" },
    };
    for (const auto& [name, object] : clips)
        EXPECT_EQ(MovieClip::objectNameFromClipName(name), object) << name;
}

TEST(ObjectNames, AClipKeepsItsFirstObjectNameAfterARename)
{
    auto data = std::make_shared<MovieClipData>();
    data->name = "instance1_fan_instance1";
    MovieClip clip(data);
    // Asked before the rename, so that there is a first answer to keep; the new name alone would
    // give "vase".
    EXPECT_EQ(clip.getObjectName(), "fan");
    clip.setName("instance2_vase");
    EXPECT_EQ(clip.getObjectName(), "fan");

    MovieClip unnamed(std::make_shared<MovieClipData>());
    EXPECT_EQ(unnamed.getObjectName(), "");
}

} // namespace
} // namespace tessaly::test
