// The sky: one full-screen triangle coloured by the elevation of the view ray through each
// pixel, from a small gradient texture sampled off the GraphicsSettings' sky each frame (so
// every sky a designer can describe, three colours or a keyed gradient, draws the same way).

#include <cmath>

#include "engine/graphics/graphics_settings.h"
#include "engine/render/passes.h"
#include "engine/render/shaders.h"

namespace engine::render {

SkyPass::~SkyPass() {
    gpu::DestroyProgram(program_);
    gpu::DestroyVertexArray(vertexArray_);
    gpu::DestroyTexture(texture_);
}

Result<void> SkyPass::Init() {
    Result<gpu::Id> program = gpu::CreateProgram(shaders::SkyVertex(), shaders::SkyFragment());
    if (!program) return Error{"sky shader: " + program.error()};
    program_ = program.value();
    inverseViewProjection_ = gpu::UniformLocation(program_, "uInverseViewProjection");
    cameraPosition_ = gpu::UniformLocation(program_, "uCameraPosition");
    gradient_ = gpu::UniformLocation(program_, "uGradient");
    samples_ = gpu::UniformLocation(program_, "uSamples");
    // The triangle needs no vertex data, but a vertex array must be bound to draw.
    vertexArray_ = gpu::CreateVertexArray();
    pixels_.assign(kSamples * 4, 255);
    texture_ = gpu::CreateTexture({.width = kSamples,
                                   .height = 1,
                                   .format = gpu::TextureFormat::RGBA8,
                                   .repeat = false,
                                   .mipmaps = false,
                                   .linear = true},
                                  pixels_.data());
    uploaded_ = pixels_;
    return {};
}

void SkyPass::Draw(const FrameView& view, RenderStats& stats) {
    for (int i = 0; i < kSamples; ++i) {
        const Color c =
            view.look->SkyColor(static_cast<float>(i) / static_cast<float>(kSamples - 1));
        const float rgb[3] = {c.r, c.g, c.b};
        for (int k = 0; k < 3; ++k) {
            const float v = std::fmin(std::fmax(rgb[k], 0.0f), 1.0f);
            pixels_[static_cast<std::size_t>(i * 4 + k)] =
                static_cast<std::uint8_t>(std::lround(v * 255.0f));
        }
    }
    if (pixels_ != uploaded_) {
        gpu::UpdateTexture(texture_, gpu::TextureFormat::RGBA8, 0, 0, kSamples, 1, pixels_.data());
        uploaded_ = pixels_;
    }
    gpu::SetState({.depthTest = false,
                   .depthWrite = false,
                   .cullBackFaces = false,
                   .blend = gpu::Blend::Off});
    gpu::UseProgram(program_);
    gpu::SetUniform(inverseViewProjection_, view.inverseViewProjection);
    gpu::SetUniform(cameraPosition_, view.cameraPosition);
    gpu::SetUniform(gradient_, 0);
    gpu::SetUniform(samples_, static_cast<float>(kSamples));
    gpu::BindTexture(0, texture_);
    gpu::BindVertexArray(vertexArray_);
    gpu::DrawTriangles(3);
    gpu::BindVertexArray(0);
    ++stats.drawCalls;
}

}  // namespace engine::render
