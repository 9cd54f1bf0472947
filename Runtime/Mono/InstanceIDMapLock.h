#pragma once
// Holds the instance-ID map's lock for a scope: the scripting host binds and
// releases managed twins under it, while other threads look objects up.

#include "Runtime/BaseClasses/Object.h"

class InstanceIDMapLock
{
public:
    InstanceIDMapLock() { Object::LockInstanceIDMap(); }
    ~InstanceIDMapLock() { Object::UnlockInstanceIDMap(); }
    InstanceIDMapLock(const InstanceIDMapLock&) = delete;
    InstanceIDMapLock& operator=(const InstanceIDMapLock&) = delete;
};
