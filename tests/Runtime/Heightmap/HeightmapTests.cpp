/*
 * Tests a heightmap's sizing, writes, height and normal queries, per-patch errors and ranges,
 * border handling, recovery from broken stored sizes and patch meshes. Most tests fill a small
 * grid from a function of the grid position, then compare results with hand-worked values, a
 * brute-force computation or the single-point query. Heights are written and read in blocks as
 * rows of x, while the raw array stores columns, so sample (x, y) sits at x * height + y. Block
 * values run from 0 to 1, whereas GetHeight returns them scaled by the map's vertical size.
 */
#include "Platform/physicskit/PhysicsKitHeightField.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/VertexChannels.h"
#include "Runtime/Heightmap/Heightmap.h"
#include "Runtime/Math/Rand.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Keeps the notification flags in call order, so a test can check both their values and how many
// calls were made. The name is what the broken-data warning is searched for.
struct RecordingOwner : public HeightmapOwner
{
    void NotifyUsers(int flags) override { flags_.push_back(flags); }
    std::string GetOwnerName() const override { return "Hills"; }
    std::vector<int> flags_;
};

// Heights from a function of the grid position, written as one block.
void Fill(Heightmap& heightmap, float (*f)(int x, int y), bool delay = false)
{
    // The block runs x fastest, row after row, the order SetHeights takes. The values are
    // fractions of the full height.
    const int w = heightmap.GetWidth(), h = heightmap.GetHeight();
    std::vector<float> values((size_t)w * h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            values[(size_t)j * w + i] = f(i, j);
    heightmap.SetHeights(0, 0, w, h, values.data(), delay);
}

// Stays between 0.25 and 0.79, so no sample is clamped on writing. The modulo term makes
// neighbouring samples jagged, which gives the coarser levels a real error to measure.
float Bumps(int x, int y)
{
    return 0.5f + 0.25f * std::sin(x * 0.7f) * std::cos(y * 0.45f) + 0.01f * ((x * 7 + y * 3) % 5);
}

// The worst distance between the full grid and a patch drawn from its 17 x 17
// samples, straight from the definitions.
float BruteForceError(const Heightmap& map, int px, int py, int level)
{
    // Level 0 draws every grid sample, so nothing is lost.
    if (level == 0)
        return 0.0f;
    // A patch draws 16 x 16 cells, each spanning step grid cells per side: at level 1 it covers 32
    // x 32 grid cells with 17 x 17 samples.
    const int step = 1 << level;
    float worst = 0.0f;
    for (int gx = 16 * step * px; gx <= 16 * step * (px + 1); ++gx)
        for (int gy = 16 * step * py; gy <= 16 * step * (py + 1); ++gy)
        {
            const double s = double(gx - 16 * step * px) / step, t = double(gy - 16 * step * py) / step;
            // On the far edge s is 16; holding the cell at 15 makes fs 1 and keeps sample i + 1
            // within the patch.
            const int i = std::min((int)s, 15), j = std::min((int)t, 15);
            const double fs = s - i, ft = t - j;
            auto sample = [&](int a, int b) { return (double)map.GetHeight(step * (16 * px + a), step * (16 * py + b)); };
            const double drawn = (1 - fs) * (1 - ft) * sample(i, j) + fs * (1 - ft) * sample(i + 1, j) +
                                 (1 - fs) * ft * sample(i, j + 1) + fs * ft * sample(i + 1, j + 1);
            worst = std::max(worst, (float)std::fabs(map.GetHeight(gx, gy) - drawn));
        }
    return worst;
}
} // namespace

