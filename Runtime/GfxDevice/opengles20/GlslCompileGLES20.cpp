/*
 * Turns GLSL text into compiled shaders and linked programs, reads back the uniforms the linker
 * kept, and later uploads their values. Recording needs a linked program, because locations exist
 * only after linking, and fills a parameter list with locations, sizes and registration names.
 * Uploading walks that list and writes to whichever program is bound, so the caller must bind the
 * matching program first. Values come from the device for built-in names and from the pass for the
 * others, with a default when neither has one.
 */
#include "Runtime/GfxDevice/opengles20/GlslCompileGLES20.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GpuProgramValues.h"
#include "Runtime/GfxDevice/opengles20/GlslBuiltinsGLES20.h"
#include "Runtime/GfxDevice/opengles20/GlslTextGLES20.h"
#include "Runtime/GfxDevice/opengles20/ProgramCacheGLES20.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cstring>
#include <string>

namespace
{
const int kInfoLogSize = 4096;
const int kUniformNameSize = 1024;
// Longer arrays are reported and cut to their first 99 elements.
const int kMaxUniformArraySize = 99;

// Returns 0 for a type that is not a float or float vector; callers use that as the test for "not
// a vector".
int VectorComponents(GLenum type)
{
    switch (type)
    {
    case GL_FLOAT: return 1;
    case GL_FLOAT_VEC2: return 2;
    case GL_FLOAT_VEC3: return 3;
    case GL_FLOAT_VEC4: return 4;
    default: return 0;
    }
}

int MatrixSize(GLenum type)
{
    switch (type)
    {
    case GL_FLOAT_MAT3: return 3;
    case GL_FLOAT_MAT4: return 4;
    default: return 0;
    }
}

// A type that is neither a float vector nor a 3 x 3 or 4 x 4 matrix, such as an integer or a
// sampler, adds nothing.
void AddValueParam(GpuProgramParameters& params, GLenum type, GLint location, const char* name)
{
    if (int components = VectorComponents(type))
        params.AddVectorParam(location, components, name);
    else if (int size = MatrixSize(type))
        params.AddMatrixParam(location, name, size, size);
}

// GL's answers for one uniform; length leaves out the terminating null, and size is the element
// count, 1 for a non-array.
struct ActiveUniform
{
    char name[kUniformNameSize];
    GLsizei length;
    GLint size;
    GLenum type;
};

GLint ActiveUniformCount(GLuint program)
{
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    return count;
}

void ReadActiveUniform(GLuint program, GLint index, ActiveUniform& out)
{
    // GL leaves the outputs untouched on an error, and callers reuse one struct for all uniforms,
    // so clearing it keeps the previous uniform's data from being recorded again.
    out.name[0] = '\0';
    out.length = 0;
    out.size = 0;
    out.type = 0;
    glGetActiveUniform(program, (GLuint)index, kUniformNameSize, &out.length, &out.size, &out.type, out.name);
}
} // namespace

bool PrintGLSLLog(GLuint object, int kind, const char* source)
{
    char log[kInfoLogSize];
    log[0] = '\0';
    GLsizei length = 0;
    // Shaders and programs have separate log queries in GL, so the kind must match the object;
    // both shader kinds share one query.
    if (kind == kGlslLogVertexShader || kind == kGlslLogFragmentShader)
        glGetShaderInfoLog(object, kInfoLogSize, &length, log);
    else if (kind == kGlslLogProgram)
        glGetProgramInfoLog(object, kInfoLogSize, &length, log);
    else
    {
        ErrorString("Unknown error type");
        return false;
    }
    // Tested before the source is printed, so an empty log produces no output at all.
    if (length <= 0 || log[0] == '\0')
        return false;
    if (source != nullptr)
    {
        ConsolePrintf("-------- GLSL source: \n");
        PrintLines(source);
    }
    ConsolePrintf("-------- GLSL error: %s\n\n", log);
    return true;
}

bool CompileGLSLShader(GLuint shader, const char* source)
{
    // The null length array tells GL that the string is null-terminated.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return true;
    // The shader object is asked for its own stage, so callers need not pass it.
    GLint type = 0;
    glGetShaderiv(shader, GL_SHADER_TYPE, &type);
    PrintGLSLLog(shader, type == GL_FRAGMENT_SHADER ? kGlslLogFragmentShader : kGlslLogVertexShader, source);
    return false;
}

// Attribute locations must be bound before this call, since glBindAttribLocation takes effect only
// at the next link.
bool LinkGLSLProgram(GLuint program, GLuint vertexShader, GLuint fragmentShader)
{
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked == GL_TRUE;
}

