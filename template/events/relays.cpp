/*
 * Hands the relay's reference-holding members to the remapper; a response list added to the class
 * needs its own line in VisitRefs.
 */
#include "template/events/relays.h"

namespace Quorrin::Utility {

void AllTemplateEventsListener::VisitRefs(engine::RefRemapper& remap) {
    remap(eventListeners);
    remap(ResponseVideo);
    remap(ResponseAwake);
    remap(ResponseLoad);
    remap(ResponseLoadComplete);
    remap(ResponseStart);
    remap(ResponsePlay);
    remap(ResponseWin);
    remap(ResponseLose);
    remap(ResponseEnd);
    remap(ResponseReset);
}

}  // namespace Quorrin::Utility