TEST(HeightmapTest, ResolutionsAdjustToThePatchPyramid)
{
    const struct
    {
        // Sizes are 16 * 2^n + 1, from 33 up in these cases. The requests 50 and 51 straddle the
        // switch from 33 to 65.
        int request, size;
    } cases[] = {{0, 33}, {50, 33}, {51, 65}, {100, 129}, {257, 257}, {513, 513}, {1000, 1025}, {4097, 4097}};
    for (const auto& c : cases)
        EXPECT_EQ(Heightmap::GetAdjustedSize(c.request), c.size) << c.request;

    RecordingOwner owner;
    Heightmap map(&owner);
    map.SetResolution(0);
    EXPECT_EQ(map.GetWidth(), 33);
    EXPECT_EQ(map.GetLevels(), 1);
    // One level means 2 x 2 patches at level 0 plus one over the whole grid. With two levels it is
    // 16 + 4 + 1 = 21.
    EXPECT_EQ(map.GetPatchCount(), 5);
    map.SetResolution(51);
    EXPECT_EQ(map.GetWidth(), 65);
    EXPECT_EQ(map.GetHeight(), 65);
    EXPECT_EQ(map.GetLevels(), 2);
    EXPECT_EQ(map.GetPatchCount(), 21);
    // Patches are numbered level by level from the finest: 0 to 15, then 16 to 19, then 20. Within
    // a level the index is py * patches per side + px, so (1, 1) at level 1 is 16 + 3.
    EXPECT_EQ(map.PatchIndex(0, 0, 2), 20);
    EXPECT_EQ(map.PatchIndex(1, 1, 1), 16 + 3);
    // Each SetResolution call notified the owner once, with flag 1.
    EXPECT_EQ(owner.flags_, (std::vector<int>{1, 1}));

    Fill(map, Bumps);
    // Setting the same resolution again still resets the map: heights, errors and ranges must all
    // return to zero.
    map.SetResolution(51);
    for (int16_t h : map.GetRawHeights())
        ASSERT_EQ(h, 0);
    for (float e : map.GetPrecomputedError())
        ASSERT_EQ(e, 0.0f);
    for (float r : map.GetMinMaxPatchHeights())
        ASSERT_EQ(r, 0.0f);
}

TEST(HeightmapTest, WritesRoundAndClampAndQueriesClamp)
{
    RecordingOwner owner;
    Heightmap map(&owner);
    map.SetResolution(0);
    map.SetSize(Vector3f(64.0f, 10.0f, 32.0f));
    // Stored as round-to-integer fractions of 32766: 0.5 gives 16383, values below 0 or above 1
    // clamp to 0 and 32766, and NaN becomes 0.
    const float values[] = {0.5f, -0.2f, 1.3f, std::numeric_limits<float>::quiet_NaN()};
    map.SetHeights(3, 4, 1, 4, values, false);
    const dynamic_array<int16_t>& raw = map.GetRawHeights();
    // The block is one wide and four high, so its values land in consecutive places of column 3.
    EXPECT_EQ(raw[3 * 33 + 4], 16383);
    EXPECT_EQ(raw[3 * 33 + 5], 0);
    EXPECT_EQ(raw[3 * 33 + 6], 32766);
    EXPECT_EQ(raw[3 * 33 + 7], 0);
    EXPECT_EQ(map.GetSize(), Vector3f(64.0f, 10.0f, 32.0f));

    const float corner[] = {1.0f};
    map.SetHeights(0, 32, 1, 1, corner, false);
    // Clamps to sample (0, 32), the corner just written, and scales 1.0 by the height of 10.
    EXPECT_FLOAT_EQ(map.GetHeight(-5, 10000), 10.0f);
    EXPECT_FLOAT_EQ(map.GetHeight(0, 32), 10.0f);

    float block[4];
    map.GetHeights(3, 4, 1, 4, block);
    // GetHeights leaves out the vertical scale of 10, unlike GetHeight.
    EXPECT_FLOAT_EQ(block[0], 16383.0f / 32766.0f);
    EXPECT_FLOAT_EQ(block[2], 1.0f);
}

