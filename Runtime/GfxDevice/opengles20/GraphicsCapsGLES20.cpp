/*
 * Fills the global capability record from GL limits, extension strings and the renderer name.
 * Shared probes run first in each group, and the assignments after them have the last word on the
 * entries they touch. Several flags are derived from a few extension answers held in locals, so
 * one answer can decide texture formats, depth textures and stencil together. Other code of this
 * device reads the results to choose formats and to bound its loops.
 */
#include "Runtime/GfxDevice/opengles20/GraphicsCapsGLES20.h"

#include "Platform/gles/GLESExtensions.h"
#include "Platform/gles/HostDeviceFacts.h"
#include "Runtime/GfxDevice/ColorFormatRenderTest.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <GLES2/gl2.h>

#include <algorithm>

namespace
{
// A case-sensitive substring match, so a longer renderer name with a model number still matches.
bool RendererContains(const GraphicsCaps& caps, const char* name)
{
    return caps.rendererString.find(name) != std::string::npos;
}

} // namespace

void ProbeCapsGLES20()
{
    GraphicsCaps& caps = gGraphicsCaps;
    ProbeDeviceBasicsGLES(caps, 30, true, 4);

    // The combined limit counts the units of the vertex and fragment stages together.
    // ImmediateTexCoordAll and DrawImmediate cap it at 8, the number of coordinate sets in a
    // vertex.
    const int units = QueryTextureUnitsGLES(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    caps.maxTexUnits = units;
    caps.maxTexCoords = units;
    caps.maxTexImageUnits = units;

    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &caps.maxTextureSize);
    glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &caps.maxCubeMapSize);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &caps.maxRenderTextureSize);

    ProbeSharedGLESFlags(caps);
    // Where the Apple extension is missing, an ES 3.0 core serves the same
    // multisampled surface (the host's resolve blits it).
    caps.hasMultiSample = IsGLExtensionSupported("GL_APPLE_framebuffer_multisample") || HasGLESCoreMultisample();
    caps.hasSeparateAlphaBlend = true;
    caps.hasBlendOps = IsGLExtensionSupported("GL_EXT_blend_minmax");

    ProbeCompressedTextureFormats(caps);
    // The S3TC extension covers both formats below, while the two alternatives cover one each and
    // have to be asked for separately.
    bool s3tc = IsGLExtensionSupported("GL_EXT_texture_compression_s3tc");
    caps.supportsTextureFormat[11] = s3tc || IsGLExtensionSupported("GL_CHROMIUM_texture_compression_dxt3");
    caps.supportsTextureFormat[12] = s3tc || IsGLExtensionSupported("GL_CHROMIUM_texture_compression_dxt5");
    caps.supportsTextureFormat[37] = IsGLExtensionSupported("GL_APPLE_texture_format_BGRA8888");

    bool depthTexture = IsEitherGLExtensionSupported("GL_OES_depth_texture", "GL_GOOGLE_depth_texture");
    bool packedDepthStencil = IsGLExtensionSupported("GL_OES_packed_depth_stencil");
    ProbeRenderableColorFormats(caps, GetCoreFramebufferCalls());
    // Set after the colour format probe, so these four entries hold whatever the probe stored in
    // them.
    caps.supportsRenderTextureFormat[1] = depthTexture;
    caps.supportsRenderTextureFormat[2] = false;
    caps.supportsRenderTextureFormat[8] = false;
    caps.supportsRenderTextureFormat[10] = false;

    caps.hasCubeMapTextures = true;
    // Without an extension, ES 2.0 still samples such sizes, but only with clamped wrapping and no
    // mip levels.
    caps.npot = IsEitherGLExtensionSupported("GL_OES_texture_npot", "GL_ARB_texture_non_power_of_two") ? kNPOTFull
                                                                                                       : kNPOTRestricted;
    caps.hasRenderToCubemap = true;
    // CreateRenderDepthSurface passes this flag on when it chooses the depth format.
    caps.hasStencil = packedDepthStencil;
    caps.hasNativeDepthTexture = depthTexture;
    caps.hasStencilInDepthTexture = depthTexture && packedDepthStencil;
    caps.hasTwoSidedStencil = packedDepthStencil;

    GraphicsCapsGLES20& gles20 = caps.gles20;
    gles20.hasGLSL = true;
    gles20.has24DepthFormat = IsGLExtensionSupported("GL_OES_depth24");
    gles20.hasVertexArrayObject = IsGLExtensionSupported("GL_OES_vertex_array_object");
    gles20.hasMapbuffer = IsGLExtensionSupported("GL_OES_mapbuffer");
    bool powerVR = RendererContains(caps, "PowerVR");
    bool adreno = RendererContains(caps, "Adreno");
    bool mali = RendererContains(caps, "Mali");
    gles20.isPowerVR = powerVR;
    gles20.buggyAlphaTest = powerVR || adreno;
    gles20.isAdreno = adreno;
    gles20.buggyColorMaskBlendMSAA =
        GetDeviceGeneration() == kDeviceGenerationiPad2 && IsOSVersionInRange("4.3", "5.0");
    gles20.isMali = mali;
    gles20.isMaliForPrecision = mali;
    // DrawImmediate depends on this: it hands addresses in the scratch memory to the attribute
    // pointers.
    gles20.hasDynamicGeometryInClientMemory = true;
    gles20.isTegra = RendererContains(caps, "Tegra");
    gles20.isPowerVRForPrecision = powerVR;

    // Queried as the phone's driver is; the answer is not used.
    IsGLExtensionSupported("GL_NV_timer_query");

    // A failed query leaves the variable untouched, so 16 stays as the limit. DrawImmediate uses
    // it to stop before attribute slots that do not exist.
    gles20.maxAttributes = 16;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &gles20.maxAttributes);
}
