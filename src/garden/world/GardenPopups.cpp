/*
 * Fills the dictionary of a generic popup that announces a finished wonder, and opens it.
 */
#include "garden/world/GardenPopups.h"

#include "server/texts/SentenceStop.h"
#include "shell/popups/GenericPopUp.h"

namespace tessaly {

void GardenPopups::showWonderCompletePopUp(
    const std::string& wonderName, const std::string& wonderImage, std::weak_ptr<GenericPopUpDelegate> delegate)
{
    // The name is joined to text 47 before withSentenceStop runs, so the stop applies to the whole
    // sentence. The delegate is handed on as a weak pointer, so passing it here does not keep it
    // alive.
    GenericPopUp::open(
        { Value::dictionary({ { GenericPopUp::kStyleKey, 5 },
              { GenericPopUp::kTitleKey, Value(GenericPopUp::popupText(16)) },
              { GenericPopUp::kMessageKey,
                  Value(withSentenceStop(GenericPopUp::popupText(47) + " " + wonderName, SentenceStop::Exclamation)) },
              { GenericPopUp::kButton1TextKey, Value(GenericPopUp::popupText(4)) },
              { "LeftButtonText", Value(GenericPopUp::popupText(17)) },
              { "RightButtonText", Value(GenericPopUp::popupText(18)) }, { "front_image", Value(wonderImage) },
              { "wonderText", true } }),
            false },
        std::move(delegate));
}

} // namespace tessaly
