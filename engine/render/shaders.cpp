/*
 * Builds the GLSL text for the mesh, sky, blob, particle and UI passes, a vertex and a fragment
 * source for each. A function joins the version header, for some passes the shared fog chunk, and
 * its own body into a new string, so there is no state and no order of calls. The two sources of a
 * pass are linked together, so a vertex `out` must match the fragment `in` of the same name in
 * type and in `flat`. Attribute locations and uniform names are a contract with the C++ code that
 * feeds them, as the sky pass shows by looking its uniforms up by name.
 */
#include "engine/render/shaders.h"

namespace engine::shaders {

namespace {

// Has to come first in every source, because GLSL accepts `#version` only before everything but
// blanks and comments; the raw-string bodies therefore leave it out. The float precision is needed
// too: fragment shaders have no default for it.
const char* const kHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";

// Distance fog, shared by every pass that draws into the world: linear between start and end
// units from the camera, into the fog colour (the sky's horizon colour).
const char* const kFog = R"(
uniform vec3 uCameraPosition;
uniform vec4 uFog;        // start, end, on (0 or 1), unused
uniform vec3 uFogColor;
float FogAmount(vec3 world) {
    float d = length(world - uCameraPosition);
    return uFog.z * clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
}
)";

}  // namespace

// Both variants share one body. The bones bend the vertex first and the instance's model matrix
// places it afterwards, so the bone matrices must give positions in the space the model matrix
// starts from. The UV is scaled before it is moved: 0.5 with scale 2 and offset 0.25 gives 1.25.
std::string MeshVertex(MeshVariant variant) {
    std::string s = kHeader;
    if (variant == MeshVariant::Skinned) {
        // Goes between the header and the body, which tests SKINNED and sizes its bone array with
        // the constant. Taking the number from shaders.h keeps C++ and GLSL in step. 32 matrices
        // use 128 of the 256 uniform vectors that ES 3.0 guarantees a vertex shader, so raising it
        // eats into that room.
        s += "#define SKINNED 1\nconst int kMaxBones = " + std::to_string(kMaxBones) + ";\n";
    }
    // Bone indices arrive as floats, hence the rounding by 0.5. The loop checks them against
    // uBoneCount alone, so that must not exceed kMaxBones. The blend is not divided by the total,
    // so weights must add up to 1: 0.5 and 0.25 would leave w at 0.75. The inverse transpose keeps
    // normals square to the surface under uneven scaling; the determinant test avoids inverting a
    // matrix that flattens the mesh.
    s += R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
#ifdef SKINNED
layout(location = 3) in vec4 aBones;
layout(location = 4) in vec4 aWeights;
uniform mat4 uBones[kMaxBones];
uniform int uBoneCount;
#endif
layout(location = 5) in vec4 aModel0;
layout(location = 6) in vec4 aModel1;
layout(location = 7) in vec4 aModel2;
layout(location = 8) in vec4 aModel3;
layout(location = 9) in vec3 aNormal0;
layout(location = 10) in vec3 aNormal1;
layout(location = 11) in vec3 aNormal2;

uniform mat4 uViewProjection;
uniform vec4 uUvTransform;  // scale xy, offset zw

out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;

void main() {
    vec4 p = vec4(aPosition, 1.0);
    vec3 n = aNormal;
#ifdef SKINNED
    // As the CPU reference does: the weighted sum of the bone matrices; a vertex that names a
    // bone past the list, or has no weight at all, stays where the mesh has it.
    mat4 blend = mat4(0.0);
    float total = 0.0;
    bool ok = true;
    for (int k = 0; k < 4; ++k) {
        float w = aWeights[k];
        if (w == 0.0) continue;
        int b = int(aBones[k] + 0.5);
        if (b >= uBoneCount) { ok = false; break; }
        blend += uBones[b] * w;
        total += w;
    }
    if (ok && total > 0.0) {
        p = blend * p;
        mat3 linear = mat3(blend);
        n = abs(determinant(linear)) > 1e-12 ? transpose(inverse(linear)) * n : linear * n;
    }
#endif
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * p;
    vWorld = world.xyz;
    vNormal = mat3(aNormal0, aNormal1, aNormal2) * n;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    gl_Position = uViewProjection * world;
}
)";
    return s;
}

