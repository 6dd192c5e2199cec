/*
 * Shows the offer to complete a wonder, either by finding neighbours or by building it at once.
 * The panel's data is turned into finished sentences in one step, without touching a view, and the
 * results are kept in texts. initWithDict must succeed first, since it loads the layout and
 * composes those sentences; updateUI and loadImage then use what it stored. Both choices hand the
 * work on, to the social popup or to a notification, and close the panel.
 */
#include "garden/world/CompleteWonderPopUp.h"

#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "server/texts/SentenceStop.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <cstdio>

namespace tessaly {

// Replaces markers from left to right, whichever of the three kinds comes next, one per argument.
// Arguments left over are dropped, and markers left over stay in the text.
std::string CompleteWonderPopUp::fill(std::string format, std::initializer_list<std::string> arguments)
{
    std::size_t from = 0;
    for (const std::string& argument : arguments) {
        std::size_t at = std::string::npos;
        for (const char* marker : { "%@", "%d", "%i" }) {
            const std::size_t found = format.find(marker, from);
            // npos is the largest value of its type, so a marker that was not found never wins and
            // the earliest one found does.
            if (found < at)
                at = found;
        }
        if (at == std::string::npos)
            break;
        format.replace(at, 2, argument);
        // Continues behind the inserted text, so a marker inside an argument is not filled. "%@
        // %@" with "50%d" and "x" gives "50%d x": the search resumes at position 4 and finds the
        // second marker at 5.
        from = at + argument.size();
    }
    return format;
}

CompleteWonderPopUp::Texts CompleteWonderPopUp::compose(const Value& data, const std::function<std::string(int)>& text)
{
    // Data that is not keyed gives an empty string for each field, so the sentences are still
    // composed, just with gaps.
    auto field = [&](const char* key) { return data.isKeyed() ? stringValueOf(data[key]) : std::string(); };
    const std::string name = field("wonder_name");
    Texts t;
    t.reputationString = fill("+%@", { field("amount_reputation") });
    t.wonderTitle = withSentenceStop(fill("%@ %@", { text(1), name }), SentenceStop::Exclamation);
    t.neighborsInfo = withSentenceStop(
        fill("%@ %@ %@ %@", { text(2), field("tot_neighbors_needed"), text(3), name }), SentenceStop::Full);
    // Here the table's text is itself the format, so its markers decide where the number lands.
    // Text 6 below works the same way and takes the name before the cost.
    t.neighborsRemain = fill(text(4), { field("neighbors_remain") });
    t.buildCost = fill("%@ %@", { text(5), field("wonder_build_cost") });
    t.instantBuildText = fill(text(6), { name, field("wonder_build_cost") });
    t.buildInstantly = text(7);
    t.getNeighbors = text(8);
    return t;
}

CompleteWonderPopUp::CompleteWonderPopUp()
{
    outlet("buttonGetNeighbors", buttonGetNeighbors);
    outlet("buttonBuildInstantly", buttonBuildInstantly);
    outlet("buttonClosePopup", buttonClosePopup);
    outlet("labelWonderPopupTitle", labelWonderPopupTitle);
    outlet("labelNeedNeighborHelp", labelNeedNeighborHelp);
    outlet("labelNumberOfNeighborNeeded", labelNumberOfNeighborNeeded);
    outlet("labelBuildInstantly", labelBuildInstantly);
    outlet("labelWonderBuildCost", labelWonderBuildCost);
    outlet("labelInstantBuildText", labelInstantBuildText);
    outlet("labelAmountOfReputationIncrease", labelAmountOfReputationIncrease);
    outlet("imageWonderThumbnail", imageWonderThumbnail);
    action("getNeighbors:", [this](Control&) { getNeighbors(); });
    action("buildWonderInstantly:", [this](Control&) { buildWonderInstantly(); });
    action("closeWonderPopup:", [this](Control&) { closeWonderPopup(); });
}

bool CompleteWonderPopUp::initWithDict(const Value& data)
{
    BasePanel::initWithDict(data);
    // Without the layout the outlets may be empty, so the method returns before the labels are
    // used.
    if (!loadLayout(kLayoutName))
        return false;
    centreViewOnScreen();
    texts = compose(data, [](int key) { return panelText(key, kTextTable); });
    imageName = data.isKeyed() ? stringValueOf(data["image_name"]) : std::string();
    ViewManager::setCustomFontAndShadow(*view());
    labelInstantBuildText->setText(texts.instantBuildText);
    labelBuildInstantly->setText(texts.buildInstantly);
    buttonBuildInstantly->setTitle(texts.buildInstantly);
    buttonGetNeighbors->setTitle(texts.getNeighbors);
    return true;
}

// Sets the sentences that initWithDict left out; called before it, this would show empty texts.
void CompleteWonderPopUp::updateUI()
{
    labelAmountOfReputationIncrease->setText(texts.reputationString);
    labelWonderPopupTitle->setText(texts.wonderTitle);
    labelNeedNeighborHelp->setText(texts.neighborsInfo);
    labelNumberOfNeighborNeeded->setText(texts.neighborsRemain);
    labelWonderBuildCost->setText(texts.buildCost);
}

// The picture is optional: without a manager, a streaming hook or an image name, the thumbnail is
// left as it is.
void CompleteWonderPopUp::loadImage()
{
    auto manager = viewManager();
    if (!manager || !manager->hooks().streamToImageView || imageName.empty())
        return;
    char key[256];
    // snprintf cuts the key to 255 characters plus the terminator, so a long image name cannot
    // overrun the buffer.
    std::snprintf(key, sizeof key, kThumbFormat, imageName.c_str());
    manager->hooks().streamToImageView(key, imageWonderThumbnail);
}

void CompleteWonderPopUp::getNeighbors()
{
    // close() may release the last outside reference to this panel; self keeps it alive until the
    // method returns. The panel must be owned by a shared_ptr for this, and the two methods below
    // rely on the same hold.
    auto self = shared_from_this();
    if (auto manager = viewManager())
        manager->showSocialPopup(Value::dictionary({ { "index", kNeighboursTab } }));
    close();
}

void CompleteWonderPopUp::buildWonderInstantly()
{
    auto self = shared_from_this();
    // Posted while the panel is still open, so observers that run during the post act before it
    // closes.
    NotificationCenter::defaultCenter().post(ModeManager::kMuseumInstantFinishWonder);
    close();
}

void CompleteWonderPopUp::closeWonderPopup()
{
    auto self = shared_from_this();
    close();
}

} // namespace tessaly
