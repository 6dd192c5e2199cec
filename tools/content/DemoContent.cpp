/*
 * Assembles the demo content by passing one ContentBuilder through a fixed sequence of generators,
 * then adding the asset catalogue and writing everything to a folder. generate() runs the three
 * steps in order: addAll() collects the files, finish() derives the catalogue from what was
 * collected, and writeTo() puts the result on disk. Each step reports through Status, and the
 * first failure ends the run and is handed back to the caller unchanged.
 */
#include "DemoContent.h"

#include "AssetCatalogWriter.h"
#include "ContentLayout.h"
#include "DemoBuildingArt.h"
#include "DemoConstructionPictures.h"
#include "DemoDailyBonus.h"
#include "DemoDevToolFiles.h"
#include "DemoDrawerPictures.h"
#include "DemoEffectPictures.h"
#include "DemoFacebookAccounts.h"
#include "DemoGameData.h"
#include "DemoGardenBarPictures.h"
#include "DemoGardenEditPictures.h"
#include "DemoGround.h"
#include "DemoHintPictures.h"
#include "DemoNewsPaper.h"
#include "DemoOffers.h"
#include "DemoPlayModePictures.h"
#include "DemoPopupPictures.h"
#include "DemoPromotions.h"
#include "DemoQuestHudPictures.h"
#include "DemoQuestPopups.h"
#include "DemoQuests.h"
#include "DemoScenePlayPictures.h"
#include "DemoSceneSelectPictures.h"
#include "DemoScenes.h"
#include "DemoSocialPictures.h"
#include "DemoSocialPopupPictures.h"
#include "DemoSounds.h"
#include "DemoStartupReplies.h"
#include "DemoStore.h"
#include "DemoTexts.h"
#include "DemoTutorial.h"
#include "DemoTutorialPopups.h"
#include "DemoUpgrades.h"

#include <nlohmann/json.hpp>

namespace tessaly::content {

// Returns the settings as JSON text indented by two spaces and ending in a newline.
std::string DemoContent::settingsJson()
{
    // The ordered variant keeps keys in the order they are inserted, where the default json type
    // would sort them by name.
    nlohmann::ordered_json settings;
    // The library turns this list into an object because each entry is a pair that starts with a
    // string. One entry of another shape would make the whole value an array. The threshold is a
    // string, while readLocal is a real boolean.
    settings["environment"] = {
        { "biLangCode", "zh_CN" },
        { "biAppTag", "tessaly_cn" },
        { "biLogThreshold", "2" },
        { "readLocal", false },
    };
    return settings.dump(2) + "\n";
}

// Stops at the first generator that fails, so the later ones do not run and the builder is left
// without their files. A new generator belongs in this list, before finish() is called, or its
// assets will be absent from the catalogue.
Status DemoContent::addAll(ContentBuilder& builder)
{
    if (Status added = DemoTexts::addTo(builder); !added)
        return added;
    if (Status added = DemoGameData::addTo(builder); !added)
        return added;
    if (Status added = DemoQuests::addTo(builder); !added)
        return added;
    if (Status added = DemoStartupReplies::addTo(builder); !added)
        return added;
    if (Status added = DemoBuildingArt::addTo(builder); !added)
        return added;
    if (Status added = DemoScenes::addTo(builder); !added)
        return added;
    if (Status added = DemoGround::addTo(builder); !added)
        return added;
    if (Status added = DemoPopupPictures::addTo(builder); !added)
        return added;
    if (Status added = DemoGardenEditPictures::addTo(builder); !added)
        return added;
    // Before the drawer's pictures, which leave the materials' and upgraded buildings' to it.
    if (Status added = DemoUpgrades::addTo(builder); !added)
        return added;
    if (Status added = DemoDrawerPictures::addTo(builder); !added)
        return added;
    if (Status added = DemoGardenBarPictures::addTo(builder); !added)
        return added;
    if (Status added = DemoEffectPictures::addTo(builder); !added)
        return added;
    if (Status added = DemoDevToolFiles::addTo(builder); !added)
        return added;
    if (Status added = DemoScenePlayPictures::addTo(builder); !added)
        return added;
    if (Status added = DemoScenePlayReplies::addTo(builder); !added)
        return added;
    if (Status added = DemoPlayModePictures::addTo(builder); !added)
        return added;
    if (Status added = DemoConstructionPictures::addTo(builder); !added)
        return added;
    if (Status added = DemoHintPictures::addTo(builder); !added)
        return added;
    if (Status added = DemoSceneSelectPictures::addTo(builder); !added)
        return added;
    if (Status added = DemoFacebookAccounts::addTo(builder); !added)
        return added;
    if (Status added = DemoSocialPictures::addTo(builder); !added)
        return added;
    if (Status added = DemoPromotions::addTo(builder); !added)
        return added;
    if (Status added = DemoSocialPopupPictures::addTo(builder); !added)
        return added;
    if (Status added = DemoStore::addTo(builder); !added)
        return added;
    // The daily bonus and the featured strip.
    if (Status added = DemoDailyBonus::addTo(builder); !added)
        return added;
    if (Status added = DemoOffers::addTo(builder); !added)
        return added;
    // The newspaper's pictures.
    if (Status added = DemoNewsPaper::addTo(builder); !added)
        return added;
    // The quest icons, banners, arrows and the reminder's pictures.
    if (Status added = DemoQuestHudPictures::addTo(builder); !added)
        return added;
    // The quest popups, dialogues, tooltips and help.
    if (Status added = DemoQuestPopups::addTo(builder); !added)
        return added;
    // The first-run tutorial's pictures and its player.
    if (Status added = DemoTutorial::addTo(builder); !added)
        return added;
    // The garden-name popup's characters and forbidden words.
    if (Status added = DemoTutorialPopups::addTo(builder); !added)
        return added;
    // The effects, the garden's music loop and a scene's streamed music.
    if (Status added = DemoSounds::addTo(builder); !added)
        return added;
    // The settings go in last, and the outcome of this call is the result of the whole function.
    return builder.addFile(kSettingsFile, settingsJson());
}

// Call this once, after all other files have been added, because the catalogue is a snapshot of
// the builder's entries at this moment.
Status DemoContent::finish(ContentBuilder& builder)
{
    // The text is built before either copy is added, so the catalogue does not list itself and
    // both folders receive identical bytes.
    const std::string catalog = AssetCatalogWriter::write(builder.catalogEntries());
    if (Status added = builder.addFile(std::string(kCdnFolder) + "/" + std::string(kCatalogFileName), catalog); !added)
        return added;
    return builder.addFile(std::string(kBundleFolder) + "/" + std::string(kCatalogFileName), catalog);
}

// The builder is local, so every call starts from an empty set of files.
Status DemoContent::generate(const std::filesystem::path& folder)
{
    ContentBuilder builder;
    if (Status added = addAll(builder); !added)
        return added;
    if (Status finished = finish(builder); !finished)
        return finished;
    // The folder is used only here, so a failure while collecting or finishing returns before
    // anything is written to it by this call.
    return builder.writeTo(folder);
}

} // namespace tessaly::content
