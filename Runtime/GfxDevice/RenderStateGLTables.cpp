/*
 * Translates render-state enumerations to GL constants by position, so each table must keep
 * exactly the order of its enumeration.
 */
#include "Runtime/GfxDevice/RenderStateGLTables.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

const uint32_t kBlendModeGL[kBlendModeCount] = {
    GL_ZERO,
    GL_ONE,
    GL_DST_COLOR,
    GL_SRC_COLOR,
    GL_ONE_MINUS_DST_COLOR,
    GL_SRC_ALPHA,
    GL_ONE_MINUS_SRC_COLOR,
    GL_DST_ALPHA,
    GL_ONE_MINUS_DST_ALPHA,
    GL_SRC_ALPHA_SATURATE,
    GL_ONE_MINUS_SRC_ALPHA,
};

// The last two come from the blend min/max extension, not from core OpenGL ES 2.0.
const uint32_t kBlendOpGL[kBlendOpCount] = {
    GL_FUNC_ADD,
    GL_FUNC_SUBTRACT,
    GL_FUNC_REVERSE_SUBTRACT,
    GL_MIN_EXT,
    GL_MAX_EXT,
};

// Indexed by the function's value: 4 gives GL_LEQUAL.
const uint32_t kCompareFuncGL[kFuncCount] = {
    GL_NEVER, // disabled
    GL_NEVER,
    GL_LESS,
    GL_EQUAL,
    GL_LEQUAL,
    GL_GREATER,
    GL_NOTEQUAL,
    GL_GEQUAL,
    GL_ALWAYS,
};

const uint32_t kStencilOpGL[kStencilOpCount] = {
    GL_KEEP,
    GL_ZERO,
    GL_REPLACE,
    GL_INCR,
    GL_DECR,
    GL_INVERT,
    GL_INCR_WRAP,
    GL_DECR_WRAP,
};
