#pragma once
// The GPU device: the one small list of functions through which the renderer reaches the
// graphics driver. Only gpu.cpp includes the GL headers and calls GL; every pass of the
// renderer speaks to the driver through this header, so the browser build (WebGL2) and the
// desktop build (Mesa's OpenGL ES 3.0) share every other line of the renderer.
//
// The dialect is OpenGL ES 3.0 and GLSL ES 3.00, nothing newer: no buffer mapping, no base
// instance, no compute, no texture storage. Desktop drivers hand out ES 3.2 and never complain
// about 3.1 features, so this list is the discipline: a feature that is not here is not used.
//
// Objects are plain ids (0 is none). The caller owns what it creates and destroys it; every
// function needs the context current on the calling thread. Internal to engine/render.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/result.h"

namespace engine::gpu {

using Id = std::uint32_t;

// --- The context ---------------------------------------------------------------------------

/// Whether a GL context is current on this thread.
[[nodiscard]] bool HasContext();
/// The first GL error since the last call, as text ("" for none); `where` names the caller.
[[nodiscard]] std::string TakeError(const char* where);

/// While set, the Destroy functions forget their objects instead of deleting them: the
/// context that made them was lost (a browser may take a page's WebGL context away), and
/// deleting an object of a lost context is an error of its own.
void SetObjectsLost(bool lost);

// --- Buffers -------------------------------------------------------------------------------

enum class BufferKind { Vertex, Index };

[[nodiscard]] Id CreateBuffer();
/// Replaces the buffer's whole store (reallocating it); `stream` for data rewritten each frame.
void UploadBuffer(BufferKind kind, Id buffer, const void* data, std::size_t bytes, bool stream);
/// Overwrites part of the store, which must be large enough.
void UpdateBuffer(BufferKind kind, Id buffer, std::size_t offset, const void* data,
                  std::size_t bytes);
void DestroyBuffer(Id buffer);

// --- Vertex arrays -------------------------------------------------------------------------

enum class AttributeType { Float, UnsignedByte };

/// One vertex input: `location` as the shader declares it, `components` values of `type` read
/// `stride` bytes apart from `offset`; `divisor` 1 advances it per instance instead of per
/// vertex.
struct Attribute {
    int location = 0;
    int components = 4;
    AttributeType type = AttributeType::Float;
    bool normalized = false;
    int stride = 0;
    std::size_t offset = 0;
    int divisor = 0;
};

[[nodiscard]] Id CreateVertexArray();
void BindVertexArray(Id vertexArray);
/// Points attributes of the bound vertex array at `buffer` (and enables them).
void SetAttributes(Id buffer, std::span<const Attribute> attributes);
/// Makes `buffer` the bound vertex array's index buffer.
void SetIndexBuffer(Id buffer);
void DestroyVertexArray(Id vertexArray);

// --- Textures ------------------------------------------------------------------------------

enum class TextureFormat { R8, RGBA8 };

struct TextureDesc {
    int width = 1;
    int height = 1;
    TextureFormat format = TextureFormat::RGBA8;
    bool repeat = false;   ///< wrap around (materials) or clamp to the edge (atlases, the sky)
    bool mipmaps = false;  ///< built from the pixels, filtered trilinearly
    bool linear = true;    ///< bilinear filtering, or nearest
};

/// A texture holding `pixels` (rows bottom first, tightly packed; null leaves it undefined).
[[nodiscard]] Id CreateTexture(const TextureDesc& desc, const void* pixels);
/// Overwrites a rectangle of the texture (tightly packed rows).
void UpdateTexture(Id texture, TextureFormat format, int x, int y, int width, int height,
                   const void* pixels);
void BindTexture(int unit, Id texture);
void DestroyTexture(Id texture);

// --- Programs ------------------------------------------------------------------------------

/// Compiles and links a program; the error names the stage and carries the driver's log.
[[nodiscard]] Result<Id> CreateProgram(const std::string& vertexSource,
                                       const std::string& fragmentSource);
/// -1 when the program has no such active uniform (setting -1 is harmless).
[[nodiscard]] int UniformLocation(Id program, const char* name);
void UseProgram(Id program);
void DestroyProgram(Id program);

void SetUniform(int location, int value);
void SetUniform(int location, float value);
void SetUniform(int location, const glm::vec2& value);
void SetUniform(int location, const glm::vec3& value);
void SetUniform(int location, const glm::vec4& value);
void SetUniform(int location, const glm::mat4& value);
void SetUniform(int location, std::span<const glm::mat4> values);

// --- Framebuffers --------------------------------------------------------------------------

/// An offscreen colour (RGBA8) and depth (24-bit) target; `samples` > 0 multisamples it.
struct Framebuffer {
    Id framebuffer = 0;
    Id color = 0;
    Id depth = 0;
    int width = 0;
    int height = 0;
    int samples = 0;
};

/// Fails with the driver's reason when the target is incomplete.
[[nodiscard]] Result<Framebuffer> CreateFramebuffer(int width, int height, int samples);
void DestroyFramebuffer(Framebuffer& target);
/// Draws into `framebuffer` from now on (0: the window's).
void BindFramebuffer(Id framebuffer);
/// Copies (and resolves, when multisampled) the colour of one framebuffer into another of
/// the same size.
void BlitColor(Id from, Id to, int width, int height);
/// Reads the bound framebuffer's colour, rows bottom first, into `rgba` (width × height × 4).
void ReadPixels(int width, int height, std::uint8_t* rgba);

// --- Drawing -------------------------------------------------------------------------------

enum class Blend {
    Off,
    Alpha,  ///< straight alpha over what is there; the target's alpha stays opaque
};

struct DrawState {
    bool depthTest = true;
    bool depthWrite = true;
    bool cullBackFaces = true;
    Blend blend = Blend::Off;
};

/// Sets the fixed-function state; only what changed reaches the driver.
void SetState(const DrawState& state);
/// Forgets the state the device believes is set (after someone else touched the context).
void ResetStateCache();
void Viewport(int x, int y, int width, int height);
/// Clears colour and depth of the bound framebuffer.
void Clear(const glm::vec4& color);
/// Draws `indexCount` 32-bit indices from `firstIndex` of the bound vertex array's index
/// buffer, as triangles, `instances` times.
void DrawIndexed(std::uint32_t firstIndex, std::uint32_t indexCount, int instances);
/// Draws `vertexCount` vertices as a triangle strip, `instances` times.
void DrawStrip(int vertexCount, int instances);
/// Draws `vertexCount` vertices as triangles, once.
void DrawTriangles(int vertexCount);
/// Waits until the driver has finished every command (benchmarks, read-backs).
void Finish();

}  // namespace engine::gpu
