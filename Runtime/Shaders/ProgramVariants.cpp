/*
 * Keeps the variants the device can run and picks, for a keyword set, the one whose keywords fit
 * it best. Variants enter through AddSubProgram, which fills two parallel vectors; the lookup
 * scores the keyword vector and uses the winning index in the variant vector. The last keyword set
 * and its index are remembered between lookups.
 */
#include "Runtime/Shaders/ProgramVariants.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/SubProgram.h"

#include <climits>

namespace ShaderLang
{
namespace
{
// The renderer kind on which every program text counts as supported.
const int kRendererAcceptingAllPrograms = 4;

int PopCount(ShaderKeywordSet bits)
{
    return __builtin_popcountll(bits);
}
} // namespace

Program::Program(int capacity)
    : m_LastKeywords(0), m_LastChoice(-1), m_HasVariants(false), m_RefusedVariant(false), m_UsesShadowKeywords(false)
{
    if (capacity > 0)
    {
        m_Variants.reserve(capacity);
        m_Keywords.reserve(capacity);
    }
}

Program::~Program()
{
    for (SubProgram* variant : m_Variants)
        GetGfxDevice().DestroySubProgram(variant);
}

void Program::AddSubProgram(SubProgram* variant, ShaderKeywordSet keywords)
{
    if (variant == nullptr)
        return;
    // Set before the support check, so a refused variant still counts as offered.
    m_HasVariants = true;
    GpuProgram* gpuProgram = variant->GetGpuProgram();
    if ((gpuProgram != nullptr && gpuProgram->IsSupported()) ||
        GetGfxDevice().GetRenderer() == kRendererAcceptingAllPrograms)
    {
        // Both vectors grow together, because an index found in m_Keywords is used to read
        // m_Variants.
        m_Variants.push_back(variant);
        m_Keywords.push_back(keywords);
        return;
    }
    m_RefusedVariant = true;
    GetGfxDevice().DestroySubProgram(variant);
}

SubProgram* Program::GetMatchingSubProgram()
{
    return GetMatchingSubProgram(GetShaderKeywordSet());
}

SubProgram* Program::GetMatchingSubProgram(ShaderKeywordSet keywords)
{
    // A remembered index of -1 fails this test, so a lookup that found nothing searches again next
    // time.
    if (m_LastChoice >= 0 && keywords == m_LastKeywords)
        return m_Variants[m_LastChoice];

    int best = -1;
    int bestScore = INT_MIN;
    for (int i = 0; i < (int)m_Keywords.size(); ++i)
    {
        ShaderKeywordSet mask = m_Keywords[i];
        // With keywords A and B on, a variant for A and B scores 2, one for no keywords 0, and one
        // for A and C 1 - 16 = -15.
        int score = PopCount(keywords & mask) - 16 * PopCount(mask & ~keywords);
        if (score > bestScore)
        {
            bestScore = score;
            best = i;
        }
    }
    m_LastKeywords = keywords;
    m_LastChoice = best;
    return best >= 0 ? m_Variants[best] : nullptr;
}

uint32_t Program::GetChannelMask()
{
    const ShaderKeywordSet shadowKeywords = ShaderKeywordBit(GetShaderKeyword("SHADOWS_DEPTH")) |
                                            ShaderKeywordBit(GetShaderKeyword("SHADOWS_SCREEN")) |
                                            ShaderKeywordBit(GetShaderKeyword("SHADOWS_CUBE"));
    uint32_t mask = 0;
    for (int i = 0; i < (int)m_Variants.size(); ++i)
    {
        // One shared bit is enough; the variant need not be made for all three keywords.
        if (m_Keywords[i] & shadowKeywords)
            m_UsesShadowKeywords = true;
        mask |= m_Variants[i]->GetChannels().GetSourceMap();
    }
    return mask;
}
} // namespace ShaderLang