TEST(HeightmapTest, InterpolationSplitsCellsOnTheirDiagonal)
{
    Heightmap map(nullptr);
    map.SetResolution(0);
    map.SetSize(Vector3f(32.0f, 1.0f, 32.0f));
    // Cell (0, 0): h00 = 0, h10 = 0.25, h01 = 0.5, h11 = 1.
    const float values[] = {0.0f, 0.25f, 0.5f, 1.0f};
    map.SetHeights(0, 0, 2, 2, values, false);
    // The 33 samples span 32 cells, so dividing grid units by 32 gives the 0 to 1 coordinates the
    // query takes.
    auto at = [&](float gx, float gy) { return map.GetInterpolatedHeight(gx / 32.0f, gy / 32.0f); };
    // Read back rather than taken from the input, because storage rounds: 0.25 * 32766 is 8191.5,
    // which no stored integer matches.
    const float h10 = map.GetHeight(1, 0), h01 = map.GetHeight(0, 1), h11 = map.GetHeight(1, 1);
    // Below the diagonal (tx > ty): h00 + tx (h10 - h00) + ty (h11 - h10).
    EXPECT_NEAR(at(0.75f, 0.25f), 0.75f * h10 + 0.25f * (h11 - h10), 1e-6f);
    // Above it and on it (tx = ty): h00 + tx (h11 - h01) + ty (h01 - h00).
    EXPECT_NEAR(at(0.25f, 0.75f), 0.25f * (h11 - h01) + 0.75f * h01, 1e-6f);
    EXPECT_NEAR(at(0.5f, 0.5f), 0.5f * (h11 - h01) + 0.5f * h01, 1e-6f);
    EXPECT_NEAR(at(0.5f, 0.5f), 0.5f * h11, 1e-6f);

    const float top[] = {0.75f};
    map.SetHeights(32, 32, 1, 1, top, false);
    // Coordinate 1 lands on the last sample, with no cell beyond it; larger coordinates clamp to
    // the same place.
    EXPECT_FLOAT_EQ(map.GetInterpolatedHeight(1.0f, 1.0f), map.GetHeight(32, 32));
    EXPECT_FLOAT_EQ(map.GetInterpolatedHeight(3.0f, 2.0f), map.GetHeight(32, 32));
}

// The batched height and normal queries against the single ones, bits
// compared: points inside a normal cache's window, outside it (and outside
// the grid), and more than one chunk of them.
TEST(HeightmapTest, BatchedQueriesMatchTheSingleOnesBitForBit)
{
    Heightmap map(nullptr);
    map.SetResolution(65);
    map.SetSize(Vector3f(64.0f, 9.0f, 48.0f));
    Fill(map, Bumps);
    // 150 points in the window's quarter of the grid, then its borders.
    Rand random(3);
    std::vector<float> u(150), v(150);
    for (int i = 0; i < 150; ++i)
    {
        // These ranges must match the window given to the normal cache below, so that all 150
        // points fall inside it.
        u[i] = 0.25f + 0.25f * random.GetFloat();
        v[i] = 0.5f + 0.25f * random.GetFloat();
    }
    // Far off the grid too (damaged data): past int's range, infinite, NaN.
    for (float edge : {-0.2f, 0.0f, 1.0f, 1.3f, 3e9f, -2.7e19f, INFINITY, -INFINITY, NAN})
    {
        // Each odd value is tried once as u and once as v, paired with an ordinary coordinate. The
        // 9 values add 18 points, 168 in all.
        u.push_back(edge);
        v.push_back(0.6f);
        u.push_back(0.3f);
        v.push_back(edge);
    }
    const int count = (int)u.size();
    std::vector<float> heights(count);
    map.GetInterpolatedHeights(u.data(), v.data(), count, heights.data());
    HeightmapNormalCache cache(map, 0.25f, 0.5f, 0.5f, 0.75f);
    std::vector<Vector3f> normals(count);
    // The first call stays wholly inside the cached window. The second mixes the last 50 window
    // points with the 18 border and off-grid ones, so one call has to handle both kinds.
    map.GetInterpolatedNormals(u.data(), v.data(), 100, cache, normals.data());
    map.GetInterpolatedNormals(u.data() + 100, v.data() + 100, count - 100, cache, normals.data() + 100);
    for (int i = 0; i < count; ++i)
    {
        const float height = map.GetInterpolatedHeight(u[i], v[i]);
        const Vector3f normal = map.GetInterpolatedNormal(u[i], v[i]);
        // Infinite or NaN coordinates must still give a finite height, which the bit comparison
        // alone would not show if both queries failed alike.
        ASSERT_TRUE(std::isfinite(height)) << u[i] << ", " << v[i];
        // Comparing bytes also tells -0 from 0, which == would accept as equal.
        ASSERT_EQ(std::memcmp(&height, &heights[i], sizeof(float)), 0) << u[i] << ", " << v[i];
        ASSERT_EQ(std::memcmp(&normal, &normals[i], sizeof(Vector3f)), 0) << u[i] << ", " << v[i];
    }
}

