/*
 * Builds and logs one error line for an exception caught during an invocation, leaving out a null
 * target.
 */
#include "engine/core/response_list.h"

namespace engine::detail {

void LogResponseException(const Handled* target, const std::string& operation, const char* what) {
    std::string text = "Exception in response " + operation;
    if (target) text += " of " + target->Describe();
    text += ": ";
    text += what;
    Log::Error("engine", text);
}

}  // namespace engine::detail
