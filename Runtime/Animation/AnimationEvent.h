#pragma once
// One timed call of an animation clip: the script method to call at time
// seconds with its parameters; messageOptions says how a missing receiver
// is treated. state is set to the firing state while the event fires.

#include "Runtime/BaseClasses/PPtr.h"

#include <cstdint>
#include <string>

class AnimationState;

struct AnimationEvent
{
    float time = 0.0f;
    std::string functionName;
    std::string data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;
    AnimationState* state = nullptr;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Transfer(data, "data");
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
    static const char* GetTypeString() { return "AnimationEvent"; }
};