// Block reads, turned from the stored columns into rows, against the stored
// heights one by one: whole 4 x 4 blocks, the rows and columns past the last
// whole block, a block at the grid's far corner and the whole grid.
TEST(HeightmapTest, BlockReadsMatchTheStoredHeightsBitForBit)
{
    Heightmap map(nullptr);
    map.SetResolution(65);
    Fill(map, Bumps);
    const dynamic_array<int16_t>& raw = map.GetRawHeights();
    const int h = map.GetHeight();
    // Each entry is x, y, width, height. For example, 9 x 6 at (3, 5) holds two whole 4 x 4 blocks
    // plus one leftover column and two leftover rows, and {60, 61, 5, 4} ends exactly at sample
    // (64, 64).
    const int blocks[][4] = {{0, 0, 65, 65}, {3, 5, 9, 6}, {1, 2, 4, 4}, {2, 3, 3, 7}, {60, 61, 5, 4}, {7, 9, 1, 1}};
    for (const int* block : blocks)
    {
        const int x = block[0], y = block[1], width = block[2], height = block[3];
        // No stored height is negative here, so an element the read skips keeps -1 and fails.
        std::vector<float> read((size_t)width * height, -1.0f);
        map.GetHeights(x, y, width, height, read.data());
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i)
            {
                // The source index steps by a whole column for each x, while the result steps by
                // one.
                const float expected = raw[(size_t)(x + i) * h + (y + j)] / (float)kHeightmapMaxHeight;
                ASSERT_EQ(std::memcmp(&expected, &read[(size_t)j * width + i], sizeof(float)), 0)
                    << "block " << x << ", " << y << ", " << width << " x " << height << " at " << i << ", " << j;
            }
    }
}

TEST(HeightmapTest, PatchErrorsAndRangesMatchBruteForce)
{
    Heightmap map(nullptr);
    map.SetResolution(51);
    map.SetSize(Vector3f(64.0f, 20.0f, 64.0f));
    Fill(map, Bumps);
    for (int level = 0; level <= map.GetLevels(); ++level)
    {
        // Patches per side halve with each level: 4, 2, then 1 for the 65-sample grid.
        const int count = 1 << (map.GetLevels() - level);
        for (int py = 0; py < count; ++py)
            for (int px = 0; px < count; ++px)
            {
                SCOPED_TRACE(std::to_string(px) + ", " + std::to_string(py) + " level " + std::to_string(level));
                EXPECT_NEAR(map.PatchError(px, py, level), BruteForceError(map, px, py, level), 1e-4f);
                const int step = 1 << level;
                float low = 1e9f, high = -1e9f;
                for (int i = 0; i <= 16; ++i)
                    for (int j = 0; j <= 16; ++j)
                    {
                        // Divided by the vertical size, because the stored ranges are fractions of
                        // the full height while PatchBounds is in scaled units.
                        const float h = map.GetHeight(step * (16 * px + i), step * (16 * py + j)) / 20.0f;
                        low = std::min(low, h);
                        high = std::max(high, h);
                    }
                const int index = map.PatchIndex(px, py, level);
                // Each patch owns two consecutive entries, lowest then highest.
                EXPECT_NEAR(map.GetMinMaxPatchHeights()[2 * index], low, 1e-6f);
                EXPECT_NEAR(map.GetMinMaxPatchHeights()[2 * index + 1], high, 1e-6f);
                const AABB bounds = map.PatchBounds(px, py, level);
                EXPECT_NEAR(bounds.GetMin().y, low * 20.0f, 1e-4f);
                // A size of 64 over 64 cells makes each cell one unit wide, so the patch ends at
                // its last grid column: 64 for px = 1 at level 1.
                EXPECT_NEAR(bounds.GetMax().x, 16.0f * step * (px + 1), 1e-4f);
            }
    }
    // Makes sure the comparisons above did not pass merely because every error was zero.
    EXPECT_GT(map.PatchError(0, 0, 2), 0.0f);
}

