/*
 * Shows the current GLX window's back buffer by copying it to the front with the MESA
 * copy-sub-buffer call. It does this only when the renderer string names a software renderer and
 * the screen lists the extension. The function pointer is looked up once per context and kept in a
 * file-level record, so only a change of current context repeats the checks. A false return leaves
 * showing the frame to the caller's swap.
 */
#include "platform/window_copy.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <cstring>

namespace {

using CopySubBuffer = void (*)(Display *, GLXDrawable, int, int, int, int);

// The copy that shows a window without a swap, looked up once per context.
struct CopyShow {
    GLXContext context = nullptr;
    CopySubBuffer copy = nullptr;
};
CopyShow copyShow;

} // namespace

bool showWindowByCopy(int32_t width, int32_t height)
{
    const GLXContext context = glXGetCurrentContext();
    Display *display = glXGetCurrentDisplay();
    if (context == nullptr || display == nullptr || width <= 0 || height <= 0) return false;
    // A new context first clears the cached pointer, so a context without the extension never
    // calls a pointer found for an earlier one, and it stays at nullptr (false on every call)
    // until the context changes again.
    if (copyShow.context != context) {
        copyShow = {context, nullptr};
        const char *renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
        const bool software = renderer != nullptr && (std::strstr(renderer, "llvmpipe") != nullptr ||
                                                      std::strstr(renderer, "softpipe") != nullptr ||
                                                      std::strstr(renderer, "swrast") != nullptr);
        const char *extensions = glXQueryExtensionsString(display, DefaultScreen(display));
        if (software && extensions != nullptr && std::strstr(extensions, "GLX_MESA_copy_sub_buffer") != nullptr)
            copyShow.copy = reinterpret_cast<CopySubBuffer>(
                glXGetProcAddress(reinterpret_cast<const GLubyte *>("glXCopySubBufferMESA")));
    }
    if (copyShow.copy == nullptr) return false;
    // Flushes queued drawing so that the back buffer holds the whole frame before the copy reads
    // it.
    glFlush();
    copyShow.copy(display, glXGetCurrentDrawable(), 0, 0, width, height);
    return true;
}
