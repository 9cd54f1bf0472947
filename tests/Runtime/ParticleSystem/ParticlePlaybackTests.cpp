// The particle render check bundle played as the player plays it (no
// graphics): 60 frames of 1/30 s, the level loaded again, 60 frames more.
// The fountain's particles must be the same, record for record, after both
// runs, and hash to the pinned value.
#include "PlayerBundleHost.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Player/Player.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace
{
// The fountain's particles as script records.
std::vector<ParticleRecord> FountainParticles()
{
    std::vector<ParticleRecord> records;
    vector_labeled<int> ids;
    Object::FindAllDerivedObjects(ClassID::ParticleSystem, &ids, true);
    for (int id : ids)
    {
        ParticleSystem& system = static_cast<ParticleSystem&>(*FindLiveObjectByInstanceID(id));
        records.resize(size_t(system.GetParticleCount()));
        system.GetParticles(records.data(), system.GetParticleCount());
    }
    return records;
}

uint64_t RecordHash(const std::vector<ParticleRecord>& records)
{
    uint64_t hash = 1469598103934665603ull;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(records.data());
    for (size_t i = 0; i < records.size() * sizeof(ParticleRecord); ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}
} // namespace

TEST(ParticlePlayback, TwoRunsOfTheFountainMatchRecordForRecord)
{
    // The check bundle with the sample's managed folder beside its data.
    TemporaryFolder bundle;
    namespace fs = std::filesystem;
    const fs::path data = fs::path(bundle.Path()) / "Data";
    fs::create_directories(data);
    for (const char* name : {"mainData", "sharedassets0.assets", "orrex default resources"})
        fs::copy_file(fs::path(TestPath(ORREX_PARTICLES_BUNDLE_DIR)) / "Data" / name, data / name);
    fs::create_directory_symlink(fs::path(TestPath(ORREX_SAMPLE_BUNDLE_DIR)) / "Data" / "Managed", data / "Managed");

    PlayerBundleSettings settings;
    settings.bundleFolder = bundle.Path();
    ASSERT_TRUE(StartPlayerBundle(settings));
    PlayBundleFrames(60);
    const std::vector<ParticleRecord> first = FountainParticles();
    PlayerLoadFirstLevel();
    PlayBundleFrames(60);
    const std::vector<ParticleRecord> second = FountainParticles();

    ASSERT_GT(first.size(), 100u);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(RecordHash(first), RecordHash(second));
    EXPECT_EQ(0x3a178cefbad26eb6ull, RecordHash(first)) << std::hex << RecordHash(first) << " of " << std::dec << first.size();
}
