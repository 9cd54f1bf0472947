#include "Platform/gles/GLESExtensions.h"

#include "Platform/gles/GLESContext.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>

#include <cstring>
#include <map>
#include <string>

namespace
{
const char kAppleMultisample[] = "GL_APPLE_framebuffer_multisample";
const char kDiscard[] = "GL_EXT_discard_framebuffer";

GLESExtensionOverrides g_Overrides;
// The overrides the current context was made under, and its string.
GLESExtensionOverrides g_ContextOverrides;
unsigned g_StringSerial = 0;
std::string g_String;

// Sizes of the multisample renderbuffers the adapter made, for the resolve.
std::map<GLuint, std::pair<GLsizei, GLsizei>>& MultisampleSizes()
{
    static std::map<GLuint, std::pair<GLsizei, GLsizei>> sizes;
    return sizes;
}

void GL_APIENTRY RenderbufferStorageMultisampleAPPLE(GLenum target, GLsizei samples, GLenum format, GLsizei width,
                                                     GLsizei height)
{
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    glRenderbufferStorageMultisample(target, samples, format, width, height);
    MultisampleSizes()[GLuint(bound)] = std::make_pair(width, height);
}

// Resolves the whole read framebuffer into the draw framebuffer, as the
// extension does (the scissor test applies, as it does there).
void GL_APIENTRY ResolveMultisampleFramebufferAPPLE()
{
    GLint colour = 0;
    glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &colour);
    auto found = MultisampleSizes().find(GLuint(colour));
    if (found == MultisampleSizes().end())
        return;
    const GLsizei w = found->second.first;
    const GLsizei h = found->second.second;
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

bool HasWord(const std::string& list, const char* word)
{
    const size_t length = std::strlen(word);
    for (size_t at = list.find(word); at != std::string::npos; at = list.find(word, at + 1))
    {
        const bool starts = at == 0 || list[at - 1] == ' ';
        const bool ends = at + length == list.size() || list[at + length] == ' ';
        if (starts && ends)
            return true;
    }
    return false;
}

void RemoveWord(std::string& list, const char* word)
{
    const size_t length = std::strlen(word);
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
    g_StringSerial = GetGLESContextSerial();
    g_ContextOverrides = g_Overrides;
    g_String = reinterpret_cast<const char*>(driver);
    if (g_ContextOverrides.hideDiscardFramebuffer)
        RemoveWord(g_String, kDiscard);
    if (g_ContextOverrides.offerAppleFramebufferMultisample && GetGLESAPILevel() == kGLESAPI2 &&
        !HasWord(g_String, kAppleMultisample))
        g_String += g_String.empty() || g_String.back() == ' ' ? kAppleMultisample : std::string(" ") + kAppleMultisample;
    MultisampleSizes().clear();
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

void* GetGLESProcAddress(const char* name)
{
    if (RefreshForContext())
    {
        if (g_ContextOverrides.hideDiscardFramebuffer && std::strcmp(name, "glDiscardFramebufferEXT") == 0)
            return nullptr;
        if (HasWord(g_String, kAppleMultisample) && g_ContextOverrides.offerAppleFramebufferMultisample)
        {
            if (std::strcmp(name, "glRenderbufferStorageMultisampleAPPLE") == 0)
                return reinterpret_cast<void*>(&RenderbufferStorageMultisampleAPPLE);
            if (std::strcmp(name, "glResolveMultisampleFramebufferAPPLE") == 0)
                return reinterpret_cast<void*>(&ResolveMultisampleFramebufferAPPLE);
        }
    }
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}