TEST(HeightmapTest, DelayedWritesWaitForComputeDelayedLod)
{
    RecordingOwner owner;
    Heightmap map(&owner);
    map.SetResolution(51);
    // Drops the notification from SetResolution, so only those of the delayed write remain.
    owner.flags_.clear();
    // Sample (40, 10) lies in level-0 patch (2, 0) and in no other patch's
    // extent of 17 samples; at level 1 in (1, 0); level 2 is the whole grid.
    const float value[] = {0.8f};
    map.SetHeights(40, 10, 1, 1, value, true);
    EXPECT_EQ(owner.flags_, (std::vector<int>{4}));
    std::vector<int> infinite;
    for (int i = 0; i < map.GetPatchCount(); ++i)
        if (std::isinf(map.GetPrecomputedError()[i]))
            infinite.push_back(i);
    // An infinite error marks a patch as waiting. The indices are 0 * 4 + 2 at level 0, 16 + 0 * 2
    // + 1 at level 1, and 20 for the whole grid.
    EXPECT_EQ(infinite, (std::vector<int>{2, 16 + 1, 20}));

    dynamic_array<int> computed(kMemTerrainTemp);
    map.ComputeDelayedLod(computed);
    // The recomputed patches are reported in index order, and must be exactly those that were
    // marked.
    EXPECT_EQ(std::vector<int>(computed.begin(), computed.end()), infinite);
    EXPECT_EQ(map.PatchError(1, 0, 1), BruteForceError(map, 1, 0, 1));
    // Nothing is waiting any more, so the array left over from the first call must come back
    // empty.
    map.ComputeDelayedLod(computed);
    EXPECT_TRUE(computed.empty());
    // Computing the errors sends no notification of its own.
    EXPECT_EQ(owner.flags_, (std::vector<int>{4}));
}

TEST(HeightmapTest, FlatGroundHasUpNormalsAndNoSteepness)
{
    Heightmap map(nullptr);
    map.SetResolution(0);
    map.SetSize(Vector3f(100.0f, 30.0f, 100.0f));
    std::vector<float> flat(33 * 33, 0.3f);
    map.SetHeights(0, 0, 33, 33, flat.data(), false);
    for (const float uv : {0.0f, 0.37f, 1.0f})
    {
        // Exact equality holds because equal heights cancel completely in the differences.
        EXPECT_EQ(map.GetInterpolatedNormal(uv, 1.0f - uv), Vector3f(0.0f, 1.0f, 0.0f));
        EXPECT_EQ(map.GetSteepness(uv, uv), 0.0f);
    }
    // A ramp rising one unit per unit along x: the Sobel sum is 8 against the
    // fixed 5 upward.
    Heightmap ramp(nullptr);
    ramp.SetResolution(0);
    ramp.SetSize(Vector3f(32.0f, 32.0f, 32.0f));
    Fill(ramp, [](int x, int) { return x / 32.0f; });
    // About 58 degrees, not the 45 of the ramp's true slope, because of the fixed upward term.
    EXPECT_NEAR(ramp.GetSteepness(0.5f, 0.5f), std::atan2(8.0f, 5.0f) * 180.0f / 3.14159265f, 0.01f);
}

