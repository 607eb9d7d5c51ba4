// The one translation unit holding stb's implementations of the font baker and the PNG
// writer (their headers declare only, everywhere else).

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
// No file output: pictures are encoded in memory and written by the caller.
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
