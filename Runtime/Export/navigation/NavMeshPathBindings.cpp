// Bindings of OrrexEngine.NavMeshPath and the path queries of
// OrrexEngine.NavMesh. The managed path's first field holds its native
// record; a null path argument and a freed record both raise
// NullReferenceException "(null)", before anything else is resolved.
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "Runtime/NavMesh/NavMeshScriptQueries.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

void OrrexEngine_NavMeshPath__ctor(MonoObject* self)
{
    SetRecordPtrOfWrapper(self, NavMeshScripts::CreateNavMeshPath());
}

// Cleared before the record goes, so that a second call (an explicit one,
// then the finaliser) frees nothing.
void OrrexEngine_NavMeshPath_DestroyNavMeshPath(MonoObject* self)
{
    if (self == nullptr)
        return;
    NavMeshPath* path = static_cast<NavMeshPath*>(GetRecordPtrOfWrapper(self));
    SetRecordPtrOfWrapper(self, nullptr);
    NavMeshScripts::DestroyNavMeshPath(path);
}

int OrrexEngine_NavMeshPath_get_status(MonoObject* self)
{
    return NavMeshScripts::GetStatus(ResolveRecord<NavMeshPath>(self, "(null)"));
}

MonoArray* OrrexEngine_NavMeshPath_CalculateCornersInternal(MonoObject* self)
{
    const NavMeshPath& path = ResolveRecord<NavMeshPath>(self, "(null)");
    dynamic_array<Vector3f> corners;
    NavMeshScripts::CalculateCornersInternal(path, corners);
    return NewValueArray(GetMonoManager().GetCommonClasses().vector3, corners.data(), corners.size(), sizeof(Vector3f));
}

MonoBoolean OrrexEngine_NavMesh_INTERNAL_CALL_CalculatePathInternal(Vector3f* sourcePosition, Vector3f* targetPosition,
                                                                    int passableMask, MonoObject* path)
{
    NavMeshPath& record = ResolveRecord<NavMeshPath>(path, "(null)");
    return NavMeshScripts::CalculatePathInternal(*sourcePosition, *targetPosition, passableMask, record);
}