namespace
{
// Two heightmaps side by side: left | right along x.
struct SideBySide : public HeightmapNeighbours
{
    const Heightmap* left = nullptr;
    const Heightmap* right = nullptr;
    // The map whose neighbours are being asked for. It must be set before each query, since the
    // left map only has a right neighbour and the right map only a left one.
    const Heightmap* self = nullptr;
    const Heightmap* GetLeft() const override { return self == right ? left : nullptr; }
    const Heightmap* GetRight() const override { return self == left ? right : nullptr; }
    const Heightmap* GetBottom() const override { return nullptr; }
    const Heightmap* GetTop() const override { return nullptr; }
    const HeightmapNeighbours* GetNeighboursOf(const Heightmap&) const override { return nullptr; }
};
} // namespace

TEST(HeightmapTest, NormalsAcrossBordersReadTheNeighbour)
{
    // One ramp over two terrains: the left rises from 0 to 0.5, the right on to 1.
    Heightmap left(nullptr), right(nullptr);
    for (Heightmap* map : {&left, &right})
    {
        map->SetResolution(0);
        map->SetSize(Vector3f(32.0f, 64.0f, 32.0f));
    }
    // Column 32 here and column 0 of the right map both hold 0.5: adjacent maps share their border
    // samples. With a vertical size of 64 the ramp rises one unit per column.
    Fill(left, [](int x, int) { return x / 64.0f; });
    Fill(right, [](int x, int) { return 0.5f + x / 64.0f; });
    SideBySide links;
    links.left = &left;
    links.right = &right;
    links.self = &left;
    const Vector3f alone = left.SampleNormal(32, 10);
    const Vector3f across = left.SampleNormalAcrossBorders(32, 10, &links);
    // A point well inside the ramp gives the normal a seamless border should reproduce.
    const Vector3f inside = left.SampleNormal(16, 10);
    // Equal up to the rounding of the stored samples.
    EXPECT_NEAR(across.x, inside.x, 1e-3f);
    EXPECT_NEAR(across.y, inside.y, 1e-3f);
    EXPECT_GT(alone.y, across.y); // clamped at the border, half the slope
    links.self = &right;
    EXPECT_NEAR(right.SampleNormalAcrossBorders(0, 10, &links).x, inside.x, 1e-3f);
    // Column -1 of the right map is column 31 of the left, not 32, because column 32 is the shared
    // border.
    EXPECT_FLOAT_EQ(right.HeightAcrossBorders(-1, 3, &links), left.GetHeight(31, 3));
}

TEST(HeightmapTest, KitSamplesCarryTheMaterialAndTessellationBytes)
{
    const uint32_t none = Heightmap::KitSample(1234, 0);
    EXPECT_EQ(none & 0xFFFF, 1234u);
    EXPECT_EQ((none >> 16) & 0xFF, 0x80u);
    EXPECT_EQ(none >> 24, 0x00u);
    // 200 & 0x7F is 72, so the third byte is 0x80 | 0x48 = 0xC8 and the top byte is 0x48. With
    // index 0 the third byte still has its high bit set.
    const uint32_t index200 = Heightmap::KitSample(7, 200);
    EXPECT_EQ((index200 >> 16) & 0xFF, 0x80u | (200u & 0x7F));
    EXPECT_EQ(index200 >> 24, 200u & 0x7F);
}

namespace
{
// A reading transfer that changes only the stored sizes.
struct SizePoke
{
    int levels, width;
    bool IsReading() const { return true; }
    void Align() {}
    void Transfer(int32_t& value, const char* name)
    {
        // Fields are matched by their stored names; other integers pass through unchanged.
        if (std::string(name) == "m_Levels")
            value = levels;
        if (std::string(name) == "m_Width")
            value = width;
    }
    // Takes every field that is not an int32_t and leaves it alone, so the map keeps its other
    // data from the 65-sample grid while its sizes change.
    template<class T>
    void Transfer(T&, const char*)
    {
    }
};
} // namespace

