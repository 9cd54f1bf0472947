// Writes the seed corpus of the light-probe fuzz target:
//   MakeLightProbesFuzzSeeds SEEDS WORK_DIR
// stored assets made by the probe fixtures' generator. Both folders are
// emptied first; the work folder is where the fuzzer keeps what it finds.

#include "FuzzLightProbes.h"
#include "LightProbeFixtures.h"

#include "Runtime/Serialize/TransferObjectBytes.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
void WriteStored(const std::string& folder, const std::string& name, const LightProbeFixture& fixture)
{
    LightProbes* probes = NewFuzzLightProbes();
    probes->SetName(name.c_str());
    probes->SetBakedData(fixture.positions, fixture.coefficients, fixture.tetrahedra, fixture.hullRays);
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToBytes(*probes, 0, bytes);
    DeleteObject(probes);
    std::ofstream(folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || InitializeLightProbesFuzzing() != 0)
        return 2;
    for (int i = 1; i < argc; ++i)
    {
        std::filesystem::remove_all(argv[i]);
        std::filesystem::create_directories(argv[i]);
    }
    WriteStored(argv[1], "tetrahedron-cubic", MakeTetrahedronFixture(SweepKind::kCubic));
    WriteStored(argv[1], "tetrahedron-quadratic", MakeTetrahedronFixture(SweepKind::kQuadratic));
    WriteStored(argv[1], "grid", MakeGridFixture(2));
    return 0;
}
