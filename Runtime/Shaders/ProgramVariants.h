#pragma once
// The compiled variants of one program stage of a pass, each made for one
// keyword set, and the choice of the variant that best fits the current
// keywords (ShaderKeywords.h). Reference counted; main thread only except
// the count.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ThreadSharedObject.h"

#include <cstdint>

namespace ShaderLang
{
class SubProgram;

class Program : public ThreadSharedObject
{
public:
    // Room for the given number of variants.
    explicit Program(int capacity);
    // Every variant goes to the device's DestroySubProgram.
    ~Program() override;

    // Takes the variant (null is ignored). It is kept when it has a GPU
    // program the device supports, or on the renderer that accepts every
    // program; otherwise it is destroyed and the program counts as refused.
    void AddSubProgram(SubProgram* variant, ShaderKeywordSet keywords);

    // Had at least one variant offered and refused none.
    bool IsSupported() const { return m_HasVariants && !m_RefusedVariant; }

    // The variant for the current keyword set, or null without variants.
    // Score of a variant with keywords M against K: popcount(K & M) -
    // 16 * popcount(M & ~K); the first of the best scores wins. The choice
    // is cached until the keyword set changes.
    SubProgram* GetMatchingSubProgram();
    SubProgram* GetMatchingSubProgram(ShaderKeywordSet keywords);

    // Sets the shadow-keyword flag, then returns the OR of the source masks
    // of every variant's channel assignment.
    uint32_t GetChannelMask();
    // Some variant was made for "SHADOWS_DEPTH", "SHADOWS_SCREEN" or
    // "SHADOWS_CUBE"; set by GetChannelMask.
    bool UsesShadowKeywords() const { return m_UsesShadowKeywords; }

    int GetSubProgramCount() const { return (int)m_Variants.size(); }
    SubProgram* GetSubProgram(int index) const { return m_Variants[index]; }
    ShaderKeywordSet GetSubProgramKeywords(int index) const { return m_Keywords[index]; }

private:
    vector_labeled<SubProgram*, kMemRenderer> m_Variants;
    vector_labeled<ShaderKeywordSet, kMemRenderer> m_Keywords;
    ShaderKeywordSet m_LastKeywords;
    int m_LastChoice;
    bool m_HasVariants;
    bool m_RefusedVariant;
    bool m_UsesShadowKeywords;
};
} // namespace ShaderLang