// Fog is mixed in after light, rim and emission, so glowing surfaces fade with distance as well.
// It leaves alpha alone, and with uTransparent at 0 the output alpha is 1 whatever the texture
// holds.
std::string MeshFragment() {
    std::string s = kHeader;
    // Must precede the body: it declares FogAmount and also the uCameraPosition that the rim light
    // reads.
    s += kFog;
    // The normal is normalised again because interpolation shortens it; uLightDirection is not, so
    // it must arrive with unit length. Toon example: ndl 0.2 gives 0.45, ndl 0.35 gives 0.45 +
    // 0.55 × 0.5 = 0.725, and from 0.4 up it is 1. The rim starts where the normal's dot with the
    // eye direction drops below 0.45 and is full at 0.15; a uRim of 0.25 adds at most 0.125 of the
    // light's colour.
    s += R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;

uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uShading;         // 0 flat (unlit), 1 smooth, 2 toon
uniform float uTransparent;   // 1: the colour's alpha blends; 0: opaque
uniform vec3 uLightDirection; // towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uRim;

out vec4 fragColor;

// Three soft bands: the side turned away gets the ambient light only, a mid tone around the
// terminator, full light beyond it. The edges are a tenth wide so they read as painted, not
// aliased. Light blends from the ambient colour to the sun's rather than adding to it, so a
// face turned to a white sun of intensity 1 shows exactly its palette colour and nothing
// washes out whatever the ambient light is.
float ToonLight(float ndl) {
    return 0.45 * smoothstep(-0.2, -0.1, ndl) + 0.55 * smoothstep(0.3, 0.4, ndl);
}

void main() {
    vec4 albedo = uColor * texture(uTexture, vUv);
    vec3 color = albedo.rgb;
    if (uShading != 0) {
        vec3 n = normalize(vNormal);
        float ndl = dot(n, uLightDirection);
        float light = uShading == 2 ? ToonLight(ndl) : max(ndl, 0.0);
        color = albedo.rgb * mix(uAmbient, uLightColor, light);
        // A faint rim where the surface turns away from the eye, lifting silhouettes off the
        // background.
        vec3 toEye = normalize(uCameraPosition - vWorld);
        float rim = smoothstep(0.55, 0.85, 1.0 - max(dot(n, toEye), 0.0));
        color += uRim * rim * 0.5 * uLightColor;
    }
    color += uEmission;
    color = mix(color, uFogColor, FogAmount(vWorld));
    fragColor = vec4(clamp(color, 0.0, 1.0), mix(1.0, albedo.a, uTransparent));
}
)";
    return s;
}

// Vertex indices 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3), a triangle that contains
// the whole screen square. Each corner is taken back to a world point on the far plane, from which
// the fragment shader makes its view ray.
std::string SkyVertex() {
    std::string s = kHeader;
    s += R"(
uniform mat4 uInverseViewProjection;
out vec3 vFar;
void main() {
    // One triangle over the whole screen, from the vertex index alone.
    vec2 ndc = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = uInverseViewProjection * vec4(ndc, 1.0, 1.0);
    vFar = far.xyz / far.w;
    gl_Position = vec4(ndc, 1.0, 1.0);
}
)";
    return s;
}

// The ray's height is turned into an angle, so a direction with y 0.5 is 30 degrees up and reads a
// third of the way along the gradient. The inner clamp guards asin against a y that rounding
// pushed past 1.
std::string SkyFragment() {
    std::string s = kHeader;
    // The formula for u hits texel centres: with 5 samples, h 0 reads 0.1 and h 1 reads 0.9. This
    // matches SkyPass::Draw, which puts the horizon in the first texel and the zenith in the last.
    // uCameraPosition is declared here because the fog chunk is not included.
    s += R"(
in vec3 vFar;
uniform vec3 uCameraPosition;
uniform sampler2D uGradient;  // the sky's colours from the horizon (left) to the zenith
uniform float uSamples;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vFar - uCameraPosition);
    // Height by elevation: 0 at the horizon (and below it), 1 straight up.
    float h = clamp(asin(clamp(dir.y, -1.0, 1.0)) / 1.5707963, 0.0, 1.0);
    float u = (h * (uSamples - 1.0) + 0.5) / uSamples;
    // Half a step of noise breaks the gentle gradient's 8-bit bands (the same on every frame).
    float noise = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453) - 0.5;
    fragColor = vec4(texture(uGradient, vec2(u, 0.5)).rgb + noise / 255.0, 1.0);
}
)";
    return s;
}

