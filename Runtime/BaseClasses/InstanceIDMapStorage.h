#pragma once
// Internal to BaseClasses: the registry creates the process-wide instance-ID
// map when it is finalised and frees it at cleanup.

#include <cstddef>

void CreateInstanceIDMapIfMissing(size_t bucketHint);
void DestroyInstanceIDMap();