void RecordGlslUniforms(GLuint program, GpuProgramParameters& params)
{
    // glUniform1i below writes to the bound program, so the sampler units would go elsewhere
    // without this.
    UseProgramGLES20(program);
    GLint count = ActiveUniformCount(program);
    ActiveUniform uniform;
    for (GLint i = 0; i < count; ++i)
    {
        ReadActiveUniform(program, i, uniform);
        const char* name = uniform.name;
        // Fog uniforms stay out of the list: GetFogVariant finds their locations and
        // ApplyGpuProgram sets them.
        if (std::strcmp(name, "_orrex_FogParams") == 0 || std::strcmp(name, "_orrex_FogColor") == 0)
            continue;
        const GlslBuiltinUniform* builtin = LookupBuiltinUniform(name);
        const char* registration = builtin != nullptr ? builtin->RegistrationName() : name;
        // Names starting with gl_ are reserved in GLSL and have no location that could be set.
        if (std::strncmp(name, "gl_", 3) == 0)
            continue;
        GLint location = glGetUniformLocation(program, name);

        if (uniform.type == GL_SAMPLER_2D || uniform.type == GL_SAMPLER_CUBE)
        {
            // The list size before the add is the next free unit: the first sampler gets 0, the
            // second 1. The unit is stored in the program here, so draws only need to bind
            // textures.
            int unit = (int)params.GetTextureParams().size();
            glUniform1i(location, unit);
            params.AddTextureParam(unit, registration, uniform.type == GL_SAMPLER_2D ? kTexDim2D : kTexDimCUBE);
            continue;
        }
        if (VectorComponents(uniform.type) == 0 && MatrixSize(uniform.type) == 0)
            continue;

        bool endsInFirstElement = false;
        bool isArray = IsArrayUniformName(name, (int)uniform.length, (int)uniform.size, endsInFirstElement);
        if (!isArray)
        {
            AddValueParam(params, uniform.type, location, registration);
            continue;
        }
        int size = uniform.size;
        if (size > kMaxUniformArraySize)
        {
            ErrorString("GLSL: array sizes larger than 99 not supported");
            size = kMaxUniformArraySize;
        }
        // Drops a trailing "[0]": "_Colors[0]" with length 10 gives the base "_Colors". Its
        // elements are then registered as "_Colors0", "_Colors1" and so on, without the built-in
        // name mapping.
        std::string base(name, endsInFirstElement ? uniform.length - 3 : uniform.length);
        if (size <= 1)
        {
            AddValueParam(params, uniform.type, location, (base + "0").c_str());
            continue;
        }
        for (int element = 0; element < size; ++element)
        {
            std::string index = std::to_string(element);
            // Each element is queried by name because ES 2.0 does not promise consecutive
            // locations for array elements.
            GLint elementLocation = glGetUniformLocation(program, (base + "[" + index + "]").c_str());
            AddValueParam(params, uniform.type, elementLocation, (base + index).c_str());
        }
    }
}

// Does not bind the program, as it only queries and sets no uniform.
void RecordFixedFunctionUniforms(GLuint program, GpuProgramParameters& params)
{
    GLint count = ActiveUniformCount(program);
    ActiveUniform uniform;
    for (GLint i = 0; i < count; ++i)
    {
        ReadActiveUniform(program, i, uniform);
        const GlslBuiltinUniform* builtin = LookupBuiltinUniform(uniform.name);
        const char* registration = builtin != nullptr ? builtin->RegistrationName() : uniform.name;
        AddValueParam(params, uniform.type, glGetUniformLocation(program, uniform.name), registration);
    }
}

void UploadParameterValues(GpuProgramParameters& params, const GpuProgramValues* values)
{
    static const Vector4f kZero(0.0f, 0.0f, 0.0f, 0.0f);
    const BuiltinShaderParamValues& builtins = GetRealGfxDevice().GetBuiltinParamValues();
    // Must run before the loop, since it may reorder the list being walked.
    params.Finalize();
    size_t cursor = 0;
    for (const GpuProgramParameters::ValueParameter& param : params.GetValueParams())
    {
        const FastPropertyName name = param.name;
        if (param.rows == 1)
        {
            const float* value = &kZero.x;
            // A built-in name of the wrong kind or out of range keeps the default; it is not
            // searched for in the pass's values.
            if (name.IsBuiltin())
            {
                if (name.IsBuiltinVector() && name.BuiltinIndex() < kShaderVecCount)
                    value = &builtins.vectorParams[name.BuiltinIndex()].x;
            }
            else if (const float* found = values != nullptr ? values->FindValue(name, cursor) : nullptr)
            {
                value = found;
            }
            UploadVectorUniform(param.location, param.cols, value);
            continue;
        }
        // From here on the parameter is a matrix, as one row marks a float or vector.
        const float* matrix = Matrix4x4f::identity.GetPtr();
        if (name.IsBuiltin())
        {
            if (name.IsBuiltinMatrix() && name.BuiltinIndex() < kShaderMatCount)
                matrix = builtins.matrixParams[name.BuiltinIndex()].GetPtr();
        }
        else if (const float* found = values != nullptr ? values->FindValue(name, cursor) : nullptr)
        {
            matrix = found;
        }
        UploadMatrixUniform(param.location, param.rows, param.cols, matrix);
    }
}

void UploadVectorUniform(GLint location, int components, const float* values)
{
    switch (components)
    {
    case 1: glUniform1fv(location, 1, values); break;
    case 2: glUniform2fv(location, 1, values); break;
    case 3: glUniform3fv(location, 1, values); break;
    default: glUniform4fv(location, 1, values); break;
    }
}

void UploadMatrixUniform(GLint location, int rows, int cols, const Matrix4x4f& matrix)
{
    UploadMatrixUniform(location, rows, cols, matrix.GetPtr());
}

void UploadMatrixUniform(GLint location, int rows, int cols, const float* matrix)
{
    if (rows == 3 && cols == 3)
    {
        // Skips elements 3, 7 and 11, the bottom row, and 12 to 15, the fourth column, of the
        // column-ordered 4 x 4 matrix.
        const float upperLeft[9] = {matrix[0], matrix[1], matrix[2], matrix[4], matrix[5],
                                    matrix[6], matrix[8], matrix[9], matrix[10]};
        glUniformMatrix3fv(location, 1, GL_FALSE, upperLeft);
        return;
    }
    // The transpose argument must be GL_FALSE in ES 2.0, so matrices have to arrive in column
    // order.
    glUniformMatrix4fv(location, 1, GL_FALSE, matrix);
}
