/*
 * Maps the texts of built-in shader parameters to table indices and back. The four name arrays are
 * positional: an entry's place is its enum value and the index callers get. On the first lookup of
 * a non-null name, each array, with its aliases where it has some, is copied into a table of text
 * and index pairs, and the Find functions walk one of these under the property-name lock. Cleanup
 * empties the tables under the same lock, and a later lookup builds them again from the constant
 * arrays.
 */
#include "Runtime/PropertyNames/BuiltinPropertyNames.h"

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/PropertyNames/PropertyNameLock.h"

#include <algorithm>
#include <cstring>
#include <utility>

// The order must follow GLStateMatrixParam: "_World2Object" stands at 4 because
// kGLStateMatrixWorld2Object is 4, and the eight texture matrices fill 7 to 14.
// FastPropertyName::Init does not search this table, so these texts get no tagged ID there.
const char* const kGLStateMatrixParamNames[kGLStateMatrixCount] = {
    "glstate_matrix_mvp",
    "glstate_matrix_modelview0",
    "_Object2World",
    "glstate_matrix_projection",
    "_World2Object",
    "glstate_matrix_transpose_modelview0",
    "glstate_matrix_invtrans_modelview0",
    "glstate_matrix_texture0",
    "glstate_matrix_texture1",
    "glstate_matrix_texture2",
    "glstate_matrix_texture3",
    "glstate_matrix_texture4",
    "glstate_matrix_texture5",
    "glstate_matrix_texture6",
    "glstate_matrix_texture7",
    "_glesNormalMatrix",
};

// The order must follow BuiltinVectorParam, also inside ranges where the enum names just the first
// value: "orrex_LightPosition2" is kShaderVecLightPosition0 + 2 = 6. A text inserted in the middle
// shifts each later index, and one too few leaves a null pointer at the end, which the strcmp in
// BuildTable cannot take.
const char* const kBuiltinVectorParamNames[kShaderVecCount] = {
    "orrex_LightColor0",
    "orrex_LightColor1",
    "orrex_LightColor2",
    "orrex_LightColor3",
    "orrex_LightPosition0",
    "orrex_LightPosition1",
    "orrex_LightPosition2",
    "orrex_LightPosition3",
    "glstate_light0_spotDirection",
    "glstate_light1_spotDirection",
    "glstate_light2_spotDirection",
    "glstate_light3_spotDirection",
    "orrex_LightAtten0",
    "orrex_LightAtten1",
    "orrex_LightAtten2",
    "orrex_LightAtten3",
    "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0",
    "_LightColor0",
    "_WorldSpaceCameraPos",
    "_ProjectionParams",
    "_ScreenParams",
    "_ZBufferParams",
    "_LightPositionRange",
    "orrex_Ambient",
    "orrex_LightmapFade",
    "_ShadowOffsets0",
    "_ShadowOffsets1",
    "_ShadowOffsets2",
    "_ShadowOffsets3",
    "_LightShadowData",
    "orrex_LightShadowBias",
    "_LightSplitsNear",
    "_LightSplitsFar",
    "orrex_ShadowSplitSpheres0",
    "orrex_ShadowSplitSpheres1",
    "orrex_ShadowSplitSpheres2",
    "orrex_ShadowSplitSpheres3",
    "orrex_ShadowSplitSqRadii",
    "orrex_ShadowFadeCenterAndType",
    "orrex_Scale",
    "orrex_SHAr",
    "orrex_SHAg",
    "orrex_SHAb",
    "orrex_SHBr",
    "orrex_SHBg",
    "orrex_SHBb",
    "orrex_SHC",
    "_Time",
    "_SinTime",
    "_CosTime",
    "_PiTime",
    "orrex_4LightPosX0",
    "orrex_4LightPosY0",
    "orrex_4LightPosZ0",
    "orrex_4LightAtten0",
    "orrex_LightmapST",
    "orrex_FogStart",
    "orrex_FogEnd",
    "orrex_FogDensity",
    "orrex_FogColor",
    "orrex_ColorSpaceGrey",
    "orrex_NPOTScale",
    "white_TexelSize",
    "black_TexelSize",
    "red_TexelSize",
    "gray_TexelSize",
    "grey_TexelSize",
    "grayscaleRamp_TexelSize",
    "greyscaleRamp_TexelSize",
    "bump_TexelSize",
    "lightmap_TexelSize",
    "orrex_Lightmap_TexelSize",
    "orrex_LightmapInd_TexelSize",
    "orrex_LightmapThird_TexelSize",
    "_LightTextureB0_TexelSize",
    "_GUIClipTexture_TexelSize",
    "_DitherMaskLOD_TexelSize",
    "orrex_RandomRotation16_TexelSize",
    "_glesFFColor",
    "_glesTextureEnvColor0",
    "_glesTextureEnvColor1",
    "_glesTextureEnvColor2",
    "_glesTextureEnvColor3",
    "_glesTextureEnvColor4",
    "_glesTextureEnvColor5",
    "_glesTextureEnvColor6",
    "_glesTextureEnvColor7",
    "_glesFrontMaterial.emission",
    "_glesFrontMaterial.ambient",
    "_glesFrontMaterial.diffuse",
    "_glesFrontMaterial.specular",
    "_glesFrontMaterial.shininess",
    "_glesAlphaTestReference",
    "_glesFogColor",
    "_glesFogParams",
};

