#pragma once
// LevelText: shows the stored level number on the label of its own object, from OnAwake
// (prefix, number, suffix) until OnEnd (empty).

#include <string>

#include "engine/core/handle.h"
#include "engine/ui/label.h"
#include "template/core/quor_mono.h"

namespace Quorrin::Utility {

class LevelText : public QuorMono {
public:
    // Designer-set.
    std::string prefix;
    std::string suffix;

protected:
    void OnAwake() override;
    void OnEnd() override;

private:
    engine::Ref<engine::Label> txt;
};

}  // namespace Quorrin::Utility
