#pragma once
// The managed NetworkPlayer as the network bindings take it: one player
// number, passed by value in a register as the number would be.

#include <cstdint>

struct ScriptingNetworkPlayer
{
    int32_t index;
};
