#pragma once
// The link record scripts read as OffMeshLinkData: the ten words the agent
// fills, as named fields.

#include "Runtime/Math/Vector3.h"

#include <cstdint>

struct ScriptingOffMeshLinkData
{
    int32_t valid;
    int32_t activated;
    // Of the owning link component; 0 for a link built into the mesh.
    int32_t instanceID;
    int32_t linkType;
    Vector3f start;
    Vector3f end;
};
static_assert(sizeof(ScriptingOffMeshLinkData) == 40, "scripts read the link record as 40 bytes");
