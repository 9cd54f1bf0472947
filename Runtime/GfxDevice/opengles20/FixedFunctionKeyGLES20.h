#pragma once
// The fixed-function state that decides a generated OpenGL ES 2.0 program,
// and the three orders in which the program and shader caches compare it.

#include <cstdint>

struct DeviceStateGLES20;

struct FixedFunctionKey
{
    enum
    {
        kMaxStages = 8
    };

    uint32_t colorCombiners[kMaxStages];
    uint32_t alphaCombiners[kMaxStages];
    bool cubeMap[kMaxStages];
    int32_t texGen[kMaxStages];
    int32_t stageCount;
    bool lighting;
    bool separateSpecular; // only written when lighting is on
    bool allLightsDirectional;
    int8_t lightCount;
    int8_t fogMode;   // 0 none, 1 linear, 2 exponential, 3 exponential squared
    int8_t alphaTest; // CompareFunction; 0 for no test
    bool noVertexColor;
    bool diffuseFromVertexColor;
    bool emissionFromVertexColor;
    uint8_t reserved;

    FixedFunctionKey();
};

// The key of the device state for the next draw. Logs "Unsupported color
// material mode" for a colour-material mode other than 0, 1 or 2.
FixedFunctionKey BuildFixedFunctionKey(const DeviceStateGLES20& state, bool vertexColorPresent, int fogMode);

// Orders of the three caches; stage fields beyond the stage count are not
// compared. Each answers whether a sorts before b.
struct FixedFunctionProgramKeyLess
{
    bool operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const;
};
struct FixedFunctionVertexKeyLess
{
    bool operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const;
};
struct FixedFunctionFragmentKeyLess
{
    bool operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const;
};
