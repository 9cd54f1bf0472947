// The skinning bracket of the device base: each record becomes one job on
// the job scheduler's workers, writing into its own destination, and the
// bracket's end waits for them before unlocking the buffers they wrote.
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/MeshSkinning/SkinMeshRecord.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

namespace
{
struct SkinEntry
{
    SkinMeshRecord record; // the job's own copy
    VBO* vbo;              // locked until EndSkinning; null when the record writes elsewhere
};

struct SkinningState
{
    int group = -1;
    int reserved = 0;
    bool open = false;
    dynamic_array<SkinEntry> entries{kMemSkinning};
};

SkinningState s_Skinning;
} // namespace

void GfxDevice::BeginSkinning(int jobCount)
{
    SkinningState& state = s_Skinning;
    JobScheduler* scheduler = GetJobScheduler();
    state.group = scheduler != nullptr ? scheduler->BeginGroup(jobCount) : -1;
    // Reserved up front: running jobs read their entries, which must not move.
    state.entries.clear();
    state.entries.reserve(jobCount > 0 ? (size_t)jobCount : 0);
    state.reserved = jobCount > 0 ? jobCount : 0;
    state.open = true;
}

bool GfxDevice::SkinMesh(const SkinMeshRecord& record, VBO* vbo)
{
    SkinningState& state = s_Skinning;
    SkinMeshRecord copy = record;
    if (!state.open)
    {
        ErrorString("SkinMesh called outside BeginSkinning / EndSkinning; the mesh is not skinned");
        ReleaseSkinMatrices(copy);
        return false;
    }
    // Growing the array would move the records running jobs read.
    if ((int)state.entries.size() >= state.reserved)
    {
        ErrorString(FormatString("SkinMesh: more meshes than the %d BeginSkinning was given; this one is not skinned",
                                 state.reserved));
        ReleaseSkinMatrices(copy);
        return false;
    }
    if (vbo != nullptr)
    {
        VertexBufferData locked;
        VertexStreams::ResetStreams(locked);
        if (!vbo->LockVertexStream(locked))
        {
            ReleaseSkinMatrices(copy);
            return false;
        }
        copy.destination = locked.channelData[kShaderChannelVertex];
    }
    state.entries.push_back(SkinEntry{copy, vbo});
    SkinMeshRecord* job = &state.entries.back().record;
    // A group the scheduler could not give still gets its skinning, at once.
    if (state.group < 0 || !GetJobScheduler()->SubmitJob(state.group, DeformSkinnedMeshJob, job, nullptr))
        DeformSkinnedMesh(*job);
    return true;
}

void GfxDevice::EndSkinning()
{
    SkinningState& state = s_Skinning;
    if (!state.open)
        return;
    if (state.group >= 0)
        GetJobScheduler()->WaitForGroup(state.group);
    for (SkinEntry& entry : state.entries)
    {
        if (entry.vbo != nullptr)
            entry.vbo->UnlockVertexStream();
        ReleaseSkinMatrices(entry.record);
    }
    state.entries.clear();
    state.group = -1;
    state.reserved = 0;
    state.open = false;
}
