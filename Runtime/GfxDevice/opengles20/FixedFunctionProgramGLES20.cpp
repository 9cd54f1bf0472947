/*
 * Finds or builds the GL program for a fixed-function key and manages its lifetime. A lookup tries
 * the program map first; on a miss it consults the two shader maps separately, compiles just the
 * half that is absent and links the pair. Program objects hold copies of the shader names without
 * owning them, so destroying a program leaves its shaders alone and ClearFixedFunctionCaches
 * deletes them. The maps outlive a device, so they have to be cleared whenever the GL context they
 * were filled in goes away.
 */
#include "Runtime/GfxDevice/opengles20/FixedFunctionProgramGLES20.h"

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/FixedFunctionKeyGLES20.h"
#include "Runtime/GfxDevice/opengles20/FixedFunctionShadersGLES20.h"
#include "Runtime/GfxDevice/opengles20/GlslBuiltinsGLES20.h"
#include "Runtime/GfxDevice/opengles20/GlslCompileGLES20.h"
#include "Runtime/GfxDevice/opengles20/ProgramCacheGLES20.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <string>

namespace
{
// All three maps take the full key; the comparator alone decides which keys count as equal. Keys
// that differ only in alpha test have two programs and two fragment shaders but one vertex shader.
typedef map_labeled<FixedFunctionKey, FixedFunctionProgramGLES20*, kMemRenderer, FixedFunctionProgramKeyLess> ProgramCache;
typedef map_labeled<FixedFunctionKey, GLuint, kMemRenderer, FixedFunctionVertexKeyLess> VertexShaderCache;
typedef map_labeled<FixedFunctionKey, GLuint, kMemRenderer, FixedFunctionFragmentKeyLess> FragmentShaderCache;

struct FixedFunctionCaches
{
    ProgramCache programs;
    VertexShaderCache vertexShaders;
    FragmentShaderCache fragmentShaders;
};

FixedFunctionCaches& Caches()
{
    static FixedFunctionCaches caches;
    return caches;
}

GLuint CompileGenerated(GLenum type, const std::string& source)
{
    // The name is returned without a look at the compile's outcome. A shader that did not compile
    // makes the later link fail, and that is where the failure is handled.
    GLuint shader = glCreateShader(type);
    CompileGLSLShader(shader, source.c_str());
    return shader;
}
} // namespace

FixedFunctionProgramGLES20* CreateFixedFunctionProgram(GLuint vertexShader, GLuint fragmentShader)
{
    FixedFunctionProgramGLES20* object = ORREX_NEW(FixedFunctionProgramGLES20, kMemRenderer)();
    object->vertexShader = vertexShader;
    object->fragmentShader = fragmentShader;

    GLuint program = glCreateProgram();
    for (const GlslAttribute& attribute : kGlslAttributes)
    {
        // Bindings take effect at the next link, so they must come before LinkGLSLProgram. Table
        // entries with a negative location, or one past the device's attribute count, are skipped.
        if (attribute.location >= 0 && attribute.location < gGraphicsCaps.gles20.maxAttributes)
            glBindAttribLocation(program, (GLuint)attribute.location, attribute.name);
    }
    if (!LinkGLSLProgram(program, vertexShader, fragmentShader))
    {
        PrintGLSLLog(program, kGlslLogProgram, nullptr);
        glDeleteProgram(program);
        object->program = 0;
        return object;
    }

    object->program = program;
    // glUniform1i writes to the program in use, so the new one is made current first. Sampler
    // units stay stored in the program, so a draw need not set them again; a location of -1 means
    // the linked program does not use that sampler.
    UseProgramGLES20(program);
    for (int unit = 0; unit < 8; ++unit)
    {
        GLint location = glGetUniformLocation(program, ("u_sampler" + IntToString(unit)).c_str());
        if (location != -1)
            glUniform1i(location, unit);
    }
    RecordFixedFunctionUniforms(program, object->params);
    return object;
}

void DestroyFixedFunctionProgram(FixedFunctionProgramGLES20* program)
{
    if (program == nullptr)
        return;
    if (program->program != 0)
    {
        // The program cache must not go on naming a deleted program: GL may hand the number out
        // again, and a new program could then pass for the one already bound.
        if (GetCurrentProgramGLES20() == program->program)
            InvalidateProgramCacheGLES20();
        glDeleteProgram(program->program);
    }
    ORREX_DELETE(program, kMemRenderer);
}

void ApplyFixedFunctionProgram(FixedFunctionProgramGLES20& program)
{
    UseProgramGLES20(program.program);
    UploadParameterValues(program.params, nullptr);
}

FixedFunctionProgramGLES20* GetFixedFunctionProgram(const FixedFunctionKey& key)
{
    FixedFunctionCaches& caches = Caches();
    ProgramCache::iterator found = caches.programs.find(key);
    if (found != caches.programs.end())
        return found->second;

    VertexShaderCache::iterator vertex = caches.vertexShaders.find(key);
    if (vertex == caches.vertexShaders.end())
    {
        GLuint shader = CompileGenerated(GL_VERTEX_SHADER, GenerateVertexShaderGLES20(key));
        vertex = caches.vertexShaders.insert(std::make_pair(key, shader)).first;
    }
    FragmentShaderCache::iterator fragment = caches.fragmentShaders.find(key);
    if (fragment == caches.fragmentShaders.end())
    {
        GLuint shader = CompileGenerated(GL_FRAGMENT_SHADER, GenerateFragmentShaderGLES20(key));
        fragment = caches.fragmentShaders.insert(std::make_pair(key, shader)).first;
    }
    FixedFunctionProgramGLES20* program = CreateFixedFunctionProgram(vertex->second, fragment->second);
    caches.programs.insert(std::make_pair(key, program));
    return program;
}

void ClearFixedFunctionCaches()
{
    FixedFunctionCaches& caches = Caches();
    // GL only marks a shader for deletion while it is still attached to a program, so the shaders
    // may go before the programs.
    for (VertexShaderCache::iterator it = caches.vertexShaders.begin(); it != caches.vertexShaders.end(); ++it)
        glDeleteShader(it->second);
    for (FragmentShaderCache::iterator it = caches.fragmentShaders.begin(); it != caches.fragmentShaders.end(); ++it)
        glDeleteShader(it->second);
    for (ProgramCache::iterator it = caches.programs.begin(); it != caches.programs.end(); ++it)
        DestroyFixedFunctionProgram(it->second);
    // Emptying the maps makes the next lookup build afresh; entries left behind would hold deleted
    // names and dangling program pointers.
    caches.vertexShaders.clear();
    caches.fragmentShaders.clear();
    caches.programs.clear();
}

FixedFunctionCacheSizes GetFixedFunctionCacheSizes()
{
    FixedFunctionCaches& caches = Caches();
    return {caches.programs.size(), caches.vertexShaders.size(), caches.fragmentShaders.size()};
}
