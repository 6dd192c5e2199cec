/*
 * Checks how IModel batches property changes into notifications, and how the registry creates
 * models. Asking for a notification name registers a subset of properties; between beginEdit and
 * update, setters record what changed; update then posts the name of each subset whose properties
 * all changed, closes the edit and clears the record. A name is the model's name followed by
 * property indexes, so the order in which a model declares its properties is part of what
 * observers depend on.
 */
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/IModel.h"
#include "server/modelInterface/ModelManager.h"
#include "src/server/models/ModelTestSupport.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// A model declaring xp 0, energy 1, maxEnergy 2, reputation 3, playID 4.
class PlayerLikeModel : public IModel {
public:
    // The position in this list is the index used in notification names. Inserting a property
    // anywhere but at the end would renumber the ones after it.
    PlayerLikeModel()
        : IModel("UserModel", { "xp", "energy", "maxEnergy", "reputation", "playID" })
    {
    }
    // A setter as the models write them: store, then record the property.
    void set(const std::string& property) { updateChangedList(property); }
};

struct SubsetCase {
    const char* title;
    std::vector<std::string> subsets; // registered in this order
    std::vector<std::string> changed; // set inside one edit
    std::vector<std::string> posted; // in order
};

class IModelTests : public ModelFixture {
protected:
    // Constructed directly, not through the registry, so the property tests do not depend on any
    // registration.
    PlayerLikeModel model;
};

TEST_F(IModelTests, PostsTheSubsetsWhosePropertiesAllChangedInRegistrationOrder)
{
    // A subset is text in which each property name ends with #. Posting requires the whole subset,
    // so energy alone does not trigger "energy#maxEnergy#". The indexes follow the order of the
    // request: "maxEnergy#energy#" becomes UserModel#2#1#. In the last case the # is missing, so
    // no property is named, the condition holds trivially and the bare UserModel# is posted
    // although nothing changed.
    const SubsetCase cases[] = {
        { "one property among others", { "energy#" }, { "energy", "xp" }, { "UserModel#1#" } },
        { "half a pair", { "energy#maxEnergy#" }, { "energy" }, {} },
        { "the whole pair", { "energy#maxEnergy#" }, { "maxEnergy", "energy" }, { "UserModel#1#2#" } },
        { "request order names it", { "maxEnergy#energy#" }, { "energy", "maxEnergy" }, { "UserModel#2#1#" } },
        { "registered twice, posted once", { "energy#", "energy#" }, { "energy", "energy" }, { "UserModel#1#" } },
        { "registration order", { "xp#", "reputation#", "energy#" }, { "energy", "reputation", "xp" },
            { "UserModel#0#", "UserModel#3#", "UserModel#1#" } },
        { "empty means every property", { "" }, { "xp", "energy", "maxEnergy", "reputation", "playID" },
            { "UserModel#0#1#2#3#4#" } },
        { "every property but one", { "" }, { "xp", "energy", "maxEnergy", "reputation" }, {} },
        { "no trailing # names no property: always posted", { "energy" }, {}, { "UserModel#" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Registered subsets stay with a model, so each case needs a new one.
        PlayerLikeModel fresh;
        // Requesting the name is what registers the subset; this has to happen before update,
        // which tests registered subsets only.
        for (const auto& subset : c.subsets)
            fresh.getNotificationNameFromProperties(subset);
        PostedNames posted("UserModel#");
        fresh.beginEdit();
        for (const auto& property : c.changed)
            fresh.set(property);
        fresh.update();
        EXPECT_EQ(posted.names, c.posted);
        EXPECT_FALSE(fresh.isEditing());
        EXPECT_TRUE(fresh.changedPropertyList().empty());
    }
}

TEST_F(IModelTests, ASetterOutsideAnEditPostsNothing)
{
    // The subset is registered, so the silence below is due to the missing edit and not to a
    // missing request.
    std::string name = model.getNotificationNameFromProperties("energy#");
    EXPECT_EQ(name, "UserModel#1#");
    PostedNames posted("UserModel#");
    model.set("energy");
    model.update();
    EXPECT_TRUE(posted.names.empty());
    // The next edit starts clean: only what it sets counts.
    model.beginEdit();
    // Had the energy change from outside the edit been kept, this update would post UserModel#1#.
    model.set("xp");
    model.update();
    EXPECT_TRUE(posted.names.empty());
}

// Posting happens inside the edit: observers see it open, what they set joins it, and the edit
// closes only after the last subset was tested.
TEST_F(IModelTests, TheEditClosesAfterPosting)
{
    // The order matters: the xp subset is tested after the energy one, so a change made by the
    // energy observer still comes in time.
    model.getNotificationNameFromProperties("energy#");
    model.getNotificationNameFromProperties("xp#");
    std::vector<std::pair<bool, std::size_t>> seen; // editing, changes recorded
    auto token = NotificationCenter::defaultCenter().observe("UserModel#1#", nullptr, [&](const Notification&) {
        // The count is taken before the observer sets xp, so it shows the energy change alone.
        seen.emplace_back(model.isEditing(), model.changedPropertyList().size());
        model.set("xp");
    });
    PostedNames posted("UserModel#");
    model.beginEdit();
    model.set("energy");
    model.update();
    EXPECT_EQ(seen, (std::vector<std::pair<bool, std::size_t>> { { true, 1 } }));
    // The second name was earned by the observer's own change, within the same update.
    EXPECT_EQ(posted.names, (std::vector<std::string> { "UserModel#1#", "UserModel#0#" }));
    EXPECT_FALSE(model.isEditing());
    EXPECT_TRUE(model.changedPropertyList().empty());
    // No edit is open and the record is empty, so another update has nothing to post.
    model.update();
    EXPECT_EQ(posted.names.size(), 2u) << "nothing carried into the next update";
}

TEST_F(IModelTests, AnUndeclaredPropertyIsAnErrorAndNeverPosted)
{
    newTraceLines();
    std::string name = model.getNotificationNameFromProperties("gold#");
    EXPECT_TRUE(tracedError("gold"));
    // The returned name must not match that of a real property, or an observer would react to
    // changes of xp.
    EXPECT_NE(name, "UserModel#0#"); // not silently property 0
    EXPECT_TRUE(model.requestedSubsets().empty());

    // Without an argument the names are not narrowed to one model, so a stray post under any name
    // would show up.
    PostedNames posted;
    model.beginEdit();
    model.set("xp");
    model.set("gold"); // records nothing
    EXPECT_TRUE(tracedError("gold"));
    // Only index 0, for xp, was recorded; the undeclared property left no entry behind.
    EXPECT_EQ(model.changedPropertyList(), std::vector<std::int32_t> { 0 });
    model.update();
    for (const auto& posted_name : posted.names)
        EXPECT_NE(posted_name, name);
    EXPECT_EQ(model.returnPropertyIndex("gold"), IModel::kUndeclaredProperty);
}

TEST_F(IModelTests, TheRegistryCreatesEachModelOnceAndOnlyRegisteredOnes)
{
    // The first request creates the model and the second returns the same object, so the count
    // stays at 1.
    auto first = m_models->getModel("GameModel");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_models->getModel("GameModel"), first);
    EXPECT_EQ(m_models->modelCount(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<GameModel>(first), nullptr);

    newTraceLines();
    // An unregistered name gives null and an error in the trace, and leaves no empty slot in the
    // count.
    EXPECT_EQ(m_models->getModel("NotAModel"), nullptr);
    EXPECT_TRUE(tracedError("NotAModel"));
    EXPECT_EQ(m_models->modelCount(), 1u);
}

} // namespace
} // namespace tessaly::test
