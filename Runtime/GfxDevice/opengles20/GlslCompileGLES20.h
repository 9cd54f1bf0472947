#pragma once
// Compile, link-report and uniform-recording steps shared by the user GLSL
// programs and the generated fixed-function programs of OpenGL ES 2.0.
// Main thread only (GL context thread).

#include <GLES2/gl2.h>

class GpuProgramParameters;
class GpuProgramValues;
struct Matrix4x4f;

enum GlslLogKind
{
    kGlslLogVertexShader = 0,
    kGlslLogFragmentShader = 1,
    kGlslLogProgram = 2,
};

// Sets the one source string and compiles; on failure prints the driver's
// log together with the source. True when it compiled.
bool CompileGLSLShader(GLuint shader, const char* source);

// Attaches both shaders and links; true when the link succeeded (the log is
// the caller's to print).
bool LinkGLSLProgram(GLuint program, GLuint vertexShader, GLuint fragmentShader);

// Prints "-------- GLSL source: " and the source line by line (when given),
// then "-------- GLSL error: " and the driver's log. False, printing nothing,
// when the log is empty.
bool PrintGLSLLog(GLuint object, int kind, const char* source);

// The active uniforms of a linked user program into the list: built-in names
// under their engine names, arrays element by element, samplers on texture
// unit n for the n-th sampler. Binds the program.
void RecordGlslUniforms(GLuint program, GpuProgramParameters& params);
// The same for a generated program: floats, vectors and matrices only, no
// arrays, nothing skipped.
void RecordFixedFunctionUniforms(GLuint program, GpuProgramParameters& params);

// Uploads every value parameter of the list, sorting the list first when it
// changed: a built-in name from the device's values, any other from the
// pass's values (null for none); without a value a float or vector is 0 and
// a matrix the identity. The program must be bound.
void UploadParameterValues(GpuProgramParameters& params, const GpuProgramValues* values);

// One uniform of the bound program: 1 to 4 floats (4 for any other count),
// or a matrix, of which a 3 x 3 uniform takes the upper-left part.
void UploadVectorUniform(GLint location, int components, const float* values);
void UploadMatrixUniform(GLint location, int rows, int cols, const Matrix4x4f& matrix);
// The same from 16 floats in column order.
void UploadMatrixUniform(GLint location, int rows, int cols, const float* matrix);
