// Designer names of the graphics models: materials, meshes and their parts, renderers,
// lights and the sky.

#include "engine/data/registry.h"
#include "engine/graphics/light.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/skinned_mesh.h"
#include "engine/graphics/sky.h"
#include "engine/graphics/tile_by_length.h"

namespace engine {

// Ties the names used in designer data to C++ enum values, members and methods. A member can be
// renamed in C++ without touching data, but changing its string breaks data that uses it. A limit
// given with a field bounds that one value; the check on MeshAsset bounds what the values multiply
// to.
void RegisterGraphicsTypes(data::TypeRegistry& r) {
    r.Enum<MaterialShading>("MaterialShading", {
                                                   {"Flat", MaterialShading::Flat},
                                                   {"Smooth", MaterialShading::Smooth},
                                                   {"Toon", MaterialShading::Toon},
                                               });
    r.Asset<Material>("Material")
        .Field("color", &Material::color)
        .Field("mainTexture", &Material::mainTexture)
        .Field("mainTextureOffset", &Material::mainTextureOffset)
        .Field("mainTextureScale", &Material::mainTextureScale)
        .Field("transparent", &Material::transparent)
        .Field("shading", &Material::shading)
        .Field("emission", &Material::emission);

    r.Enum<PrimitiveShape>("PrimitiveShape", {
                                                 {"Box", PrimitiveShape::Box},
                                                 {"Sphere", PrimitiveShape::Sphere},
                                                 {"Cylinder", PrimitiveShape::Cylinder},
                                                 {"Capsule", PrimitiveShape::Capsule},
                                                 {"Torus", PrimitiveShape::Torus},
                                                 {"Cone", PrimitiveShape::Cone},
                                             });
    // Segments and rings carry ranges because they set how many vertices a curved shape gets;
    // offset, rotation and scale only move vertices. Out-of-range values are refused at load,
    // whereas parts made in code are clamped when built: segments = 2 is an error in data but
    // builds as 3 from code.
    r.Struct<MeshPart>("MeshPart")
        .Field("shape", &MeshPart::shape)
        .Field("offset", &MeshPart::offset)
        .Field("rotation", &MeshPart::rotation)
        .Field("scale", &MeshPart::scale)
        .Field("materialSlot", &MeshPart::materialSlot)
        .Field("smooth", &MeshPart::smooth)
        .Field("segments", &MeshPart::segments, data::FieldLimit::Range(3, MeshPart::kMaxSegments))
        .Field("rings", &MeshPart::rings, data::FieldLimit::Range(2, MeshPart::kMaxRings))
        .Field("thickness", &MeshPart::thickness)
        .Field("length", &MeshPart::length);
    // Copies multiply parts, so these two limits alone do not keep a mesh small: one group at both
    // limits places 1,000 × 256 = 256,000 parts, and even as boxes of 24 vertices they come to
    // 6,144,000.
    r.Struct<MeshGroup>("MeshGroup")
        .Field("name", &MeshGroup::name)
        .Field("offset", &MeshGroup::offset)
        .Field("rotation", &MeshGroup::rotation)
        .Field("scale", &MeshGroup::scale)
        .Field("count", &MeshGroup::count, data::FieldLimit::Range(1, MeshGroup::kMaxCount))
        .Field("step", &MeshGroup::step)
        .Field("parts", &MeshGroup::parts, data::FieldLimit::Count(MeshGroup::kMaxParts));
    r.Asset<MeshAsset>("MeshAsset")
        .Field("parts", &MeshAsset::parts, data::FieldLimit::Count(MeshAsset::kMaxParts))
        .Field("groups", &MeshAsset::groups, data::FieldLimit::Count(MeshAsset::kMaxGroups))
        // Each count may be in range while their product is not.
        .Check([](const MeshAsset& mesh, data::LoadContext& context) {
            // Counting builds nothing, and the count saturates instead of wrapping, so a huge
            // product cannot come out small and pass. A faceted torus at 64 segments and 64 rings
            // has 64 × 64 × 2 triangles × 3 = 24,576 vertices: two of them make 49,152 and pass, a
            // third makes 73,728 and is reported.
            const std::uint64_t vertices = MeshVertexCount(mesh.parts, mesh.groups);
            // Exactly kMaxMeshVertices passes. Beyond it BuildMesh would return an empty mesh, so
            // the error gives the count at load instead of leaving an object that draws nothing.
            if (vertices > kMaxMeshVertices) {
                context.Error("the mesh would have " + std::to_string(vertices) +
                              " vertices; a mesh may have at most " +
                              std::to_string(kMaxMeshVertices));
            }
        });

    r.Component<MeshFilter>("MeshFilter").Field("mesh", &MeshFilter::mesh);
    // The fields belong to the base Renderer, hence the member pointers of that class. There is no
    // mesh field: the mesh comes from a MeshFilter on the same object, so an object needs both
    // components to be drawn.
    r.Component<MeshRenderer>("MeshRenderer")
        .Field("sharedMaterials", &Renderer::sharedMaterials)
        .Field("castBlobShadow", &Renderer::castBlobShadow);
    r.Enum<SkinBinding>("SkinBinding", {
                                           {"AlongZ", SkinBinding::AlongZ},
                                           {"Manual", SkinBinding::Manual},
                                       });
    // Names its mesh itself, without a MeshFilter. The order of bones matters: with AlongZ, Bind
    // takes the first as the rear and the second as the front, and vertex weights refer to bones
    // by their index in this list. An empty skinSpace means the renderer's own object.
    r.Component<SkinnedMeshRenderer>("SkinnedMeshRenderer")
        .Field("sharedMaterials", &Renderer::sharedMaterials)
        .Field("castBlobShadow", &Renderer::castBlobShadow)
        .Field("mesh", &SkinnedMeshRenderer::mesh)
        .Field("bones", &SkinnedMeshRenderer::bones)
        .Field("binding", &SkinnedMeshRenderer::binding)
        .Field("skinSpace", &SkinnedMeshRenderer::skinSpace)
        .Operation("Bind", &SkinnedMeshRenderer::Bind);

    r.Component<TileByLength>("TileByLength")
        .Field("lengthFrom", &TileByLength::lengthFrom)
        .Field("repeats", &TileByLength::repeats);

    r.Enum<LightType>("LightType", {
                                       {"Directional", LightType::Directional},
                                       {"Ambient", LightType::Ambient},
                                   });
    r.Component<Light>("Light")
        .Field("lightType", &Light::type)  // "type" names the component class in scene files
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity);

    r.Asset<SkyMaterial>("SkyMaterial")
        .Field("horizonColor", &SkyMaterial::horizonColor)
        .Field("middleColor", &SkyMaterial::middleColor)
        .Field("zenithColor", &SkyMaterial::zenithColor)
        .Field("middleHeight", &SkyMaterial::middleHeight)
        .Field("gradient", &SkyMaterial::gradient);
    r.Component<SceneSky>("SceneSky")
        .Field("skyMaterial", &SceneSky::skyMaterial)
        .Field("setFog", &SceneSky::setFog)
        .Field("fogStart", &SceneSky::fogStart)
        .Field("fogEnd", &SceneSky::fogEnd)
        .Operation("Apply", &SceneSky::Apply);
}

}  // namespace engine
