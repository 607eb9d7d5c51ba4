#pragma once
// EditorData: editor-mode settings; nothing reads them at run time.

#include <cstdint>

#include "engine/core/asset.h"

enum class EditorTypeSelection : std::int32_t { Game = 0, Video = 1 };

namespace Quorrin::Scriptable {

class EditorData : public engine::Asset {
public:
    EditorTypeSelection editorMode = EditorTypeSelection::Game;
};

}  // namespace Quorrin::Scriptable
