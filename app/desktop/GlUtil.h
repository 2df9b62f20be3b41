#pragma once
// Small OpenGL helpers: shader programs and error checks. Internal to the desktop app.

#include "app/desktop/Gl.h"

#include <string>

namespace jb::desktop {

/// Compiles and links a program; 0 (error logged with the shader's log) on failure.
GLuint buildProgram(const char* name, const char* vertexSource, const char* fragmentSource);
/// Logs pending GL errors with a context; returns true when there were none.
bool checkGl(const char* where);

}  // namespace jb::desktop
