#pragma once
// The fixed-function render state and the programs of one normal pass: built
// once from the state the shader text set, handed to the device each time
// the pass draws. The pass owns it; main thread only.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderParams.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

class ChannelAssigns;
class GfxDevice;
class GpuProgramValues;
struct TextureCombiners;

namespace ShaderLang
{
class Program;
class PropertySheet;
class SubProgram;
struct ParserState;
struct TextureStage;

// The property IDs a subshader reads: distinct, never -1, in order of
// first use.
typedef dynamic_array<FastPropertyName> UsedPropertyList;

struct PassState
{
    enum
    {
        kProgramSlotCount = 3, // slot 1 vertex, slot 2 fragment; 0 unused
        kVertexProgramSlot = 1,
        kFragmentProgramSlot = 2,
    };

    PassState();
    // Releases the programs.
    ~PassState();
    PassState(const PassState&) = delete;
    PassState& operator=(const PassState&) = delete;

    // Device state objects; the device owns them.
    const DeviceBlendState* blendState;
    const DeviceDepthState* depthState;
    const DeviceRasterState* rasterState;
    ShaderFloatParam alphaRef;
    ShaderFloatParam shininess;
    bool lighting;
    bool alphaToMask;
    ShaderVectorParam color;
    ShaderVectorParam diffuse;
    ShaderVectorParam ambient;
    ShaderVectorParam specular;
    ShaderVectorParam emission;
    bool separateSpecular;
    ShaderFloatParam fogStart;
    ShaderFloatParam fogEnd;
    ShaderFloatParam fogDensity;
    ShaderVectorParam fogColor;
    int fogMode; // -1 the scene's (GlobalFogMode.h), 0 off, 1 linear, 2 exp, 3 exp2
    int colorMaterial;
    Program* programs[kProgramSlotCount]; // one reference each
    bool programUnsupported;
};

// A parameter as a built pass keeps it: a constant stays a constant; a
// property reference keeps only its ID. A vector naming a vector property
// keeps only that ID, with constant 0 components. The IDs it names go to
// the used-property list.
ShaderFloatParam CopyShaderFloatParam(const ShaderFloatParam& param, UsedPropertyList& used);
ShaderVectorParam CopyShaderVectorParam(const ShaderVectorParam& param, UsedPropertyList& used);
// Appends the ID unless it is -1 or already there.
void AddUsedProperty(UsedPropertyList& used, FastPropertyName name);

// Fills the state from the parsed one: the parameters and switches, and the
// device's blend, depth and raster state objects.
void BuildPassState(PassState& state, const ParserState& parsed, UsedPropertyList& used);

// Stores a program in a slot with a reference of its own and returns its
// channel mask. A program that is not supported (a variant refused, or none
// offered) is not stored and marks the state unsupported; 0 then and for
// null.
uint32_t SetPassProgram(PassState& state, int slot, Program* program);

// Hands the state to the device: fog, the programs' variants for the
// current keywords, lighting, material, colour, blend, depth and raster
// state, in that order. Returns the channel assignment of the vertex
// variant, or null without one.
const ChannelAssigns* ApplyPassState(const PassState& state, const PropertySheet* sheet);

// What the program takes besides the device's built-in values, resolved
// against the sheet, then the global sheet (PropertyResolution.h): each
// value parameter of its first list and the unit setup of each texture
// parameter. A null program gives none.
void ResolveProgramValues(SubProgram* program, const PropertySheet* sheet, GpuProgramValues& out);
// The device's SetShaders with the vertex program's values resolved.
void SetPassShaders(GfxDevice& device, SubProgram* vertex, SubProgram* fragment, const PropertySheet* sheet);

// The device's combiners for a fixed-function pass's texture stages, each
// with the bound dimension of the texture its property shows in the sheet;
// null when the device cannot express them.
TextureCombiners* CreatePassTextureCombiners(GfxDevice& device, const TextureStage* stages, int count,
                                             const PropertySheet* sheet);
// Resolves each stage's texture unit and constant colour against the sheet
// and hands them to the device with its combiners.
void SetPassTextureCombiners(GfxDevice& device, TextureCombiners* combiners, const TextureStage* stages, int count,
                             const PropertySheet* sheet);

// Whether the device can draw the state: its programs are supported and
// its blend setup is one the capabilities allow.
bool IsPassStateSupported(const PassState& state);

// Whether any of the programs has a variant for a shadow keyword.
bool HasShadowProgram(const PassState& state);
} // namespace ShaderLang
