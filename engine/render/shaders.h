#pragma once
// The renderer's shader sources, GLSL ES 3.00 (the dialect of OpenGL ES 3.0 and WebGL2).
// Internal to engine/render.
//
// Vertex inputs have fixed locations shared by the passes that feed them:
//   meshes     0 position, 1 normal, 2 uv, 3 bone indices, 4 bone weights,
//              5-8 the instance's model matrix (columns), 9-11 its normal matrix (columns)
//   quads      0 the corner of a unit quad; 1.. per instance, as each pass declares

#include <string>

namespace engine::shaders {

inline constexpr int kMaxBones = 32;

enum class MeshVariant { Static, Skinned };

[[nodiscard]] std::string MeshVertex(MeshVariant variant);
[[nodiscard]] std::string MeshFragment();
[[nodiscard]] std::string SkyVertex();
[[nodiscard]] std::string SkyFragment();
[[nodiscard]] std::string BlobVertex();
[[nodiscard]] std::string BlobFragment();
[[nodiscard]] std::string ParticleVertex();
[[nodiscard]] std::string ParticleFragment();
[[nodiscard]] std::string UiVertex();
[[nodiscard]] std::string UiFragment();

}  // namespace engine::shaders
