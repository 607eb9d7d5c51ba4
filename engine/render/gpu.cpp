// The GPU device on OpenGL ES 3.0: the only file that includes GL. Emscripten's headers and
// Mesa's are the same Khronos header, so this compiles unchanged for WebGL2.

#include "engine/render/gpu.h"

#include <GLES3/gl3.h>

#include <vector>

namespace engine::gpu {

namespace {

// What the device last told the driver, so SetState sends only changes.
struct StateCache {
    // False until the first SetState and after ResetStateCache. A fresh context does not match the
    // defaults of DrawState (GL starts with the depth test off, DrawState with it on), so
    // comparing against `state` before everything was sent once would skip needed calls.
    bool known = false;
    DrawState state;
};
StateCache gState;

// The objects' context is gone: nothing to delete (SetObjectsLost).
bool gObjectsLost = false;

GLenum Target(BufferKind kind) {
    return kind == BufferKind::Index ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
}

// The layout of the caller's pixels, which must pair with InternalFormat for the same value: GL ES
// accepts only certain combinations. A shader sampling an R8 texture finds the value in red, with
// green and blue 0 and alpha 1.
GLenum Format(TextureFormat f) {
    return f == TextureFormat::R8 ? GL_RED : GL_RGBA;
}
GLenum InternalFormat(TextureFormat f) {
    return f == TextureFormat::R8 ? GL_R8 : GL_RGBA8;
}

void SetFlag(GLenum flag, bool on) {
    if (on) {
        glEnable(flag);
    } else {
        glDisable(flag);
    }
}

std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL's length counts the closing NUL and is 0 when there is no log. Keeping at least one byte
    // gives the driver a valid pointer either way; the loop below then strips the NUL and trailing
    // newlines, so no log comes back as an empty string.
    std::string text(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
    return text;
}

// On success the caller owns the shader and must delete it; on failure it is deleted here, after
// its log has been read.
Result<GLuint> Compile(GLenum stage, const std::string& source) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::string log = ShaderLog(shader);
        glDeleteShader(shader);
        return Error{std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                     " shader: " + log};
    }
    return shader;
}

}  // namespace

bool HasContext() {
    return glGetString(GL_VERSION) != nullptr;
}

void SetObjectsLost(bool lost) {
    // The flag covers every kind of object and stays until changed, so it must be cleared before
    // objects of a new context are destroyed, or they would leak. The state cache is not touched:
    // a new context also needs ResetStateCache.
    gObjectsLost = lost;
}

std::string TakeError(const char* where) {
    const GLenum e = glGetError();
    if (e == GL_NO_ERROR) return {};
    // Drain the rest: the driver may hold several flags.
    while (glGetError() != GL_NO_ERROR) {
    }
    char code[16];
    static const char kHex[] = "0123456789abcdef";
    code[0] = '0';
    code[1] = 'x';
    // Writes the low 16 bits as four hex digits, highest first. For 0x0502 the shifts 12, 8, 4 and
    // 0 pick 0, 5, 0 and 2, giving "0x0502".
    for (int i = 0; i < 4; ++i) code[2 + i] = kHex[(e >> (12 - 4 * i)) & 0xF];
    code[6] = '\0';
    return std::string("GL error ") + code + " in " + where;
}

// --- Buffers -------------------------------------------------------------------------------

Id CreateBuffer() {
    GLuint b = 0;
    glGenBuffers(1, &b);
    return b;
}

void UploadBuffer(BufferKind kind, Id buffer, const void* data, std::size_t bytes, bool stream) {
    const GLenum target = Target(kind);
    // An index buffer's binding belongs to the bound vertex array, so uploading one also makes it
    // that array's index buffer. Bind the intended array first. In WebGL a buffer once used as an
    // index buffer cannot serve as a vertex buffer, so its kind must stay the same for life.
    glBindBuffer(target, buffer);
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data,
                 stream ? GL_STREAM_DRAW : GL_STATIC_DRAW);
}

void UpdateBuffer(BufferKind kind, Id buffer, std::size_t offset, const void* data,
                  std::size_t bytes) {
    const GLenum target = Target(kind);
    glBindBuffer(target, buffer);
    // Never grows the store: if offset + bytes passes its end, GL raises an error and writes
    // nothing.
    glBufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
}

void DestroyBuffer(Id buffer) {
    if (buffer && !gObjectsLost) glDeleteBuffers(1, &buffer);
}

// --- Vertex arrays -------------------------------------------------------------------------

Id CreateVertexArray() {
    GLuint v = 0;
    glGenVertexArrays(1, &v);
    return v;
}

void BindVertexArray(Id vertexArray) {
    glBindVertexArray(vertexArray);
}

