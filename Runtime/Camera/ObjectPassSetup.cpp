/*
 * Sets device state that depends on the object or pass about to be drawn: lightmap textures with
 * their keywords, and the world matrix. PassRequirementsMet decides from the pass options and the
 * quality settings whether a pass may run. WarmupAllShaders applies shader passes ahead of any
 * draw. Keywords and matrices are global state, so the lightmap keywords are switched in pairs and
 * the warmup restores what it changed.
 */
#include "Runtime/Camera/ObjectPassSetup.h"

#include "External/shaderlang/IntShader.h"
#include "Runtime/Camera/LightmapAccess.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Texture/BuiltinTextures.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/TexEnv.h"

#include <chrono>
#include <cstdio>
#include <set>

namespace
{
struct LightmapKeywords
{
    int off = GetShaderKeyword("LIGHTMAP_OFF");
    int on = GetShaderKeyword("LIGHTMAP_ON");
    int dirOff = GetShaderKeyword("DIRLIGHTMAP_OFF");
    int dirOn = GetShaderKeyword("DIRLIGHTMAP_ON");
};

// The four names are looked up once, on the first call.
const LightmapKeywords& GetLightmapKeywords()
{
    static const LightmapKeywords keywords;
    return keywords;
}
} // namespace

// Returns whether the object has a main lightmap. On false just the keywords change; textures,
// tiling vector and matrix stay as the previous object left them.
bool SetupObjectLightmaps(int lightmapIndex, const Vector4f& tilingOffset, bool setMatrix)
{
    const LightmapKeywords& k = GetLightmapKeywords();
    TextureID ids[3];
    GetLightmapTextures(lightmapIndex, ids);
    // The first ID alone decides. It is 0 for an index outside the list as well as for a missing
    // texture.
    if (ids[0] == 0)
    {
        EnableShaderKeyword(k.off);
        EnableShaderKeyword(k.dirOff);
        DisableShaderKeyword(k.on);
        DisableShaderKeyword(k.dirOn);
        return false;
    }
    EnableShaderKeyword(k.on);
    DisableShaderKeyword(k.off);
    // Each keyword is enabled together with disabling its opposite; otherwise the choice made for
    // the previous object would remain active.
    const bool directional = GetLightmapsMode() == 2;
    EnableShaderKeyword(directional ? k.dirOn : k.dirOff);
    DisableShaderKeyword(directional ? k.dirOff : k.dirOn);

    const TextureID black = GetBlackTextureId();
    BuiltinShaderParamValues& params = GetGfxDevice().GetBuiltinParamValues();
    ShaderLang::GetBuiltinTexEnv(kShaderTexEnvOrrexLightmap).SetTexture(ids[0], kTexDim2D, nullptr, nullptr);
    // Black stands in for a missing texture, so the object doesn't sample one still bound for an
    // earlier object.
    ShaderLang::GetBuiltinTexEnv(kShaderTexEnvOrrexLightmapInd)
        .SetTexture(ids[1] != 0 ? ids[1] : black, kTexDim2D, nullptr, nullptr);
    ShaderLang::GetBuiltinTexEnv(kShaderTexEnvOrrexLightmapThird)
        .SetTexture(ids[2] != 0 ? ids[2] : black, kTexDim2D, nullptr, nullptr);
    params.SetVectorParam(kShaderVecLightmapST, tilingOffset);
    if (setMatrix)
    {
        // Expresses the tiling as a matrix: x and y scale, z and w shift. With (0.5, 0.5, 0.25,
        // 0), the coordinate u = 1 becomes 0.5 + 0.25 = 0.75.
        Matrix4x4f matrix = Matrix4x4f::identity;
        matrix.Get(0, 0) = tilingOffset.x;
        matrix.Get(1, 1) = tilingOffset.y;
        matrix.Get(0, 3) = tilingOffset.z;
        matrix.Get(1, 3) = tilingOffset.w;
        params.SetMatrixParam(kShaderMatLightmapMatrix, matrix);
    }
    return true;
}

// Bit 0 stands for soft vegetation; without settings or quality levels no option is set.
uint8_t GetQualityPassOptions()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    if (settings == nullptr || settings->GetLevels().empty())
        return 0;
    return settings->GetCurrent().softVegetation ? 1 : 0;
}

// Looks the pass up in the first subshader. If there is no shader, no subshader or no such pass,
// there is nothing to test and the answer is true.
bool PassRequirementsMet(int passIndex, const Orrex::Material& material)
{
    Shader* shader = material.GetShader();
    ShaderLang::IntShader* intShader = shader != nullptr ? shader->GetIntShader() : nullptr;
    if (intShader == nullptr || intShader->GetSubShaderCount() == 0)
        return true;
    ShaderLang::SubShader& subShader = intShader->GetSubShader(0);
    if (passIndex < 0 || passIndex >= subShader.GetTotalPassCount())
        return true;
    ShaderLang::Pass& pass = *subShader.GetPass(passIndex);
    pass.GetPassType();
    // Just the low 16 bits go on to the overload that compares them with the quality options.
    return PassRequirementsMet(pass.GetPassTypeAndOptions() & 0xFFFFu, GetQualityPassOptions());
}

void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType)
{
    GetGfxDevice().SetWorldMatrixAndType(matrix, transformType);
}

// Applies each normal pass of the shaders found once, with no keywords set, so keyword variants
// are not covered. It draws nothing itself.
void WarmupAllShaders()
{
    const auto start = std::chrono::steady_clock::now();
    GfxDevice& device = GetGfxDevice();
    // The three matrices are saved here and put back at the end, since the warmup sets its own
    // projection and applying passes uses the shared device.
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(ortho);

    vector_labeled<Object*> shaders;
    Object::FindAllDerivedObjectPointers(ClassID::Shader, &shaders, false);
    // Passes already applied are remembered by address, so one met again through another shader or
    // subshader is skipped and not counted twice.
    std::set<ShaderLang::Pass*> handled;
    int shaderCount = 0;
    int combinations = 0;
    for (Object* object : shaders)
    {
        Shader& shader = *static_cast<Shader*>(object);
        ShaderLang::IntShader* intShader = shader.GetIntShader();
        if (intShader == nullptr)
            continue;
        // Saved per shader, because every pass below is applied with an empty keyword set.
        const ShaderKeywordSet keywords = GetShaderKeywordSet();
        ShaderLang::PropertySheet* sheet = shader.MakePropertySheet();
        for (int s = 0; s < intShader->GetSubShaderCount(); ++s)
        {
            ShaderLang::SubShader& subShader = intShader->GetSubShader(s);
            for (int p = 0; p < subShader.GetTotalPassCount(); ++p)
            {
                ShaderLang::Pass* pass = subShader.GetPass(p);
                if (pass->GetKind() != ShaderLang::Pass::kNormal || !handled.insert(pass).second)
                    continue;
                // Cleared before each pass, so a keyword set while applying one can't carry over
                // to the next.
                SetShaderKeywordSet(0);
                pass->ApplyPass(sheet);
                ++combinations;
            }
        }
        // The sheet is shared by all passes of this shader, so it is released only after the last
        // one; it may be null.
        if (sheet != nullptr)
            sheet->Release();
        SetShaderKeywordSet(keywords);
        ++shaderCount;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("Shader warmup: %i shaders %i combinations %.3fs\n", shaderCount, combinations, seconds);
    std::fflush(stdout);
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
}
