/*
 * Passes the tutorial stage to the server as text, the call's only argument.
 */
#include "hog/play/UpdateTutorialStageAction.h"

#include "foundation/StringUtils.h"

namespace tessaly {

void UpdateTutorialStageAction::execute()
{
    sendServiceCall(kCommand, Value::array({ Value(stringValueOf(m_actionParameter["stage"])) }));
}

} // namespace tessaly
