// The UI: every element of the UISystem in its draw order, as instanced quads of one shader
// that draws both the images' shapes (as distance functions: crisp edges at any size, no
// textures) and the labels' glyphs (from the font's distance atlas, with their outlines).
// Order is kept exactly, and the whole UI is one draw call as long as it uses one font.
//
// A button held down draws with its pressed look: it and everything below it scaled by its
// pressedScale about its pivot, and its images' colours (and those below it) multiplied by
// its pressedTint. Nested pressed buttons compose.

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/data/content.h"
#include "engine/data/file_source.h"
#include "engine/render/passes.h"
#include "engine/render/shaders.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_system.h"

namespace engine::render {

namespace {

// Used for labels that name no font. It goes through the same cache as a named font, so a label
// giving this path explicitly shares its entry.
constexpr const char* kDefaultFont = "fonts/DejaVuSans-Bold.ttf";

glm::vec4 ToVec4(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

}  // namespace

// FontFor lends out the built-in font but does not store it in fonts_, so its texture is released
// separately, and only once.
UiPass::~UiPass() {
    for (auto& [path, font] : fonts_) gpu::DestroyTexture(font->texture);
    if (builtIn_) gpu::DestroyTexture(builtIn_->texture);
    gpu::DestroyProgram(program_);
    gpu::DestroyVertexArray(vertexArray_);
    gpu::DestroyBuffer(buffer_);
    quad_.Destroy();
}

Result<void> UiPass::Init() {
    Result<gpu::Id> program = gpu::CreateProgram(shaders::UiVertex(), shaders::UiFragment());
    if (!program) return Error{"UI shader: " + program.error()};
    program_ = program.value();
    screen_ = gpu::UniformLocation(program_, "uScreen");
    pixelsPerUnit_ = gpu::UniformLocation(program_, "uPixelsPerUnit");
    distanceScale_ = gpu::UniformLocation(program_, "uDistanceScale");
    atlas_ = gpu::UniformLocation(program_, "uAtlas");
    quad_.Create();
    buffer_ = gpu::CreateBuffer();
    vertexArray_ = gpu::CreateVertexArray();
    gpu::BindVertexArray(vertexArray_);
    const gpu::Attribute corner = quad_.attribute();
    gpu::SetAttributes(quad_.buffer, {&corner, 1});
    constexpr int stride = sizeof(Quad);
    // One Quad feeds one instance through locations 1 to 6. Draw repeats this table with a byte
    // offset for each batch, so a change to Quad or to the shader's inputs has to be made in both
    // places.
    const gpu::Attribute attributes[] = {
        {1, 4, gpu::AttributeType::Float, false, stride, offsetof(Quad, rect), 1},
        {2, 4, gpu::AttributeType::Float, false, stride, offsetof(Quad, shape), 1},
        {3, 4, gpu::AttributeType::Float, false, stride, offsetof(Quad, color), 1},
        {4, 4, gpu::AttributeType::Float, false, stride, offsetof(Quad, outline), 1},
        {5, 4, gpu::AttributeType::Float, false, stride, offsetof(Quad, params), 1},
        {6, 4, gpu::AttributeType::Float, false, stride, offsetof(Quad, uv), 1},
    };
    gpu::SetAttributes(buffer_, attributes);
    gpu::BindVertexArray(0);
    return {};
}

// Loads a font on first use and then answers from the cache. Failures are cached too, so a bad
// file is read and reported once, and later calls go straight to the built-in font.
UiPass::Font* UiPass::FontFor(World& world, const std::string& path,
                              const RenderSettings& settings) {
    static const std::string defaultFont(kDefaultFont);
    const std::string* name = path.empty() ? &defaultFont : &path;
    auto it = fonts_.find(*name);
    if (it != fonts_.end()) return it->second->failed ? BuiltInFont() : it->second.get();

    auto font = std::make_unique<Font>();
    // Files given in the settings take precedence over the content system's source. With neither,
    // the read stays empty and takes the failure branch below.
    const data::FileSource* files = settings.files.get();
    if (!files) {
        if (const auto* content = world.GetSystem<data::Content>()) files = &content->source();
    }
    data::FileRead read;
    if (files) read = files->Fetch(*name);
    // One error per font; its labels then draw in the built-in font rather than not at all.
    static constexpr const char* kFallback = "; its labels draw in the built-in font";
    if (!read.bytes) {
        Log::Error("render", "Cannot read the font \"" + *name + "\"" +
                                 (!files ? ": there is no content folder to read it from"
                                  : read.refusal.empty() ? ""
                                                         : " (it " + read.refusal + ")") +
                                 kFallback);
        font->failed = true;
    } else {
        Result<std::unique_ptr<FontAtlas>> atlas = FontAtlas::FromBytes(std::move(*read.bytes));
        if (!atlas) {
            Log::Error("render", "The font \"" + *name + "\" is unusable (" + atlas.error() + ")" +
                                     kFallback);
            font->failed = true;
        } else {
            font->atlas = std::move(atlas.value());
            CreateTexture(*font);
        }
    }
    // The pointer is taken before the font moves into the map. It stays valid afterwards because
    // the map owns the font through a unique_ptr, so the Font itself does not move.
    Font* out = font->failed ? BuiltInFont() : font.get();
    fonts_.emplace(*name, std::move(font));
    return out;
}

// Uploads the whole atlas and marks it unchanged, so that Draw later sends only the rows touched
// since.
void UiPass::CreateTexture(Font& font) {
    font.texture = gpu::CreateTexture({.width = FontAtlas::kAtlasSize,
                                       .height = FontAtlas::kAtlasSize,
                                       .format = gpu::TextureFormat::R8,
                                       .repeat = false,
                                       .mipmaps = false,
                                       .linear = true},
                                      font.atlas->pixels().data());
    font.atlas->ClearDirty();
}

// Made at the first request, so no second atlas or texture exists while the named fonts all load.
UiPass::Font* UiPass::BuiltInFont() {
    if (!builtIn_) {
        builtIn_ = std::make_unique<Font>();
        builtIn_->atlas = FontAtlas::BuiltIn();
        CreateTexture(*builtIn_);
    }
    return builtIn_.get();
}

// Appends one quad per glyph to quads_. The caller must already have started a batch for this
// font, and the rect and scale it passes already include any button press.
void UiPass::AddLabel(Font& font, const Label& label, const ScreenRect& rect, float scale,
                      float pixelsPerUnit) {
    const float size = label.fontSize * scale;
    if (size <= 0.0f || label.text.empty()) return;
    const bool outlined = label.outlineWidth > 0.0f && label.outlineColor.a > 0.0f;
    // Text with a transparent fill is still laid out when it has a visible outline.
    if (label.color.a <= 0.0f && !outlined) return;
    glyphs_.clear();
    LayoutText(*font.atlas, label.text,
               {size, label.alignment, label.verticalAlignment, label.wordWrap}, rect, glyphs_);
    // Real pixels per atlas pixel, and the outline in real pixels within the atlas's range.
    const float glyphScale = size / FontAtlas::kBakeLineHeight * pixelsPerUnit;
    // The outline is converted to real pixels: width 2 at scale 1 and 2 pixels per unit asks for
    // 4. The cap is one atlas pixel less than the padding, because the distance data around a
    // glyph reaches no further.
    const float outline = outlined
                              ? std::min(label.outlineWidth * scale * pixelsPerUnit,
                                         static_cast<float>(FontAtlas::kPadding - 1) * glyphScale)
                              : 0.0f;
    const glm::vec4 outlineColor = outlined ? ToVec4(label.outlineColor) : glm::vec4(0.0f);
    for (const GlyphQuad& g : glyphs_) {
        Quad q;
        q.rect = {g.min, g.max};
        q.shape = {0.5f * (g.min + g.max), 0.5f * (g.max - g.min)};
        q.color = ToVec4(label.color);
        q.outline = outlineColor;
        // The first value tells the shader what to draw: 4 is a glyph, and Build uses 0 to 3 and 5
        // for images. The second is the outline here but the corner radius for images.
        q.params = {4.0f, outline, glyphScale, 0.0f};
        // The quad's bottom-left corner shows the glyph image's bottom-left (atlas rows run
        // top first).
        q.uv = {g.uvTopLeft.x, g.uvBottomRight.y, g.uvBottomRight.x, g.uvTopLeft.y};
        quads_.push_back(q);
    }
}

// Turns the laid-out elements into quads_ and batches_, which Draw then consumes, so it has to run
// first in each frame. It may also load fonts and add glyphs to their atlases; Draw uploads those
// changes.
void UiPass::Build(World& world, const FrameView& view) {
    // Cleared before the early returns, so that a frame without UI draws nothing instead of
    // repeating the last one.
    quads_.clear();
    batches_.clear();
    auto* ui = world.GetSystem<UISystem>();
    if (!ui) return;
    ui->Layout();
    const std::vector<UIElement>& elements = ui->elements();
    if (elements.empty()) return;

    // The width ratio serves both axes: a target 1080 pixels wide over a logical width of 540
    // gives 2.
    const float pixelsPerUnit = static_cast<float>(view.target.x) / view.logicalScreen.x;
    pressScale_.resize(elements.size());
    pressOffset_.resize(elements.size());
    pressTint_.resize(elements.size());
    // Shapes draw with any atlas bound; a batch ends only where a label needs another font.
    auto startBatchIfNeeded = [&](Font* font) {
        // Take an image, three glyphs in font A, another image, then a label in font B. The first
        // batch opens without a font, adopts A and keeps the second image. B closes it with a
        // count of 5 and opens the next batch at quad 5.
        const auto at = static_cast<std::uint32_t>(quads_.size());
        if (batches_.empty()) {
            batches_.push_back({font, at, 0});
        } else if (font && batches_.back().font && batches_.back().font != font) {
            batches_.back().count = at - batches_.back().first;
            batches_.push_back({font, at, 0});
        } else if (font && !batches_.back().font) {
            batches_.back().font = font;
        }
    };

    for (std::size_t i = 0; i < elements.size(); ++i) {
        const UIElement& e = elements[i];
        glm::vec2 s(1.0f), o(0.0f);
        glm::vec4 tint(1.0f);
        if (e.parent >= 0) {
            // The parent's entries must already be written for this frame, so elements has to list
            // parents before their children. The resize above does not clear old values.
            const auto p = static_cast<std::size_t>(e.parent);
            s = pressScale_[p];
            o = pressOffset_[p];
            tint = pressTint_[p];
        }
        if (e.button && e.button->pressed()) {
            // x' = s · (k · (x - c) + c) + o, c the button's pivot on the screen.
            const float k = e.button->pressedScale;
            const glm::vec2 c = e.screenPosition;
            // The offset has to be computed before s is multiplied by k. With s = 1, o = 0, k =
            // 0.9 and a pivot at (100, 50), o becomes (10, 5): the pivot stays put and x = 200
            // moves to 190.
            o = s * (c - k * c) + o;
            s *= k;
            tint *= ToVec4(e.button->pressedTint);
        }
        pressScale_[i] = s;
        pressOffset_[i] = o;
        pressTint_[i] = tint;

        // An element without a rect collapses to a point, so its image fails the size test below,
        // while its label is laid out about that point.
        const ScreenRect placed =
            e.rect ? ScreenRect{s * e.screenRect.min + o, s * e.screenRect.max + o}
                   : ScreenRect{s * e.screenPosition + o, s * e.screenPosition + o};
        if (const Image* image = e.image) {
            const glm::vec2 size = placed.max - placed.min;
            const float fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
            const glm::vec4 color = ToVec4(image->color) * tint;
            if (size.x > 0.0f && size.y > 0.0f && fill > 0.0f && color.a > 0.0f) {
                startBatchIfNeeded(nullptr);
                Quad q;
                // Fill moves only the quad's right edge, while the shape keeps its full centre and
                // size, so the image is cut off and not squashed. A rect from 100 to 300 at fill
                // 0.25 ends at 150, with its centre still at 200.
                q.rect = {placed.min, placed.min.x + size.x * fill, placed.max.y};
                q.shape = {0.5f * (placed.min + placed.max), 0.5f * size};
                q.color = color;
                q.outline = glm::vec4(0.0f);
                const float kind = image->shape == ImageShape::RoundedRectangle ? 1.0f
                                   : image->shape == ImageShape::Circle         ? 2.0f
                                   : image->shape == ImageShape::Heart          ? 3.0f
                                   : image->shape == ImageShape::Vignette       ? 5.0f
                                                                                : 0.0f;
                // One radius serves both axes, so the smaller scale is used when they differ.
                const float scale = std::min(s.x * e.screenScale.x, s.y * e.screenScale.y);
                q.params = {kind, std::max(image->cornerRadius, 0.0f) * scale, 0.0f, 0.0f};
                q.uv = glm::vec4(0.0f);
                quads_.push_back(q);
            }
        }
        if (const Label* label = e.label) {
            // Checked before FontFor, so an empty label neither loads a font nor splits a batch.
            // The continue skips the rest of the loop body, which matters if a step is ever added
            // after the label.
            if (label->text.empty()) continue;
            Font* font = FontFor(world, label->font, *view.settings);
            if (!font) continue;
            // Has to come before AddLabel, because a new batch records the current quad count as
            // its first quad.
            startBatchIfNeeded(font);
            AddLabel(*font, *label, placed, s.y * e.screenScale.y, pixelsPerUnit);
        }
    }
    // A batch's count is otherwise filled in only when the next one starts, so the last is closed
    // here.
    if (!batches_.empty()) {
        batches_.back().count = static_cast<std::uint32_t>(quads_.size()) - batches_.back().first;
    }
}

void UiPass::Draw(const FrameView& view, RenderStats& stats) {
    if (quads_.empty()) return;
    const float pixelsPerUnit = static_cast<float>(view.target.x) / view.logicalScreen.x;
    const std::size_t bytes = quads_.size() * sizeof(Quad);
    gpu::BindVertexArray(0);
    if (bytes > capacity_) {
        // Growing at least twofold keeps reallocations rare: from 1000 bytes, a need of 1100 gives
        // 2000 and a need of 5000 gives 5000. The null upload only reserves storage; the update
        // below fills it.
        capacity_ = std::max(bytes, capacity_ * 2);
        gpu::UploadBuffer(gpu::BufferKind::Vertex, buffer_, nullptr, capacity_, true);
    }
    gpu::UpdateBuffer(gpu::BufferKind::Vertex, buffer_, 0, quads_.data(), bytes);
    auto upload = [](Font& font) {
        FontAtlas* atlas = font.atlas.get();
        // A font that failed to load has no atlas, and equal bounds mean that no rows changed.
        if (!atlas || atlas->dirtyTop() == atlas->dirtyBottom()) return;
        // Whole rows: the atlas is stored tightly, so a band of rows is one upload.
        const int top = atlas->dirtyTop();
        gpu::UpdateTexture(
            font.texture, gpu::TextureFormat::R8, 0, top, FontAtlas::kAtlasSize,
            atlas->dirtyBottom() - top,
            atlas->pixels().data() + static_cast<std::size_t>(top) * FontAtlas::kAtlasSize);
        atlas->ClearDirty();
    };
    // Uploads come before the draws, since Build may have added glyphs that this frame's quads
    // already refer to.
    for (auto& [path, font] : fonts_) upload(*font);
    if (builtIn_) upload(*builtIn_);

    gpu::SetState({.depthTest = false,
                   .depthWrite = false,
                   .cullBackFaces = false,
                   .blend = gpu::Blend::Alpha});
    gpu::UseProgram(program_);
    gpu::SetUniform(screen_, view.logicalScreen);
    gpu::SetUniform(pixelsPerUnit_, pixelsPerUnit);
    gpu::SetUniform(distanceScale_, FontAtlas::kDistanceScale);
    gpu::SetUniform(atlas_, 0);
    gpu::BindVertexArray(vertexArray_);
    constexpr int stride = sizeof(Quad);
    for (const Batch& b : batches_) {
        if (b.count == 0) continue;
        gpu::BindTexture(0, b.font ? b.font->texture : 0);
        // OpenGL ES 3.0 has no base instance for instanced draws, so the attributes are pointed at
        // the batch's first quad instead. A batch starting at quad 5 reads from byte 5 × stride.
        const std::size_t base = static_cast<std::size_t>(b.first) * stride;
        const gpu::Attribute attributes[] = {
            {1, 4, gpu::AttributeType::Float, false, stride, base + offsetof(Quad, rect), 1},
            {2, 4, gpu::AttributeType::Float, false, stride, base + offsetof(Quad, shape), 1},
            {3, 4, gpu::AttributeType::Float, false, stride, base + offsetof(Quad, color), 1},
            {4, 4, gpu::AttributeType::Float, false, stride, base + offsetof(Quad, outline), 1},
            {5, 4, gpu::AttributeType::Float, false, stride, base + offsetof(Quad, params), 1},
            {6, 4, gpu::AttributeType::Float, false, stride, base + offsetof(Quad, uv), 1},
        };
        gpu::SetAttributes(buffer_, attributes);
        gpu::DrawStrip(4, static_cast<int>(b.count));
        ++stats.drawCalls;
    }
    gpu::BindVertexArray(0);
    // Set rather than added, unlike drawCalls, and left as it was when Draw returns early.
    stats.uiQuads = static_cast<int>(quads_.size());
}

}  // namespace engine::render