void SetAttributes(Id buffer, std::span<const Attribute> attributes) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    for (const Attribute& a : attributes) {
        const auto location = static_cast<GLuint>(a.location);
        glEnableVertexAttribArray(location);
        // Captures the buffer bound above into the vertex array, so later vertex buffer bindings
        // do not disturb it. The shader receives floats whatever the type: a byte of 255 arrives
        // as 1.0 when normalized and as 255.0 when not.
        glVertexAttribPointer(
            location, a.components, a.type == AttributeType::Float ? GL_FLOAT : GL_UNSIGNED_BYTE,
            a.normalized ? GL_TRUE : GL_FALSE, a.stride, reinterpret_cast<const void*>(a.offset));
        glVertexAttribDivisor(location, static_cast<GLuint>(a.divisor));
    }
}

void SetIndexBuffer(Id buffer) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
}

void DestroyVertexArray(Id vertexArray) {
    if (vertexArray && !gObjectsLost) glDeleteVertexArrays(1, &vertexArray);
}

// --- Textures ------------------------------------------------------------------------------

Id CreateTexture(const TextureDesc& desc, const void* pixels) {
    GLuint t = 0;
    glGenTextures(1, &t);
    // Replaces whatever the active texture unit held, and the new texture stays bound there. Call
    // BindTexture after creating or updating textures, not before, for those a draw needs.
    glBindTexture(GL_TEXTURE_2D, t);
    // Rows are tightly packed, but GL by default assumes each starts at a multiple of 4 bytes: an
    // R8 image 5 pixels wide would be read 8 bytes a row and come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(InternalFormat(desc.format)), desc.width,
                 desc.height, 0, Format(desc.format), GL_UNSIGNED_BYTE, pixels);
    const GLint wrap = desc.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    const GLint mag = desc.linear ? GL_LINEAR : GL_NEAREST;
    GLint min = mag;
    // Without pixels there is nothing to build smaller levels from, so the texture keeps the plain
    // filter even when mipmaps were asked for.
    if (desc.mipmaps && pixels) {
        glGenerateMipmap(GL_TEXTURE_2D);
        min = desc.linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
    }
    // Must be set even without mipmaps: GL's default minifying filter expects a full mipmap chain,
    // and a texture lacking one counts as incomplete and samples as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    return t;
}

void UpdateTexture(Id texture, TextureFormat format, int x, int y, int width, int height,
                   const void* pixels) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, Format(format), GL_UNSIGNED_BYTE,
                    pixels);
}

void BindTexture(int unit, Id texture) {
    // The unit stays active afterwards, so the next CreateTexture or UpdateTexture binds its
    // texture in this unit.
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, texture);
}

void DestroyTexture(Id texture) {
    if (texture && !gObjectsLost) glDeleteTextures(1, &texture);
}

// --- Programs ------------------------------------------------------------------------------

Result<Id> CreateProgram(const std::string& vertexSource, const std::string& fragmentSource) {
    Result<GLuint> vs = Compile(GL_VERTEX_SHADER, vertexSource);
    if (!vs) return Error{vs.error()};
    Result<GLuint> fs = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (!fs) {
        // The vertex shader compiled, so it is ours to release before giving up.
        glDeleteShader(vs.value());
        return Error{fs.error()};
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs.value());
    glAttachShader(program, fs.value());
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here and go when the program does, so no path
    // below has to release them.
    glDeleteShader(vs.value());
    glDeleteShader(fs.value());
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        glDeleteProgram(program);
        return Error{"link: " + log};
    }
    return Id{program};
}

int UniformLocation(Id program, const char* name) {
    return glGetUniformLocation(program, name);
}

void UseProgram(Id program) {
    glUseProgram(program);
}

void DestroyProgram(Id program) {
    if (program && !gObjectsLost) glDeleteProgram(program);
}

// Each SetUniform writes to the program in use, so UseProgram must come first. The values belong
// to that program and last until set again or until it is relinked.
void SetUniform(int location, int value) {
    glUniform1i(location, value);
}
void SetUniform(int location, float value) {
    glUniform1f(location, value);
}
void SetUniform(int location, const glm::vec2& v) {
    glUniform2f(location, v.x, v.y);
}
void SetUniform(int location, const glm::vec3& v) {
    glUniform3f(location, v.x, v.y, v.z);
}
void SetUniform(int location, const glm::vec4& v) {
    glUniform4f(location, v.x, v.y, v.z, v.w);
}
void SetUniform(int location, const glm::mat4& m) {
    // glm stores matrices column by column, as GL expects, so nothing is transposed.
    glUniformMatrix4fv(location, 1, GL_FALSE, &m[0][0]);
}
void SetUniform(int location, std::span<const glm::mat4> values) {
    // Taking the address of values[0] needs at least one matrix.
    if (values.empty()) return;
    glUniformMatrix4fv(location, static_cast<GLsizei>(values.size()), GL_FALSE, &values[0][0][0]);
}

// --- Framebuffers --------------------------------------------------------------------------