// The quad lies flat at the blob's ground height, with corners scaled by the radii: centre x 2 and
// radius 0.5 span 1.5 to 2.5.
std::string BlobVertex() {
    std::string s = kHeader;
    s += R"(
layout(location = 0) in vec2 aCorner;   // -1..1
layout(location = 1) in vec4 aBlob;     // centre x, ground y, centre z, strength
layout(location = 2) in vec2 aRadii;    // half extents along x and z
uniform mat4 uViewProjection;
out vec2 vCorner;
out vec3 vWorld;
flat out float vStrength;
void main() {
    vec3 world = vec3(aBlob.x + aCorner.x * aRadii.x, aBlob.y, aBlob.z + aCorner.y * aRadii.y);
    vCorner = aCorner;
    vWorld = world;
    vStrength = aBlob.w;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";
    return s;
}

std::string BlobFragment() {
    std::string s = kHeader;
    s += kFog;
    // Measuring the radius in corner space makes the round falloff an ellipse when the radii
    // differ. Strength is full up to 0.35, half at 0.675 and zero from 1 on, so the quad's corners
    // are discarded. Fog thins the alpha instead of tinting the colour, so a distant shadow
    // vanishes and does not darken ground that is already fogged.
    s += R"(
in vec2 vCorner;
in vec3 vWorld;
flat in float vStrength;
uniform vec3 uShadowColor;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    float a = vStrength * (1.0 - smoothstep(0.35, 1.0, r)) * (1.0 - FogAmount(vWorld));
    if (a <= 0.002) discard;
    fragColor = vec4(uShadowColor, a);
}
)";
    return s;
}

// The quad is spread along the camera's right and up axes, which is what makes it face the camera.
// Both must have unit length for the size to hold: size 2 then reaches 1 unit each way from the
// centre.
std::string ParticleVertex() {
    std::string s = kHeader;
    s += R"(
layout(location = 0) in vec2 aCorner;       // -1..1
layout(location = 1) in vec4 aCenterSize;   // world position, size in world units
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec3 vWorld;
out vec4 vColor;
void main() {
    float half_ = 0.5 * aCenterSize.w;
    vec3 world = aCenterSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * half_;
    vCorner = aCorner;
    vWorld = world;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";
    return s;
}

std::string ParticleFragment() {
    std::string s = kHeader;
    s += kFog;
    // Unlike a blob shadow, a particle takes on the fog colour and keeps its alpha, so in full fog
    // it still covers what lies behind it.
    s += R"(
in vec2 vCorner;
in vec3 vWorld;
in vec4 vColor;
out vec4 fragColor;
void main() {
    // A round, soft-edged dot.
    float a = vColor.a * (1.0 - smoothstep(0.65, 1.0, length(vCorner)));
    if (a <= 0.002) discard;
    fragColor = vec4(mix(vColor.rgb, uFogColor, FogAmount(vWorld)), a);
}
)";
    return s;
}

