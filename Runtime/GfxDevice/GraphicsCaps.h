#pragma once
// What the GPU and the driver can do: one process-wide record, filled with
// conservative defaults at static initialisation and overwritten by the
// capability probe of the device being created. Written on the main thread
// during device creation only; read from anywhere afterwards.

#include <string>

enum
{
    kGraphicsCapsTextureFormatCount = 41,       // texture formats 0..40
    kGraphicsCapsRenderTextureFormatCount = 11, // render texture formats 0..10
};

enum NPOTSupport
{
    kNPOTNone = 0,
    kNPOTRestricted = 1, // no mip maps, clamp only
    kNPOTFull = 2,
};

struct GraphicsCapsGLES
{
    bool hasVertexArrayObject;
    bool has24DepthFormat;
    bool isPowerVR;
    bool isMali;
};

struct GraphicsCapsGLES20
{
    bool hasGLSL;
    int maxAttributes;
    bool has24DepthFormat;
    bool hasVertexArrayObject;
    bool hasMapbuffer;
    bool isPowerVR;
    // Alpha test Greater with a reference of 0.01 or less is turned off.
    bool buggyAlphaTest;
    bool isAdreno;
    // Partial colour write masks are widened on an iPad 2 with iOS 4.3 to 5.0.
    bool buggyColorMaskBlendMSAA;
    bool isMali;
    bool isMaliForPrecision; // second Mali flag, read on its own
    bool hasDynamicGeometryInClientMemory;
    bool isTegra;
    bool isPowerVRForPrecision; // second PowerVR flag, read on its own
};

struct GraphicsCaps
{
    GraphicsCaps();

    std::string rendererString;
    std::string vendorString;
    std::string versionString;
    std::string fixedVersionString; // the device version scripts see
    std::string driverVersionString;
    int vendorID;
    int rendererID;

    int shaderCaps; // shader level
    float videoMemoryMB;
    int maxLights;
    int maxAnisoLevel;
    int maxTexUnits;
    int maxTexCoords;
    int maxTexImageUnits;
    int maxTextureSize;
    int maxCubeMapSize;
    int maxRenderTextureSize;
    int maxMRTs;

    bool hasAnisoFilter;
    bool hasMipLevelBias;
    bool hasMipMaxLevel;
    bool hasFixedFunction; // shader support checks; on by default
    bool hasVertexPrograms;
    bool hasFragmentPrograms;
    bool hasMultiSample;
    bool hasBlendSquare;
    bool hasSeparateAlphaBlend;
    bool hasBlendOps;
    bool hasDeviceFlagA;
    bool hasCompressionOnLoad; // read by image decoding
    bool hasDeviceFlagB;
    bool hasDeviceFlagC;
    bool hasDeviceFlagD;
    bool hasDeviceFlagE;
    bool hasRenderTextureFlagA; // read by render textures
    bool hasDeviceFlagF;

    bool supportsTextureFormat[kGraphicsCapsTextureFormatCount];
    bool supportsRenderTextureFormat[kGraphicsCapsRenderTextureFormatCount];

    bool hasCubeMapTextures;
    bool has3DTexture;
    int npot; // NPOTSupport
    bool hasSRGBReadWrite;
    bool hasRenderToTexture;
    bool hasRenderToCubemap;
    bool hasStencil;
    bool hasNativeDepthTexture;
    bool hasStencilInDepthTexture;
    bool hasRenderTextureFlagB; // read by render textures
    bool hasTwoSidedStencil;
    bool hasRenderLoopUnitFlag; // read by render loops with more than two units
    bool needsToSwizzleVertexColors; // read by mesh upload

    GraphicsCapsGLES gles;
    GraphicsCapsGLES20 gles20;

    // The first is read by the screen manager, the fourth by camera rendering,
    // the seventh by render texture creation, the eighth by dynamic batching.
    bool platformFlags[8];
};

extern GraphicsCaps gGraphicsCaps;

// Whether textures of the dimension can be bound: 3D textures and cube maps
// need their capability.
bool IsTextureDimensionSupported(int dimension);

// Whole-word search of the driver's extension string, fetched on the first
// call and kept (asked again while the driver answers null). Needs the GL
// context current.
bool IsGLExtensionSupported(const char* extension);

// Whether word occurs in the space-separated list as a whole word. False for
// a null, empty or spaced word and for a null list.
bool FindWholeWord(const char* list, const char* word);

// Everything after the third space of "OpenGL ES<...> <digit...> <driver>",
// or "n/a" when the version does not have that shape.
std::string ParseGLDriverVersion(const std::string& version);

// max(M / 16, min(P / 4, P - M)) in whole megabytes, P the smallest power of
// two not below the physical memory M.
int EstimateVideoMemoryMB(int physicalMemoryMB);

// Whether either extension is supported, the first asked first.
bool IsEitherGLExtensionSupported(const char* first, const char* second);

// First step of both probes: vendor and renderer IDs, the strings, the driver
// version, the console lines and the video-memory estimate.
void ProbeCommonGLStrings(GraphicsCaps& caps);
// Anisotropic filtering and its maximum level (1 without the extension).
void ProbeAnisotropy(GraphicsCaps& caps);
// The opening both probes share: the strings, the shader level, whether
// vertex and fragment programs exist, the light count and anisotropy.
void ProbeDeviceBasicsGLES(GraphicsCaps& caps, int shaderCaps, bool programs, int maxLights);
// The texture unit count GL gives for the query, 1 to 8 (8 when it answers
// nothing).
int QueryTextureUnitsGLES(uint32_t query);
// The flags both probes set alike: mip bias and maximum level from their
// extensions, square blending, no compression on load, render to texture,
// no 3D textures, no vertex-colour swizzle, and the device and platform
// flags.
void ProbeSharedGLESFlags(GraphicsCaps& caps);
// The texture formats both probes decide alike: ARGB32, the RGB24 variant
// and Alpha16 off; DXT1, PVRTC, ETC1 and ATC from their extensions. DXT3,
// DXT5 and BGRA32 differ between the versions and are left to the probes.
void ProbeCompressedTextureFormats(GraphicsCaps& caps);
