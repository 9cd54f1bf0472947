// libFuzzer target: a LightProbes asset read from arbitrary bytes by its read
// transfer, checked as a load checks it, then queried at a few positions from
// several starting cells.

#include "FuzzLightProbes.h"

#include "Runtime/Serialize/TransferObjectBytes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return InitializeLightProbesFuzzing();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    bytes.assign(data, data + size);
    LightProbes* probes = NewFuzzLightProbes();
    bool outOfBounds = false;
    ReadObjectFromBytes(*probes, 0, bytes, &outOfBounds);
    probes->PostLoad(0);
    const Vector3f positions[] = {Vector3f(0.1f, 0.2f, 0.3f), Vector3f(5, -3, 2), Vector3f(0, 0, 0),
                                  Vector3f(-1e30f, 1e30f, 0)};
    const int starts[] = {-1, 0, 1, 1000};
    float sh[kLightProbeCoefficientCount];
    for (const Vector3f& position : positions)
        for (int start : starts)
        {
            int cell = start;
            Vector4f weights;
            probes->GetInterpolatedLightProbe(position, nullptr, sh, cell, weights);
        }
    DeleteObject(probes);
    return 0;
}
