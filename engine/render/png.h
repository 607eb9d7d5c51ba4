#pragma once
// PNG pictures of rendered frames (screenshots, golden images), encoded in memory with
// stb_image_write; writing the bytes to a file is the caller's business (the renderer never
// touches the file system).

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

/// Encodes RGBA pixels, rows top first, as a PNG file's bytes; empty when the size is not
/// positive or the pixels are too few.
[[nodiscard]] std::vector<std::uint8_t> EncodePng(int width, int height,
                                                  std::span<const std::uint8_t> rgba);

}  // namespace engine
