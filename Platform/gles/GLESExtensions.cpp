/*
 * Answers which extensions and entry points the current context offers, from a copy of the
 * driver's extension string with the overrides applied. RefreshForContext rebuilds that copy when
 * the context serial has changed, and both the string query and the entry point lookup go through
 * it, so the two agree on what is hidden.
 */
#include "Platform/gles/GLESExtensions.h"

#include "Platform/gles/GLESContext.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
const char kDiscard[] = "GL_EXT_discard_framebuffer";

GLESExtensionOverrides g_Overrides;
// The overrides the current context was made under, and its string.
GLESExtensionOverrides g_ContextOverrides;
unsigned g_StringSerial = 0;
std::string g_String;

void RemoveWord(std::string& list, const char* word)
{
    const size_t length = std::strlen(word);
    // Removes whole words only, each with the space after it: "A B C" without B becomes "A C",
    // while a longer name that merely contains the word stays. After an erase the search resumes
    // at the same position, where the next word now begins.
    for (size_t at = list.find(word); at != std::string::npos; at = list.find(word, at))
    {
        const bool starts = at == 0 || list[at - 1] == ' ';
        const bool ends = at + length == list.size() || list[at + length] == ' ';
        if (starts && ends)
        {
            list.erase(at, length + (at + length < list.size() ? 1 : 0));
            continue;
        }
        ++at;
    }
}

// Refreshes the adjusted string when a new context was made.
bool RefreshForContext()
{
    if (GetGLESAPILevel() == kGLESAPINone)
        return false;
    if (g_StringSerial == GetGLESContextSerial())
        return true;
    const GLubyte* driver = glGetString(GL_EXTENSIONS);
    if (driver == nullptr)
        return false;
    // Stored only once the driver has answered, so a failed query is tried again on the next call.
    g_StringSerial = GetGLESContextSerial();
    // Overrides set after this copy wait for the next context.
    g_ContextOverrides = g_Overrides;
    g_String = reinterpret_cast<const char*>(driver);
    if (g_ContextOverrides.hideDiscardFramebuffer)
        RemoveWord(g_String, kDiscard);
    return true;
}
} // namespace

void SetGLESExtensionOverrides(const GLESExtensionOverrides& overrides)
{
    g_Overrides = overrides;
}

const GLESExtensionOverrides& GetGLESExtensionOverrides()
{
    return g_Overrides;
}

const char* GetGLESExtensionString()
{
    return RefreshForContext() ? g_String.c_str() : nullptr;
}

bool HasGLESCoreMultisample()
{
    if (GetGLESAPILevel() != kGLESAPI2)
        return false;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    // "OpenGL ES 3.2" gives 3 and passes; a string of another form fails the match.
    return version != nullptr && std::sscanf(version, "OpenGL ES %d.", &major) == 1 && major >= 3;
}

void* GetGLESProcAddress(const char* name)
{
    if (RefreshForContext())
    {
        if (g_ContextOverrides.hideDiscardFramebuffer && std::strcmp(name, "glDiscardFramebufferEXT") == 0)
            return nullptr;
    }
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}
