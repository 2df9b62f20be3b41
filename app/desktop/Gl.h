#pragma once
// The OpenGL API for the desktop shell: OpenGL 3.3 core through GLEW natively, OpenGL ES 3.0
// (WebGL 2) in the web build. Shaders are written once in GLSL 3.30; compileShader turns their
// version line into the ES one where needed. Internal to the desktop app.

#if JB_PLATFORM_WEB
#include <GLES3/gl3.h>
#else
#include <GL/glew.h>
#endif

namespace jb::desktop::gl {

#if JB_PLATFORM_WEB
inline constexpr bool kEs = true;
/// The version line Dear ImGui's renderer is given.
inline constexpr const char* kImGuiGlslVersion = "#version 300 es";
/// The pixel type of a 16-bit depth texture (ES takes no float data for it).
inline constexpr GLenum kDepth16Type = GL_UNSIGNED_SHORT;
#else
inline constexpr bool kEs = false;
inline constexpr const char* kImGuiGlslVersion = "#version 330 core";
inline constexpr GLenum kDepth16Type = GL_FLOAT;
#endif

/// Leaves a framebuffer without colour output (depth-only passes).
inline void noColourBuffers() {
#if JB_PLATFORM_WEB
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
#else
    glDrawBuffer(GL_NONE);
#endif
    glReadBuffer(GL_NONE);
}

}  // namespace jb::desktop::gl
