// Particles: every live particle of the world's particle systems, gathered into one instance
// buffer and drawn as one instanced call of camera-facing quads shaded as soft round dots.
// They blend over the scene without writing depth and are not sorted: they are small and
// soft-edged, and sorting thousands each frame buys nothing one can see.

#include <algorithm>

#include "engine/particles/particle_system.h"
#include "engine/particles/particle_world.h"
#include "engine/render/passes.h"
#include "engine/render/shaders.h"

namespace engine::render {

ParticlePass::~ParticlePass() {
    gpu::DestroyProgram(program_);
    gpu::DestroyVertexArray(vertexArray_);
    gpu::DestroyBuffer(buffer_);
    quad_.Destroy();
}

// Must succeed before Draw can run. A shader that fails to build returns here, before the quad,
// buffer or vertex array exist.
Result<void> ParticlePass::Init() {
    Result<gpu::Id> program =
        gpu::CreateProgram(shaders::ParticleVertex(), shaders::ParticleFragment());
    if (!program) return Error{"particle shader: " + program.error()};
    program_ = program.value();
    viewProjection_ = gpu::UniformLocation(program_, "uViewProjection");
    cameraRight_ = gpu::UniformLocation(program_, "uCameraRight");
    cameraUp_ = gpu::UniformLocation(program_, "uCameraUp");
    fog_.Find(program_);
    quad_.Create();
    buffer_ = gpu::CreateBuffer();
    vertexArray_ = gpu::CreateVertexArray();
    gpu::BindVertexArray(vertexArray_);
    const gpu::Attribute corner = quad_.attribute();
    gpu::SetAttributes(quad_.buffer, {&corner, 1});
    // The trailing 1 steps these attributes once per instance, so all four corners of a quad read
    // the same centre, size and colour.
    const gpu::Attribute attributes[] = {
        {1, 4, gpu::AttributeType::Float, false, sizeof(Instance), offsetof(Instance, centerSize),
         1},
        {2, 4, gpu::AttributeType::Float, false, sizeof(Instance), offsetof(Instance, color), 1},
    };
    // The buffer has no storage yet. The vertex array refers to it by id, so Draw can resize it
    // later without setting the attributes again.
    gpu::SetAttributes(buffer_, attributes);
    gpu::BindVertexArray(0);
    return {};
}

// Rebuilds the CPU-side list that Draw uploads, so it has to run first each frame. Clearing before
// the lookup means a world without a ParticleWorld draws nothing instead of stale particles.
void ParticlePass::Gather(World& world) {
    instances_.clear();
    const auto* particles = world.GetSystem<ParticleWorld>();
    if (!particles) return;
    for (const ParticleSystem* system : particles->systems()) {
        for (const Particle& p : system->particles()) {
            // Particles with no size or no opacity would add nothing to the picture, so they take
            // no instance.
            if (p.size <= 0.0f || p.color.a <= 0.0f) continue;
            instances_.push_back({glm::vec4(p.position, p.size),
                                  glm::vec4(p.color.r, p.color.g, p.color.b, p.color.a)});
        }
    }
}

void ParticlePass::Draw(const FrameView& view, RenderStats& stats) {
    if (instances_.empty()) return;
    const std::size_t bytes = instances_.size() * sizeof(Instance);
    gpu::BindVertexArray(0);
    // Capacity is in bytes and never shrinks. At least doubling it keeps reallocations rare: from
    // 3200, a need of 3300 allocates 6400, while a need of 10000 allocates exactly that.
    if (bytes > capacity_) {
        capacity_ = std::max(bytes, capacity_ * 2);
        gpu::UploadBuffer(gpu::BufferKind::Vertex, buffer_, nullptr, capacity_, true);
    }
    // Bytes past this range may be left from a fuller frame; the instance count passed to
    // DrawStrip keeps them from being read.
    gpu::UpdateBuffer(gpu::BufferKind::Vertex, buffer_, 0, instances_.data(), bytes);
    gpu::SetState({.depthTest = true,
                   .depthWrite = false,
                   .cullBackFaces = false,
                   .blend = gpu::Blend::Alpha});
    gpu::UseProgram(program_);
    gpu::SetUniform(viewProjection_, view.viewProjection);
    gpu::SetUniform(cameraRight_, view.cameraRight);
    gpu::SetUniform(cameraUp_, view.cameraUp);
    fog_.Set(view);
    gpu::BindVertexArray(vertexArray_);
    gpu::DrawStrip(4, static_cast<int>(instances_.size()));
    gpu::BindVertexArray(0);
    ++stats.drawCalls;
    // Assigned, not added like drawCalls, and left untouched when the early return is taken.
    stats.particles = static_cast<int>(instances_.size());
}

}  // namespace engine::render
