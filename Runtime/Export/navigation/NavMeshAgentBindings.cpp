// The hand-written bindings of OrrexEngine.NavMeshAgent: the path calls,
// whose path argument is checked before the agent is resolved (a null path
// or a freed record raises NullReferenceException "(null)"), and the link
// record. Every answer for an agent not placed on a mesh is the native's.
#include "Runtime/Export/navigation/ScriptingOffMeshLinkData.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshPath.h"

#include <cstring>

MonoBoolean OrrexEngine_NavMeshAgent_SetPath(MonoObject* self, MonoObject* path)
{
    const NavMeshPath& record = ResolveRecord<NavMeshPath>(path, "(null)");
    return ResolveInstance<NavMeshAgent>(self).SetPath(record);
}

void OrrexEngine_NavMeshAgent_CopyPathTo(MonoObject* self, MonoObject* path)
{
    NavMeshPath& record = ResolveRecord<NavMeshPath>(path, "(null)");
    ResolveInstance<NavMeshAgent>(self).CopyPathTo(record);
}

MonoBoolean OrrexEngine_NavMeshAgent_INTERNAL_CALL_CalculatePathInternal(MonoObject* self, Vector3f* targetPosition,
                                                                         MonoObject* path)
{
    NavMeshPath& record = ResolveRecord<NavMeshPath>(path, "(null)");
    return ResolveInstance<NavMeshAgent>(self).CalculatePathInternal(*targetPosition, record);
}

ScriptingOffMeshLinkData OrrexEngine_NavMeshAgent_GetCurrentOffMeshLinkDataInternal(MonoObject* self)
{
    uint32_t words[10];
    ResolveInstance<NavMeshAgent>(self).GetCurrentOffMeshLinkData(words);
    static_assert(sizeof(words) == sizeof(ScriptingOffMeshLinkData), "the record is the ten words");
    ScriptingOffMeshLinkData data;
    std::memcpy(&data, words, sizeof(data));
    return data;
}
