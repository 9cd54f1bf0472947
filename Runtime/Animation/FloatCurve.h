#pragma once
// A float property curve of an animation clip: the transform's name path,
// the animated attribute of the component of class classID (script names
// the script class when classID is 114), the curve, and the cached binding
// hash (never stored).

#include "Runtime/AnimationCurves/AnimationCurve.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <cstdint>
#include <string>

class MonoScript;

struct FloatCurve
{
    std::string path;
    std::string attribute;
    int32_t classID = 0;
    PPtr<MonoScript> script;
    AnimationCurve curve;
    uint32_t hash = 0;

    // Instantiated where MonoScript is complete (the clip's transfer).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        transfer.Transfer(classID, "classID");
        transfer.Transfer(script, "script");
    }
    static const char* GetTypeString() { return "FloatCurve"; }
};