TEST(HeightmapTest, BrokenStoredSizesBecomeTheFlatGrid)
{
    RecordingOwner owner;
    Heightmap map(&owner);
    map.SetResolution(51);
    map.SetSize(Vector3f(64.0f, 5.0f, 64.0f));
    Fill(map, Bumps);
    // The stored pair of a 65-sample grid, claiming 3 levels.
    struct Broken
    {
        const char* name;
        // A consistent pair has width 16 * 2^levels + 1, so 65 goes with 2 levels. The first two
        // cases break that relation; the last two satisfy it but have a level count out of range.
        int levels, width;
    } cases[] = {{"levels", 3, 65}, {"width", 2, 64}, {"zero levels", 0, 17}, {"too many levels", 12, 65537}};
    for (const Broken& c : cases)
    {
        SCOPED_TRACE(c.name);
        Heightmap copy(&owner);
        copy.SetResolution(51);
        copy.SetSize(Vector3f(64.0f, 5.0f, 64.0f));
        SizePoke poke{c.levels, c.width};
        LogCapture log;
        copy.Transfer(poke);
        // One warning per broken load, naming the owner.
        EXPECT_EQ(log.CountContaining("'Hills' has a broken heightmap"), 1u);
        EXPECT_EQ(copy.GetWidth(), 33);
        EXPECT_EQ(copy.GetLevels(), 1);
        EXPECT_EQ(copy.GetRawHeights().size(), 33u * 33u);
        EXPECT_EQ(copy.GetPatchCount(), 5);
        EXPECT_EQ(copy.GetMinMaxPatchHeights().size(), 10u);
        // The cell size and height survive the reset: 64 units over 64 cells gave 1 per cell, and
        // the 33-sample grid keeps that spacing.
        EXPECT_EQ(copy.GetScale(), Vector3f(1.0f, 5.0f, 1.0f));
    }
}

TEST(HeightmapTest, PatchMeshesTakeTheirVerticesBoundsAndStrip)
{
    Heightmap map(nullptr);
    map.SetResolution(51);
    // Over 64 cells this is 2 units per cell along x and 1 along z, so swapped axes would show up
    // in the positions.
    map.SetSize(Vector3f(128.0f, 20.0f, 64.0f));
    Fill(map, Bumps);
    Mesh& mesh = *static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    map.BuildPatchVertices(mesh, 1, 0, 1, nullptr);
    // 17 x 17 vertices, whatever the level.
    ASSERT_EQ(mesh.GetVertexCount(), 289u);
    const uint32_t wanted = kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskTexCoord0;
    // Masked, so further channels on the mesh do not matter.
    EXPECT_EQ(mesh.GetAvailableChannels() & wanted, wanted);
    std::vector<Vector3f> positions(289);
    mesh.GetVertices(positions.data());
    std::vector<Vector2f> uvs(289);
    mesh.GetUV(0, uvs.data());
    // Vertex i * 17 + j is grid point (2 (16 + i), 2 j) at level 1.
    const int i = 5, j = 11, gx = 2 * (16 + i), gy = 2 * j;
    // Here gx is 2 * (16 + 5) = 42 and gy is 22, giving x = 84 and z = 22.
    EXPECT_FLOAT_EQ(positions[i * 17 + j].x, gx * 2.0f);
    EXPECT_FLOAT_EQ(positions[i * 17 + j].y, map.GetHeight(gx, gy));
    EXPECT_FLOAT_EQ(positions[i * 17 + j].z, gy * 1.0f);
    // Texture coordinates run over the whole map rather than restarting at each patch.
    EXPECT_FLOAT_EQ(uvs[i * 17 + j].x, gx / 64.0f);
    EXPECT_FLOAT_EQ(uvs[i * 17 + j].y, gy / 64.0f);
    const AABB bounds = map.PatchBounds(1, 0, 1);
    EXPECT_EQ(mesh.GetBounds().m_Center, bounds.m_Center);
    EXPECT_EQ(mesh.GetBounds().m_Extent, bounds.m_Extent);

    map.ApplyPatchStrip(mesh, 15);
    // All four bits set gives the plain grid of 16 * 16 * 2 triangles. Each clear bit stitches a
    // side and saves 8, so mask 0 leaves 512 - 32 = 480.
    EXPECT_EQ(mesh.GetTriangleCount(), 512u);
    map.ApplyPatchStrip(mesh, 0);
    EXPECT_EQ(mesh.GetTriangleCount(), 480u);
    Object::DestroyLocked(&mesh);
}