// The shadow matrices fill 2 to 5, of which the enum names only the first, so
// "orrex_LightmapMatrix" must stay at 6.
const char* const kBuiltinMatrixParamNames[kShaderMatCount] = {
    "_WorldToCamera", "_CameraToWorld", "_World2Shadow", "_World2Shadow1", "_World2Shadow2", "_World2Shadow3",
    "orrex_LightmapMatrix", "_Projector", "_ProjectorDistance", "_ProjectorClip", "_GUIClipTextureMatrix",
    "_LightMatrix0",
};

// The first twelve run in the same order as their texel sizes in the vector table, at 63 + index:
// "bump" is 7 and "bump_TexelSize" is 70. The last two break this, as two other texel sizes come
// in between.
const char* const kBuiltinTexEnvParamNames[kShaderTexEnvCount] = {
    "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump", "lightmap", "orrex_Lightmap",
    "orrex_LightmapInd", "orrex_LightmapThird", "_DitherMaskLOD", "orrex_RandomRotation16",
};

namespace
{
struct NamedIndex
{
    const char* name;
    int index;
};

// Second texts for vectors that already have a name: "glstate_light2_position" gives 6, the index
// of "orrex_LightPosition2". The indices are literals, so they must be changed along with the
// enum.
const NamedIndex kVectorAliases[] = {
    {"glstate_light0_diffuse", 0},      {"glstate_light1_diffuse", 1},      {"glstate_light2_diffuse", 2},
    {"glstate_light3_diffuse", 3},      {"glstate_light0_position", 4},     {"glstate_light1_position", 5},
    {"glstate_light2_position", 6},     {"glstate_light3_position", 7},     {"glstate_light0_attenuation", 12},
    {"glstate_light1_attenuation", 13}, {"glstate_light2_attenuation", 14}, {"glstate_light3_attenuation", 15},
};

// The text without a number and the one ending in 0 both give 2, the first shadow matrix.
const NamedIndex kMatrixAliases[] = {
    {"orrex_World2Shadow", 2},
    {"orrex_World2Shadow0", 2},
    {"orrex_World2Shadow1", 3},
    {"orrex_World2Shadow2", 4},
    {"orrex_World2Shadow3", 5},
};

typedef vector_labeled<NamedIndex, kMemRenderer> LookupTable;

struct LookupTables
{
    LookupTable glState;
    LookupTable vectors;
    LookupTable matrices;
    LookupTable texEnvs;
    // Set once all four tables are filled and cleared when they are freed, both under the name
    // lock.
    bool built = false;
};

LookupTables& Tables()
{
    static LookupTables tables;
    return tables;
}

void BuildTable(LookupTable& table, const char* const* names, int count, const NamedIndex* aliases, int aliasCount)
{
    table.clear();
    table.reserve(count + aliasCount);
    for (int i = 0; i < count; ++i)
        table.push_back({names[i], i});
    for (int i = 0; i < aliasCount; ++i)
        table.push_back(aliases[i]);
    // Stable, so if a text came both as a name and as an alias, the name's entry, pushed first,
    // would stay ahead and be the one Find returns.
    std::stable_sort(table.begin(), table.end(),
                     [](const NamedIndex& a, const NamedIndex& b) { return std::strcmp(a.name, b.name) < 0; });
}

// Called with the name lock held.
LookupTables& BuiltTables()
{
    LookupTables& tables = Tables();
    if (!tables.built)
    {
        BuildTable(tables.glState, kGLStateMatrixParamNames, kGLStateMatrixCount, nullptr, 0);
        BuildTable(tables.vectors, kBuiltinVectorParamNames, kShaderVecCount, kVectorAliases,
                   (int)(sizeof(kVectorAliases) / sizeof(kVectorAliases[0])));
        BuildTable(tables.matrices, kBuiltinMatrixParamNames, kShaderMatCount, kMatrixAliases,
                   (int)(sizeof(kMatrixAliases) / sizeof(kMatrixAliases[0])));
        BuildTable(tables.texEnvs, kBuiltinTexEnvParamNames, kShaderTexEnvCount, nullptr, 0);
        tables.built = true;
    }
    return tables;
}

// The member pointer picks the table to search, but BuiltTables fills all four whichever is asked
// for. FastPropertyName::Init gets here with the name lock already held, so the mutex must let the
// same thread lock it again.
int Find(LookupTable LookupTables::*table, const char* name)
{
    if (name == nullptr)
        return -1;
    MutexAutoLock lock(GetPropertyNameLock());
    const LookupTable& entries = BuiltTables().*table;
    for (const NamedIndex& entry : entries)
    {
        if (std::strcmp(entry.name, name) == 0)
            return entry.index;
    }
    return -1;
}
} // namespace

int FindGLStateMatrixParam(const char* name)
{
    return Find(&LookupTables::glState, name);
}

int FindBuiltinVectorParam(const char* name)
{
    return Find(&LookupTables::vectors, name);
}

int FindBuiltinMatrixParam(const char* name)
{
    return Find(&LookupTables::matrices, name);
}

int FindBuiltinTexEnvParam(const char* name)
{
    return Find(&LookupTables::texEnvs, name);
}

void CleanupBuiltinPropertyTables()
{
    MutexAutoLock lock(GetPropertyNameLock());
    LookupTables& tables = Tables();
    // Swapping with an empty temporary gives the storage back, while clear() would keep the
    // capacity.
    LookupTable().swap(tables.glState);
    LookupTable().swap(tables.vectors);
    LookupTable().swap(tables.matrices);
    LookupTable().swap(tables.texEnvs);
    tables.built = false;
}
