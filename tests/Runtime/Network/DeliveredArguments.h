#pragma once
// The integer arguments of every delivery of a script message to the test
// world's listeners (GameObjectTestContext), in order.

#include "GameObjectTestContext.h"

#include <string>
#include <vector>

inline std::vector<int> DeliveredArguments(const char* message)
{
    std::vector<int> values;
    for (const GameObjectTestContext::Received& received : GameObjectTestContext::Deliveries())
    {
        if (received.message == message)
            values.push_back(received.payload.GetInt());
    }
    return values;
}