Result<Framebuffer> CreateFramebuffer(int width, int height, int samples) {
    Framebuffer f;
    f.width = width;
    f.height = height;
    if (samples > 0) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // Asking for more than the driver offers would fail, so 8 samples on a driver with a
        // maximum of 4 become 4. The count really used is kept in f.samples.
        samples = samples < maxSamples ? samples : maxSamples;
    }
    f.samples = samples > 0 ? samples : 0;
    glGenFramebuffers(1, &f.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, f.framebuffer);
    glGenRenderbuffers(1, &f.color);
    glBindRenderbuffer(GL_RENDERBUFFER, f.color);
    // A count of 0 gives ordinary single-sample storage, so one call serves both cases. Colour and
    // depth must have the same count or the framebuffer is incomplete. Shaders cannot sample
    // renderbuffers: the picture leaves through BlitColor or ReadPixels.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, f.samples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, f.color);
    glGenRenderbuffers(1, &f.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, f.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, f.samples, GL_DEPTH_COMPONENT24, width,
                                     height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, f.depth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Leaves the window's framebuffer bound, whatever was bound before, on success and failure
    // alike; callers must bind their target again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        DestroyFramebuffer(f);
        return Error{"the offscreen target of " + std::to_string(width) + "x" +
                     std::to_string(height) + " is incomplete (status " + std::to_string(status) +
                     ")"};
    }
    return f;
}

void DestroyFramebuffer(Framebuffer& f) {
    if (!gObjectsLost) {
        if (f.color) glDeleteRenderbuffers(1, &f.color);
        if (f.depth) glDeleteRenderbuffers(1, &f.depth);
        if (f.framebuffer) glDeleteFramebuffers(1, &f.framebuffer);
    }
    // Zeroes the ids even when the objects were lost, so destroying the same target twice does
    // nothing.
    f = Framebuffer{};
}

void BindFramebuffer(Id framebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void BlitColor(Id from, Id to, int width, int height) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Points reading as well as drawing at `to`, so a ReadPixels that follows gets the copied
    // picture. That matters for multisampled targets, which GL cannot read directly: blit to a
    // single-sample one first.
    glBindFramebuffer(GL_FRAMEBUFFER, to);
}

void ReadPixels(int width, int height, std::uint8_t* rgba) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

// --- Drawing -------------------------------------------------------------------------------

void SetState(const DrawState& s) {
    // A reference to the cached state, so it may be overwritten only after all the comparisons
    // below.
    DrawState& was = gState.state;
    const bool all = !gState.known;
    if (all || s.depthTest != was.depthTest) SetFlag(GL_DEPTH_TEST, s.depthTest);
    if (all || s.depthWrite != was.depthWrite) glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
    if (all || s.cullBackFaces != was.cullBackFaces) SetFlag(GL_CULL_FACE, s.cullBackFaces);
    if (all || s.blend != was.blend) {
        SetFlag(GL_BLEND, s.blend != Blend::Off);
        // Colour blends by the source alpha; the target's alpha only ever grows towards 1,
        // so a read-back stays opaque wherever something opaque was drawn.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    // DrawState has no fields for these, so they are sent only while the cache is unknown. Code
    // that changes them elsewhere must call ResetStateCache to get them back.
    if (all) {
        glDepthFunc(GL_LEQUAL);
        glCullFace(GL_BACK);
        // Our meshes wind counter-clockwise seen from outside in the world's left-handed axes
        // (x right, y up, z ahead), which the projection keeps: on the screen their front
        // faces turn clockwise.
        glFrontFace(GL_CW);
    }
    was = s;
    gState.known = true;
}

void ResetStateCache() {
    gState.known = false;
}

void Viewport(int x, int y, int width, int height) {
    glViewport(x, y, width, height);
}

void Clear(const glm::vec4& c) {
    // Clearing obeys the write masks: open them first.
    glDepthMask(GL_TRUE);
    // Keeps the cache true to the driver. If it still said false, a following SetState without
    // depth writes would see no change and leave them on.
    gState.state.depthWrite = true;
    glClearColor(c.r, c.g, c.b, c.a);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void DrawIndexed(std::uint32_t firstIndex, std::uint32_t indexCount, int instances) {
    // GL wants a byte offset into the index buffer, passed as a pointer: firstIndex 6 starts at
    // byte 24.
    const auto offset = static_cast<std::uintptr_t>(firstIndex) * sizeof(std::uint32_t);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(offset), instances);
}

void DrawStrip(int vertexCount, int instances) {
    // Each vertex after the second adds a triangle, so 4 vertices make a quad.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, vertexCount, instances);
}

void DrawTriangles(int vertexCount) {
    glDrawArrays(GL_TRIANGLES, 0, vertexCount);
}

void Finish() {
    glFinish();
}

}  // namespace engine::gpu
