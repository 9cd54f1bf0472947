/*
 * Keeps the global capability record and the helpers that fill it from the GL driver. The
 * constructor sets the defaults; the probe functions then overwrite fields with what the GL
 * strings, limits and extensions report, so they need a current GL context. Extension tests go
 * through IsGLExtensionSupported, which searches a cached copy of the driver's list for whole
 * words. The parsing and memory estimate functions work on their arguments alone and touch no
 * shared state.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include "Platform/gles/GLESContext.h"
#include "Platform/gles/GLESExtensions.h"
#include "Platform/posix/SystemInfo.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>

GraphicsCaps gGraphicsCaps;

namespace
{
std::string g_ExtensionString;
// Kept apart from the string itself, so that an empty list from the driver still counts as
// fetched.
bool g_HasExtensionString = false;
// The context the string was fetched from; a newer one may have others.
unsigned g_ExtensionContext = 0;

std::string GLStringOrUnknown(GLenum name)
{
    // glGetString can return null, for instance without a current context, and a std::string must
    // not be built from null.
    const GLubyte* value = glGetString(name);
    return value != nullptr ? std::string((const char*)value) : std::string("<unknown>");
}
} // namespace

// Gives each plain field a value, so the record can be read before any probe has run. Limits start
// low and most features off; a probe has to turn on what the device really has.
GraphicsCaps::GraphicsCaps()
{
    vendorID = 0;
    rendererID = 0;
    shaderCaps = 5;
    videoMemoryMB = 16.0f;
    maxLights = 8;
    maxAnisoLevel = 1;
    maxTexUnits = 1;
    maxTexCoords = 1;
    maxTexImageUnits = 1;
    maxTextureSize = 256;
    maxCubeMapSize = 64;
    maxRenderTextureSize = 128;
    maxMRTs = 1;

    hasAnisoFilter = false;
    hasMipLevelBias = false;
    hasMipMaxLevel = false;
    hasFixedFunction = true;
    hasVertexPrograms = false;
    hasFragmentPrograms = false;
    hasMultiSample = false;
    hasBlendSquare = false;
    hasSeparateAlphaBlend = false;
    hasBlendOps = false;
    hasDeviceFlagA = false;
    hasCompressionOnLoad = false;
    hasDeviceFlagB = false;
    hasDeviceFlagC = false;
    hasDeviceFlagD = false;
    hasDeviceFlagE = false;
    hasRenderTextureFlagA = false;
    hasDeviceFlagF = false;

    for (int i = 0; i < kGraphicsCapsTextureFormatCount; ++i)
        supportsTextureFormat[i] = i <= 12;
    for (int i = 0; i < kGraphicsCapsRenderTextureFormatCount; ++i)
        supportsRenderTextureFormat[i] = false;
    // The two "default" render texture formats.
    supportsRenderTextureFormat[7] = true;
    supportsRenderTextureFormat[9] = true;

    hasCubeMapTextures = false;
    has3DTexture = false;
    npot = kNPOTNone;
    hasSRGBReadWrite = false;
    hasRenderToTexture = false;
    hasRenderToCubemap = false;
    hasStencil = false;
    hasNativeDepthTexture = false;
    hasStencilInDepthTexture = false;
    hasRenderTextureFlagB = false;
    hasTwoSidedStencil = false;
    hasRenderLoopUnitFlag = true;
    needsToSwizzleVertexColors = false;

    // Both structs hold only bools and ints, so zero bytes mean false and 0. A member with a
    // constructor, such as a string, would make this invalid.
    std::memset(&gles, 0, sizeof(gles));
    std::memset(&gles20, 0, sizeof(gles20));
    for (bool& flag : platformFlags)
        flag = false;
}

bool FindWholeWord(const char* list, const char* word)
{
    // An empty word would match everywhere with length 0 and the search below would not advance. A
    // word with a space could span two list entries.
    if (word == nullptr || word[0] == '\0' || std::strchr(word, ' ') != nullptr || list == nullptr)
        return false;
    size_t length = std::strlen(word);
    const char* p = list;
    while ((p = std::strstr(p, word)) != nullptr)
    {
        // Both ends are checked because extension names can contain one another: "GL_EXT_texture"
        // is not found in a list holding only "GL_EXT_texture_lod_bias". The first test guards
        // p[-1] at the start of the list.
        bool startsWord = p == list || p[-1] == ' ';
        char after = p[length];
        if (startsWord && (after == ' ' || after == '\0'))
            return true;
        // Part of a longer word: look on behind it.
        p += length;
    }
    return false;
}

bool IsTextureDimensionSupported(int dimension)
{
    if (dimension == kTexDim3D)
        return gGraphicsCaps.has3DTexture;
    if (dimension == kTexDimCUBE)
        return gGraphicsCaps.hasCubeMapTextures;
    // Dimensions other than 3D and cube count as supported, including values that are not known.
    return true;
}

bool IsGLExtensionSupported(const char* extension)
{
    // Fetches when nothing is kept yet or when the context has changed. Without a context
    // (kGLESAPINone) a kept string goes on being used, since there is no driver to ask.
    if (!g_HasExtensionString || (g_ExtensionContext != GetGLESContextSerial() && GetGLESAPILevel() != kGLESAPINone))
    {
        const char* extensions = GetGLESExtensionString();
        // When the driver gives nothing, the older string still answers if there is one, otherwise
        // the result is false. The cache is left untouched, so the next call tries again.
        if (extensions == nullptr)
            return g_HasExtensionString && FindWholeWord(g_ExtensionString.c_str(), extension);
        g_ExtensionString = extensions;
        g_HasExtensionString = true;
        g_ExtensionContext = GetGLESContextSerial();
    }
    return FindWholeWord(g_ExtensionString.c_str(), extension);
}

// Finds the first three spaces, then checks the words between them. "OpenGL ES 2.0 build 7" has
// them at 6, 9 and 13 and gives "build 7"; "OpenGL ES 2.0" has only two and gives "n/a".
std::string ParseGLDriverVersion(const std::string& version)
{
    const std::string kNotAvailable = "n/a";
    size_t first = version.find(' ');
    if (first == std::string::npos)
        return kNotAvailable;
    size_t second = version.find(' ', first + 1);
    if (second == std::string::npos)
        return kNotAvailable;
    size_t third = version.find(' ', second + 1);
    if (third == std::string::npos)
        return kNotAvailable;

    if (version.compare(0, 6, "OpenGL") != 0)
        return kNotAvailable;
    // Only the two letters are compared, so a second word such as "ES-CM" passes too.
    if (version.compare(first + 1, 2, "ES") != 0)
        return kNotAvailable;
    // In range, because a third space was found behind the second.
    char digit = version[second + 1];
    if (digit < '0' || digit > '9')
        return kNotAvailable;
    return version.substr(third + 1);
}

int EstimateVideoMemoryMB(int physicalMemoryMB)
{
    // A negative size counts as 0, which leaves p at 1 and gives an estimate of 0. The wide type
    // keeps the doubling of p from overflowing an int.
    long long m = physicalMemoryMB > 0 ? physicalMemoryMB : 0;
    long long p = 1;
    while (p < m)
        p <<= 1;
    // The gap up to the next power of two, capped at a quarter of that power. With 900 MB, p is
    // 1024, the gap 124 and the cap 256, so the share is 124.
    long long share = p / 4 < p - m ? p / 4 : p - m;
    // The sixteenth is a floor for sizes at or just below a power of two: 512 MB has a gap of 0
    // and still yields 32, while 900 MB keeps 124 over 56.
    long long estimate = m / 16 > share ? m / 16 : share;
    return (int)estimate;
}

void ProbeCommonGLStrings(GraphicsCaps& caps)
{
    caps.vendorID = 0;
    caps.rendererID = 0;
    caps.rendererString = GLStringOrUnknown(GL_RENDERER);
    caps.vendorString = GLStringOrUnknown(GL_VENDOR);
    caps.versionString = GLStringOrUnknown(GL_VERSION);
    // Must follow the version string. The "<unknown>" fallback has no spaces and so becomes "n/a".
    caps.driverVersionString = ParseGLDriverVersion(caps.versionString);
    caps.fixedVersionString = caps.versionString;

    ConsolePrintf("Renderer: %s\n", caps.rendererString.c_str());
    ConsolePrintf("Vendor:   %s\n", caps.vendorString.c_str());
    ConsolePrintf("Version:  %s\n", caps.versionString.c_str());
    // Read straight from the driver for the log; this neither uses nor fills the cached extension
    // string.
    const GLubyte* extensions = glGetString(GL_EXTENSIONS);
    if (extensions != nullptr)
        ConsolePrintf("%s\n", (const char*)extensions);
    else
        ConsolePrintf("%s\n", "glGetString(GL_EXTENSIONS) - failure");

    caps.videoMemoryMB = (float)EstimateVideoMemoryMB(GetPhysicalMemoryMB());
}

bool IsEitherGLExtensionSupported(const char* first, const char* second)
{
    return IsGLExtensionSupported(first) || IsGLExtensionSupported(second);
}

void ProbeAnisotropy(GraphicsCaps& caps)
{
    caps.hasAnisoFilter = IsGLExtensionSupported("GL_EXT_texture_filter_anisotropic");
    // Set before the test so that a second probe without the extension does not keep an old level.
    // The GL limit is queried only with the extension, whose enum it is.
    caps.maxAnisoLevel = 1;
    if (caps.hasAnisoFilter)
    {
        GLint maxAniso = 1;
        glGetIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAniso);
        caps.maxAnisoLevel = maxAniso;
    }
}

void ProbeDeviceBasicsGLES(GraphicsCaps& caps, int shaderCaps, bool programs, int maxLights)
{
    ProbeCommonGLStrings(caps);
    caps.shaderCaps = shaderCaps;
    caps.hasVertexPrograms = programs;
    caps.hasFragmentPrograms = programs;
    caps.maxLights = maxLights;
    ProbeAnisotropy(caps);
}

int QueryTextureUnitsGLES(uint32_t query)
{
    // Preset because glGetIntegerv leaves the variable alone when it rejects the query. The clamp
    // brings a driver's 16 down to 8 and a 0 up to 1.
    GLint units = 8;
    glGetIntegerv(query, &units);
    return std::clamp(units, 1, 8);
}

// Writes false as well as true, so these fields do not depend on the defaults or an earlier probe;
// hasRenderLoopUnitFlag, for one, starts out true.
void ProbeSharedGLESFlags(GraphicsCaps& caps)
{
    caps.hasMipLevelBias = IsGLExtensionSupported("GL_EXT_texture_lod_bias");
    caps.hasMipMaxLevel = IsGLExtensionSupported("GL_APPLE_texture_max_level");
    caps.hasBlendSquare = true;
    caps.hasDeviceFlagA = true;
    caps.hasCompressionOnLoad = false;
    caps.hasDeviceFlagB = true;
    caps.hasRenderTextureFlagA = false;
    caps.hasDeviceFlagF = true;
    caps.has3DTexture = false;
    caps.hasRenderToTexture = true;
    caps.hasRenderLoopUnitFlag = false;
    caps.needsToSwizzleVertexColors = false;
    for (bool& flag : caps.platformFlags)
        flag = false;
}

void ProbeCompressedTextureFormats(GraphicsCaps& caps)
{
    // By the engine's texture format numbers.
    caps.supportsTextureFormat[5] = false; // ARGB32
    caps.supportsTextureFormat[8] = false; // RGB24 variant
    caps.supportsTextureFormat[9] = false; // Alpha16
    caps.supportsTextureFormat[10] = IsEitherGLExtensionSupported("GL_EXT_texture_compression_s3tc",
                                                                  "GL_EXT_texture_compression_dxt1");
    bool pvrtc = IsGLExtensionSupported("GL_IMG_texture_compression_pvrtc");
    // One extension covers all four PVRTC formats, 30 to 33, so it is asked once.
    for (int format = 30; format <= 33; ++format)
        caps.supportsTextureFormat[format] = pvrtc;
    caps.supportsTextureFormat[34] = IsGLExtensionSupported("GL_OES_compressed_ETC1_RGB8_texture");
    // Two names are tried for ATC, and either one turns on both formats.
    bool atc = IsEitherGLExtensionSupported("GL_AMD_compressed_ATC_texture", "GL_ATI_texture_compression_atitc");
    caps.supportsTextureFormat[35] = atc;
    caps.supportsTextureFormat[36] = atc;
}
