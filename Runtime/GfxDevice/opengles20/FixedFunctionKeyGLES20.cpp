/*
 * Condenses the device state into a key and defines how such keys are sorted.
 * BuildFixedFunctionKey starts from the constructor's defaults and overwrites what the state
 * decides, folding settings that lead to the same program into one value. Each comparator feeds a
 * KeyComparison with the fields in a fixed order and asks it for the verdict at the end. Two keys
 * of which neither sorts before the other share a cache entry, so a field that changes a generated
 * text must also be compared in the order that serves that text.
 */
#include "Runtime/GfxDevice/opengles20/FixedFunctionKeyGLES20.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles20/DeviceStateGLES20.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
// Lexicographic comparison: the first difference decides.
class KeyComparison
{
public:
    template<class T>
    KeyComparison& Then(T a, T b)
    {
        // Once m_Result is nonzero, later fields are ignored: light counts 2 and 4 give -1,
        // whatever the fog modes after them are.
        if (m_Result == 0 && a != b)
            m_Result = a < b ? -1 : 1;
        return *this;
    }
    bool Less() const { return m_Result < 0; }

private:
    int m_Result = 0;
};

uint8_t Byte(bool value)
{
    return value ? 1 : 0;
}

void CompareVertexFields(KeyComparison& c, const FixedFunctionKey& a, const FixedFunctionKey& b)
{
    c.Then(Byte(a.lighting), Byte(b.lighting))
        .Then(Byte(a.separateSpecular), Byte(b.separateSpecular))
        .Then(Byte(a.allLightsDirectional), Byte(b.allLightsDirectional))
        .Then(a.lightCount, b.lightCount)
        .Then(Byte(a.noVertexColor), Byte(b.noVertexColor))
        .Then(Byte(a.diffuseFromVertexColor), Byte(b.diffuseFromVertexColor))
        .Then(Byte(a.emissionFromVertexColor), Byte(b.emissionFromVertexColor))
        .Then(a.fogMode, b.fogMode)
        .Then(a.stageCount, b.stageCount);
}

void CompareStages(KeyComparison& c, const FixedFunctionKey& a, const FixedFunctionKey& b, bool combiners)
{
    // Both callers have compared the stage counts before this, so unequal counts have already
    // decided the result. The smaller count only keeps the loop within the stages in use by both
    // keys.
    int count = a.stageCount < b.stageCount ? a.stageCount : b.stageCount;
    for (int i = 0; i < count && i < FixedFunctionKey::kMaxStages; ++i)
    {
        c.Then(Byte(a.cubeMap[i]), Byte(b.cubeMap[i])).Then(a.texGen[i], b.texGen[i]);
        if (combiners)
            c.Then(a.colorCombiners[i], b.colorCombiners[i]).Then(a.alphaCombiners[i], b.alphaCombiners[i]);
    }
}
} // namespace

FixedFunctionKey::FixedFunctionKey()
    : stageCount(0), lighting(false), separateSpecular(true), allLightsDirectional(false), lightCount(0), fogMode(0),
      alphaTest(0), noVertexColor(false), diffuseFromVertexColor(false), emissionFromVertexColor(false), reserved(0)
{
    for (int i = 0; i < kMaxStages; ++i)
    {
        colorCombiners[i] = (uint32_t)-1;
        alphaCombiners[i] = (uint32_t)-1;
        cubeMap[i] = false;
        texGen[i] = 0;
    }
}

FixedFunctionKey BuildFixedFunctionKey(const DeviceStateGLES20& state, bool vertexColorPresent, int fogMode)
{
    FixedFunctionKey key;
    // Without lighting the constructor's values stay, among them separateSpecular as true, so
    // lighting settings that no unlit shader reads do not multiply the keys.
    if (state.lighting)
    {
        int count = state.vertexLightCount;
        bool allDirectional = true;
        for (int i = 0; i < count && i < kMaxLightsGLES20; ++i)
            allDirectional = allDirectional && state.lightType[i] == kLightDirectional;
        // As soon as one light is not directional, the count is rounded up to a multiple of four:
        // 1 becomes (1 + 3) & ~3 = 4 and 5 becomes 8. Keys with one to four such lights therefore
        // share a program.
        if (!allDirectional)
            count = (count + 3) & ~3;
        key.lighting = true;
        key.allLightsDirectional = allDirectional;
        key.lightCount = (int8_t)count;
        key.separateSpecular = state.separateSpecular;
        switch (state.colorMaterial)
        {
        case kColorMatDisabled: break;
        case kColorMatEmission: key.emissionFromVertexColor = true; break;
        case kColorMatAmbientAndDiffuse: key.diffuseFromVertexColor = true; break;
        default: ErrorString("Unsupported color material mode"); break;
        }
    }
    key.noVertexColor = !vertexColorPresent;

    key.stageCount = state.textureUnitCount;
    for (int i = 0; i < state.textureUnitCount && i < FixedFunctionKey::kMaxStages; ++i)
    {
        const TextureUnitStateGLES20& unit = state.textures[i];
        key.cubeMap[i] = unit.dimension == kTexDimCUBE;
        key.colorCombiners[i] = unit.colorCombiner;
        key.alphaCombiners[i] = unit.alphaCombiner;
        key.texGen[i] = unit.texGen;
    }

    key.fogMode = (int8_t)(fogMode > 0 ? fogMode : 0);
    int alphaTest = state.alphaTest;
    key.alphaTest = (int8_t)(alphaTest == -1 || alphaTest == kFuncDisabled || alphaTest == kFuncNever ||
                                     alphaTest == kFuncAlways
                                 ? 0
                                 : alphaTest);
    return key;
}

bool FixedFunctionProgramKeyLess::operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const
{
    KeyComparison c;
    CompareVertexFields(c, a, b);
    CompareStages(c, a, b, true);
    c.Then(a.reserved, b.reserved).Then(a.alphaTest, b.alphaTest);
    return c.Less();
}

bool FixedFunctionVertexKeyLess::operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const
{
    KeyComparison c;
    CompareVertexFields(c, a, b);
    CompareStages(c, a, b, false);
    return c.Less();
}

bool FixedFunctionFragmentKeyLess::operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const
{
    KeyComparison c;
    // Lighting and vertex-colour fields are left out: their effect reaches the fragment shader
    // through v_color, whose declaration is the same for every key.
    c.Then(a.fogMode, b.fogMode).Then(a.stageCount, b.stageCount);
    CompareStages(c, a, b, true);
    c.Then(a.reserved, b.reserved).Then(a.alphaTest, b.alphaTest);
    return c.Less();
}
