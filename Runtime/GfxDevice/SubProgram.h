#pragma once
// One compiled variant of a pass's program: the device's GPU program made
// from the variant's text, its parameter lists (one, or one per fog mode for
// programs the device patches per fog mode) and the channel assignment that
// feeds its vertex inputs. Main thread only.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <string>

class GpuProgram;
class ShaderErrors;

namespace ShaderLang
{
class SubProgram
{
public:
    enum
    {
        kFogModeCount = 4
    };

    // Asks the device for the GPU program of the text; errors of the text go
    // to the list.
    SubProgram(const std::string& source, ShaderErrors& errors);
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // Four parameter lists (on), one per fog mode, or one shared list (off).
    void SetFogVariants(bool on);
    bool HasFogVariants() const { return m_Params.size() == kFogModeCount; }

    // [Limit: fogMode 0..3]
    GpuProgramParameters& GetParams(int fogMode) { return *m_FogParams[fogMode]; }
    ChannelAssigns& GetChannels() { return m_Channels; }
    const ChannelAssigns& GetChannels() const { return m_Channels; }
    GpuProgram* GetGpuProgram() const { return m_Program; }

private:
    vector_labeled<GpuProgramParameters, kMemRenderer> m_Params;
    // Per fog mode, the list it uses: list i, or list 0 for all without fog
    // variants. Reset whenever m_Params is resized.
    GpuProgramParameters* m_FogParams[kFogModeCount];
    ChannelAssigns m_Channels;
    GpuProgram* m_Program;
};
} // namespace ShaderLang