// Logical pixels map straight to clip space without a flip, so y grows upwards and the rectangle's
// minimum is its lower left: on a screen 1920 wide, x 960 lands at 0. The quad and the shape are
// separate inputs, so the quad may be larger than the shape and leave room for its soft edge.
std::string UiVertex() {
    std::string s = kHeader;
    s += R"(
layout(location = 0) in vec2 aCorner;   // -1..1
layout(location = 1) in vec4 aRect;     // the quad: min xy, max xy, logical pixels
layout(location = 2) in vec4 aShape;    // the shape's centre xy and half size zw
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aOutline;  // text: the outline's colour
layout(location = 5) in vec4 aParams;   // kind, corner radius or outline width, glyph scale
layout(location = 6) in vec4 aUv;       // text: the glyph's atlas rectangle
uniform vec2 uScreen;                   // logical screen size
out vec2 vLocal;
out vec2 vUv;
flat out vec4 vShape;
flat out vec4 vColor;
flat out vec4 vOutline;
flat out vec4 vParams;
void main() {
    vec2 c = aCorner * 0.5 + 0.5;
    vec2 p = mix(aRect.xy, aRect.zw, c);
    vLocal = p - aShape.xy;
    vUv = mix(aUv.xy, aUv.zw, c);
    vShape = aShape;
    vColor = aColor;
    vOutline = aOutline;
    vParams = aParams;
    gl_Position = vec4(p / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";
    return s;
}

// One shader serves shapes and text, chosen per instance by kind, so both can share a draw call.
// Kinds 1 to 3 are rounded box, ellipse and heart; kinds without a branch of their own become a
// sharp box. Colours leave with straight alpha, not multiplied in.
std::string UiFragment() {
    std::string s = kHeader;
    // Coverage runs over one real pixel centred on the edge: at 2 pixels per unit, a distance of 0
    // gives 0.5 and 0.25 outside gives 0. A corner radius is capped at the shorter half size, so
    // half sizes 20 and 5 with radius 8 use 5. For glyphs the fill is laid over the outline ring,
    // then divided by the alpha to get straight colour back; the discard before it prevents a
    // division by zero. With outline width 3, a pixel 2 outside the glyph has no fill but a full
    // ring.
    s += R"(
in vec2 vLocal;
in vec2 vUv;
flat in vec4 vShape;
flat in vec4 vColor;
flat in vec4 vOutline;
flat in vec4 vParams;
uniform sampler2D uAtlas;
uniform float uPixelsPerUnit;   // real pixels per logical pixel
uniform float uDistanceScale;   // atlas distance units per atlas pixel
out vec4 fragColor;

float Box(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

// The heart's distance, in a space where it spans x -0.6..0.6 and y 0..1.1 (tip at the
// origin).
float Heart(vec2 p) {
    p.x = abs(p.x);
    if (p.y + p.x > 1.0) return length(p - vec2(0.25, 0.75)) - 0.35355339;
    vec2 a = p - vec2(0.0, 1.0);
    vec2 b = p - 0.5 * max(p.x + p.y, 0.0);
    return sqrt(min(dot(a, a), dot(b, b))) * sign(p.x - p.y);
}

void main() {
    int kind = int(vParams.x + 0.5);
    vec2 half_ = vShape.zw;
    if (kind == 4) {
        // A glyph of the distance-field atlas: 0.5 on the outline, larger inside.
        float value = texture(uAtlas, vUv).r;
        float d = (value * 255.0 - 128.0) / uDistanceScale * vParams.z;  // real pixels
        float fill = clamp(d + 0.5, 0.0, 1.0);
        float ring = clamp(d + vParams.y + 0.5, 0.0, 1.0) * vOutline.a;
        float a = fill * vColor.a + (1.0 - fill * vColor.a) * ring;
        if (a <= 0.002) discard;
        vec3 rgb = (vColor.rgb * fill * vColor.a + vOutline.rgb * (1.0 - fill * vColor.a) * ring) / a;
        fragColor = vec4(rgb, a);
        return;
    }
    if (kind == 5) {
        // The vignette: opacity by the elliptic radius, 0 up to 0.6 of the half size, full
        // from the rectangle's sides on (kind 4 is the glyphs).
        float r = length(vLocal / half_);
        float edge = smoothstep(0.6, 1.0, r);
        float va = vColor.a * edge * edge;
        if (va <= 0.002) discard;
        fragColor = vec4(vColor.rgb, va);
        return;
    }
    float d;  // logical pixels, negative inside
    if (kind == 1) {
        d = Box(vLocal, half_, min(vParams.y, min(half_.x, half_.y)));
    } else if (kind == 2) {
        // The ellipse touching the rectangle's sides, its distance scaled to the shorter axis.
        d = (length(vLocal / half_) - 1.0) * min(half_.x, half_.y);
    } else if (kind == 3) {
        vec2 q = vLocal / half_ * vec2(0.60355339, 0.55177670) + vec2(0.0, 0.55177670);
        d = Heart(q) * min(half_.x / 0.60355339, half_.y / 0.55177670);
    } else {
        d = Box(vLocal, half_, 0.0);
    }
    float a = vColor.a * clamp(0.5 - d * uPixelsPerUnit, 0.0, 1.0);
    if (a <= 0.002) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";
    return s;
}

}  // namespace engine::shaders
