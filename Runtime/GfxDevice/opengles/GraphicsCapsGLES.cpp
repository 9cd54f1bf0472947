/*
 * Builds the ES 1.1 capability record from limits read with glGetIntegerv, extension strings, and
 * trial calls that show whether a feature works. Values fixed for 1.1 are stored after the shared
 * probes they may override, so the order of the steps matters. A GL context must be current
 * throughout.
 */
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

#include "Platform/gles/GLESContext.h"
#include "Runtime/GfxDevice/ColorFormatRenderTest.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/VertexArraysGLES.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>

namespace
{
// Mesa's 1.1 contexts list "GL_OES_vertex_array_object" while refusing its
// calls (GL_INVALID_OPERATION, no name made); without a working object the
// draws would all share the default arrays. An object made and bound
// without an error is the proof.
bool VertexArrayObjectsWork()
{
    if (!IsGLExtensionSupported("GL_OES_vertex_array_object"))
        return false;
    const VertexArrayObjectCallsGLES& ext = ClientArraysGLES().ObjectCalls();
    if (ext.genVertexArrays == nullptr || ext.bindVertexArray == nullptr || ext.deleteVertexArrays == nullptr)
        return false;
    // Errors left by earlier calls are drained first, or the loop below would blame them on the
    // object calls.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    GLuint vao = 0;
    ext.genVertexArrays(1, &vao);
    if (vao != 0)
    {
        ext.bindVertexArray(vao);
        ext.bindVertexArray(0);
        ext.deleteVertexArrays(1, &vao);
    }
    // One error from any of the calls above is enough to refuse, even if a name came back.
    bool refused = false;
    while (glGetError() != GL_NO_ERROR)
        refused = true;
    return vao != 0 && !refused;
}
} // namespace

void ProbeCapsGLES11()
{
    GraphicsCaps& caps = gGraphicsCaps;
    ProbeDeviceBasicsGLES(caps, 6, false, 8);

    caps.maxTexCoords = 2;
    caps.maxTexUnits = 0;
    caps.maxTexImageUnits = QueryTextureUnitsGLES(GL_MAX_TEXTURE_UNITS);

    // The 1024 goes in first because a refused glGetIntegerv leaves its target untouched.
    caps.maxTextureSize = 1024;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &caps.maxTextureSize);
    caps.maxRenderTextureSize = 1024;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_OES, &caps.maxRenderTextureSize);
    caps.maxCubeMapSize = 0;

    ProbeSharedGLESFlags(caps);
    caps.hasMultiSample = false;
    caps.hasSeparateAlphaBlend = false;

    ProbeCompressedTextureFormats(caps);
    bool s3tc = IsGLExtensionSupported("GL_EXT_texture_compression_s3tc");
    caps.supportsTextureFormat[11] = s3tc;
    caps.supportsTextureFormat[12] = s3tc;
    caps.supportsTextureFormat[37] = true; // BGRA32

    ProbeRenderableColorFormats(caps, LoadOESFramebufferCalls());
    // Runs after ProbeRenderableColorFormats so that these formats stay off whatever that probe
    // stored.
    for (int format : {1, 2, 3, 8, 10})
        caps.supportsRenderTextureFormat[format] = false;

    caps.hasCubeMapTextures = false;
    // Full support is tested first, so a driver listing both GL_OES_texture_npot and
    // GL_IMG_texture_npot gets kNPOTFull.
    if (IsEitherGLExtensionSupported("GL_OES_texture_npot", "GL_ARB_texture_non_power_of_two"))
        caps.npot = kNPOTFull;
    else if (IsEitherGLExtensionSupported("GL_APPLE_texture_2D_limited_npot", "GL_IMG_texture_npot"))
        caps.npot = kNPOTRestricted;
    else
        caps.npot = kNPOTNone;
    caps.hasRenderToCubemap = false;
    caps.hasStencil = false;
    caps.hasNativeDepthTexture = false;
    caps.hasStencilInDepthTexture = false;
    caps.hasRenderTextureFlagB = false;
    caps.hasTwoSidedStencil = false;

    caps.gles.hasVertexArrayObject = VertexArrayObjectsWork();
    caps.gles.has24DepthFormat = IsGLExtensionSupported("GL_OES_depth24");
    caps.gles.isPowerVR = caps.rendererString.find("PowerVR") != std::string::npos;
    caps.gles.isMali = caps.rendererString.find("Mali") != std::string::npos;
}
