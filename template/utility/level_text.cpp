/*
 * Writes the level number to a label that OnAwake looks up once; OnEnd reuses that reference and
 * does nothing when the lookup found no label.
 */
#include "template/utility/level_text.h"

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace Quorrin::Utility {

void LevelText::OnAwake() {
    txt = engine::Ref<engine::Label>(gameObject().GetComponent<engine::Label>());
    if (!txt) {
        engine::Log::Error("ui", "LevelText on " + Describe() + " needs a label on its object");
        return;
    }
    txt->SetText(prefix + std::to_string(LevelIndex()) + suffix);
}

void LevelText::OnEnd() {
    if (txt) txt->SetText(std::string());
}

}  // namespace Quorrin::Utility
