/*
 * Encodes RGBA pixels as PNG bytes in memory, returning an empty vector when the input is unusable
 * or encoding fails.
 */
#include "engine/render/png.h"

#include <stb/stb_image_write.h>

namespace engine {

std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint8_t> rgba) {
    std::vector<std::uint8_t> out;
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        return out;
    }
    // stb takes a plain function pointer, so the lambda captures nothing and reaches the output
    // vector through context.
    auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes->insert(bytes->end(), p, p + size);
    };
    if (stbi_write_png_to_func(append, &out, width, height, 4, rgba.data(), width * 4) == 0) {
        out.clear();
    }
    return out;
}

}  // namespace engine
