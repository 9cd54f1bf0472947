// Light-probe queries over generated assets: the walk, inner and outer
// weights, the interpolated coefficients, the renderer's cached cell, the
// coefficient setter and the check of ill-formed assets.

#include "RendererTestContext.h"
#include "LightProbeFixtures.h"

#include "Support/LogCapture.h"
#include "Support/ObjectBytes.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
// Owns the probe assets a test makes. Make records each one, and TearDown destroys them before the
// base class takes down the rest of the context.
class LightProbesTest : public RendererTest
{
protected:
    void TearDown() override
    {
        for (LightProbes* probes : m_Probes)
            Object::DestroyLocked(probes);
        RendererTest::TearDown();
    }
    // The returned reference stays good when later calls grow the vector, since the vector holds
    // pointers and the assets do not move.
    LightProbes& Make(const LightProbeFixture& fixture, const char* name = "Probes")
    {
        m_Probes.push_back(&NewLightProbes(fixture, name));
        return *m_Probes.back();
    }
    std::vector<LightProbes*> m_Probes;
};

// Sum over the probes of weight * (probe * 100 + k), the fixtures' values.
void ExpectCoefficients(const float* sh, const std::vector<std::pair<int, float>>& probeWeights)
{
    // With weights 0.4, 0.1, 0.2 and 0.3 for probes 0 to 3, coefficient 0 is 10 + 40 + 90 = 140
    // and coefficient 5 is 145, because the weights add up to 1. An empty list expects zero for
    // each coefficient.
    for (int k = 0; k < kLightProbeCoefficientCount; ++k)
    {
        float expected = 0.0f;
        for (const auto& [probe, weight] : probeWeights)
            expected += weight * float(probe * 100 + k);
        EXPECT_NEAR(expected, sh[k], 1e-3f) << "coefficient " << k;
    }
}

// The smallest weight tells where a position lies in a cell: negative is outside, zero is on a
// face and positive is inside.
float MinWeight(const Vector4f& w)
{
    return std::min(std::min(w.x, w.y), std::min(w.z, w.w));
}
} // namespace

TEST_F(LightProbesTest, InsideTheHullFourProbesAreInterpolatedByTheirWeights)
{
    LightProbes& probes = Make(MakeTetrahedronFixture(SweepKind::kCubic));
    float sh[kLightProbeCoefficientCount];
    // The cell is both input and output. -1 gives no starting cell, and the null renderer below
    // gives no cached one either.
    int cell = -1;
    Vector4f weights;
    probes.GetInterpolatedLightProbe(Vector3f(0.1f, 0.2f, 0.3f), nullptr, sh, cell, weights);
    EXPECT_EQ(0, cell);
    // The position's coordinates are the weights of probes 1 to 3, and probe 0 takes the rest: 1 -
    // 0.1 - 0.2 - 0.3 = 0.4.
    EXPECT_NEAR(0.4f, weights.x, 1e-6f);
    EXPECT_NEAR(0.1f, weights.y, 1e-6f);
    EXPECT_NEAR(0.2f, weights.z, 1e-6f);
    EXPECT_NEAR(0.3f, weights.w, 1e-6f);
    ExpectCoefficients(sh, {{0, 0.4f}, {1, 0.1f}, {2, 0.2f}, {3, 0.3f}});
}

TEST_F(LightProbesTest, BeyondAHullFaceThreeProbesAreInterpolatedInItsOuterCell)
{
    // G + 2 (Y - G), Y = 0.2 P1 + 0.3 P2 + 0.5 P3 on the face opposite probe 0.
    const Vector3f outside(0.15f, 0.35f, 0.75f);
    // G is (0.25, 0.25, 0.25) and Y is (0.2, 0.3, 0.5), so x is 0.25 + 2 x (0.2 - 0.25) = 0.15.
    // Scaling the face about G leaves the weights within the triangle as they are, so both kinds
    // of sweep must give back 0.2, 0.3 and 0.5.
    for (SweepKind sweep : {SweepKind::kCubic, SweepKind::kQuadratic})
    {
        SCOPED_TRACE(sweep == SweepKind::kCubic ? "cubic" : "quadratic");
        LightProbes& probes = Make(MakeTetrahedronFixture(sweep));
        float sh[kLightProbeCoefficientCount];
        int cell = 0;
        Vector4f weights;
        probes.GetInterpolatedLightProbe(outside, nullptr, sh, cell, weights);
        EXPECT_EQ(1, cell);
        // An outer cell has three probes, so the fourth weight is exactly 0 and the other three
        // carry the whole sum.
        EXPECT_EQ(0.0f, weights.w);
        EXPECT_NEAR(1.0f, weights.x + weights.y + weights.z, 1e-5f);
        ExpectCoefficients(sh, {{1, 0.2f}, {2, 0.3f}, {3, 0.5f}});
    }
}

TEST_F(LightProbesTest, AnOuterCellSendsAPositionInsideTheHullToItsInnerNeighbour)
{
    LightProbes& probes = Make(MakeTetrahedronFixture(SweepKind::kCubic));
    const Vector3f inside(0.1f, 0.2f, 0.3f);
    // Cell 0 is the tetrahedron and cells 1 to 4 are the outer cells, one for each of its faces.
    for (int outer = 1; outer <= 4; ++outer)
    {
        SCOPED_TRACE(outer);
        Vector4f weights;
        probes.GetTetrahedronWeights(outer, inside, weights);
        // Only the fourth weight is negative. The walk leaves through the neighbour of the most
        // negative weight, which here is the inner cell.
        EXPECT_EQ(Vector4f(0, 0, 0, -1), weights);
        int cell = outer;
        probes.FindTetrahedron(inside, cell, weights);
        EXPECT_EQ(0, cell);
    }
}

TEST_F(LightProbesTest, APositionOnASharedFaceStaysInTheCellTheWalkStartsIn)
{
    LightProbes& probes = Make(MakeGridFixture(1));
    // On the plane x = y that two of the cube's cells share.
    const Vector3f onFace(0.5f, 0.5f, 0.25f);
    std::vector<int> holding;
    // A grid of one cube has six inner cells, and they come first in the list.
    for (int cell = 0; cell < 6; ++cell)
    {
        Vector4f weights;
        probes.GetTetrahedronWeights(cell, onFace, weights);
        // Zero counts as inside, so a position on a shared face is held by both cells next to it.
        if (MinWeight(weights) >= 0.0f)
            holding.push_back(cell);
    }
    ASSERT_EQ(2u, holding.size());
    for (int start : holding)
    {
        int cell = start;
        Vector4f weights;
        probes.FindTetrahedron(onFace, cell, weights);
        // Since a zero weight ends the walk, it stops at once in either cell. If zero sent it on,
        // two cells sharing a face could hand the position back and forth.
        EXPECT_EQ(start, cell);
        EXPECT_EQ(0.0f, MinWeight(weights));
    }
}

TEST_F(LightProbesTest, WalkThroughTheGridFindsTheCellOfEveryPosition)
{
    LightProbes& probes = Make(MakeGridFixture(3));
    // The list mixes positions in the grid with ones well past it, so that walks end in inner as
    // well as outer cells.
    const Vector3f positions[] = {Vector3f(2.9f, 2.9f, 2.9f), Vector3f(0.1f, 2.5f, 1.2f), Vector3f(-3, 1.5f, 1.5f),
                                  Vector3f(10, -4, 7)};
    for (const Vector3f& position : positions)
    {
        SCOPED_TRACE(testing::Message() << position.x << ", " << position.y << ", " << position.z);
        int cell = 0;
        Vector4f weights;
        probes.FindTetrahedron(position, cell, weights);
        // These stop the test before the cell is used as an index below.
        ASSERT_GE(cell, 0);
        ASSERT_LT(cell, probes.GetCellCount());
        // A little below zero is accepted, as rounding can leave a position near a face with a
        // tiny negative weight.
        EXPECT_GE(MinWeight(weights), -1e-5f);
        Vector4f again;
        probes.GetTetrahedronWeights(cell, position, again);
        // The weights handed back must belong to the cell the walk ended in, not to one it passed
        // through.
        EXPECT_EQ(weights, again);
    }
}

TEST_F(LightProbesTest, SweepPolynomialsTakeTheExpectedRoot)
{
    struct Case
    {
        const char* name;
        float a, b, c, t;
    };
    // Each row is a t^2 + b t + c with the expected root. In the first row -c / b would be 5
    // million, so 0 is taken instead; the second gives 3 / 2 = 1.5; the third has discriminant -4
    // and also falls back to 0; the last has roots 1 and 2.
    const Case quadratics[] = {{"tiny a and b: the hull triangle", 1e-6f, -1e-6f, 5.0f, 0.0f},
                               {"tiny a: linear", 1e-6f, 2.0f, -3.0f, 1.5f},
                               {"no real root", 1.0f, 0.0f, 1.0f, 0.0f},
                               {"the larger root", 1.0f, -3.0f, 2.0f, 2.0f}};
    for (const Case& c : quadratics)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.t, SolveSweepQuadratic(c.a, c.b, c.c));
    }
    // (t - 2)(t^2 + 1): one real root; (t - 1)(t - 2)(t - 3): three.
    EXPECT_NEAR(2.0, SolveSweepCubic(-2, 1, -2), 1e-12);
    // The leading coefficient is taken as 1 and not passed: t^3 - 6t^2 + 11t - 6 becomes (-6, 11,
    // -6). Of several real roots the largest is the answer.
    EXPECT_NEAR(3.0, SolveSweepCubic(-6, 11, -6), 1e-12);
}

TEST_F(LightProbesTest, RendererCacheStartsTheWalkAndTakesItsEnd)
{
    LightProbes& probes = Make(MakeTetrahedronFixture(SweepKind::kQuadratic));
    BoxRenderer& renderer = NewBoxRenderer("lit");
    // A new renderer has no cached cell.
    EXPECT_EQ(-1, renderer.GetLastLightProbeTetIndex());
    float sh[kLightProbeCoefficientCount];
    // A cache far past the cells starts from cell 0.
    renderer.SetLastLightProbeTetIndex(1000);
    GetLightProbeCoefficients(probes, Vector3f(0.15f, 0.35f, 0.75f), &renderer, sh);
    // The query writes the cell it ended in back to the renderer, so the next query can start near
    // the last position.
    EXPECT_EQ(1, renderer.GetLastLightProbeTetIndex());
    ExpectCoefficients(sh, {{1, 0.2f}, {2, 0.3f}, {3, 0.5f}});

    // A given cell in range wins over the cache.
    int cell = 0;
    Vector4f weights;
    probes.GetInterpolatedLightProbe(Vector3f(0.1f, 0.1f, 0.1f), &renderer, sh, cell, weights);
    EXPECT_EQ(0, cell);
    // The position is inside the hull, so the cache moves from outer cell 1 to cell 0.
    EXPECT_EQ(0, renderer.GetLastLightProbeTetIndex());
}

TEST_F(LightProbesTest, WithoutCellsEveryQueryIsZeroAndTheCacheStays)
{
    LightProbeFixture fixture = MakeTetrahedronFixture(SweepKind::kCubic);
    // Probes, hull rays and coefficients stay; only the cells go. Such an asset is not treated as
    // ill-formed, but there is nothing to walk through.
    fixture.tetrahedra.clear();
    LightProbes& probes = Make(fixture);
    BoxRenderer& renderer = NewBoxRenderer("lit");
    renderer.SetLastLightProbeTetIndex(3);
    float sh[kLightProbeCoefficientCount];
    // The sevens here, like the cell 2 and the weights of 1 below, are values the query has to
    // overwrite. Had it returned early without writing, they would still be there.
    std::fill(sh, sh + kLightProbeCoefficientCount, 7.0f);
    int cell = 2;
    Vector4f weights(1, 1, 1, 1);
    probes.GetInterpolatedLightProbe(Vector3f(0.1f, 0.1f, 0.1f), &renderer, sh, cell, weights);
    EXPECT_EQ(-1, cell);
    EXPECT_EQ(Vector4f(0, 0, 0, 0), weights);
    // The cached 3 is kept, since a query that found no cell has nothing better to store.
    EXPECT_EQ(3, renderer.GetLastLightProbeTetIndex());
    ExpectCoefficients(sh, {});
}

TEST_F(LightProbesTest, SetCoefficientsNeedsOneSetPerProbe)
{
    // One probe with its ray and its coefficients but no cells is enough here, since the setter
    // compares only counts.
    LightProbeFixture fixture;
    fixture.positions.push_back(Vector3f(0, 0, 0));
    fixture.hullRays.push_back(Vector3f(0, 1, 0));
    LightProbeCoefficients old{};
    old.sh[0] = 5.0f;
    fixture.coefficients.push_back(old);
    LightProbes& probes = Make(fixture);

    float values[kLightProbeCoefficientCount];
    for (int k = 0; k < kLightProbeCoefficientCount; ++k)
        values[k] = float(k + 1);
    LogCapture log;
    // The count is in floats and a set has 27 of them, so 26 make 26 / 27 = 0 whole sets, the 0 in
    // the message. The null array is refused too, although its count is right.
    probes.SetCoefficients(values, 26);
    probes.SetCoefficients(nullptr, 27);
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("Number of coefficient sets (0) has to be equal to current light probe count (1).", log.Messages()[0]);
    // A refused call leaves the old coefficients as they were.
    EXPECT_EQ(5.0f, probes.GetCoefficients()[0].sh[0]);

    probes.SetCoefficients(values, 27);
    EXPECT_EQ(2u, log.Count());
    EXPECT_EQ(27.0f, probes.GetCoefficients()[0].sh[26]);
}

TEST_F(LightProbesTest, IllFormedAssetsLogOnceAndAnswerAsAssetsWithoutCells)
{
    struct Case
    {
        const char* name;
        // Each function damages one thing in a fresh tetrahedron fixture, so the cases don't build
        // on one another. Its probes are 0 to 3, which makes 4 the first corner index out of
        // range.
        std::function<void(LightProbeFixture&)> spoil;
        const char* problem;
    };
    const Case cases[] = {
        {"inner corner past the probes", [](LightProbeFixture& f) { f.tetrahedra[0].indices[2] = 4; },
         "a cell corner is not a probe"},
        {"outer corner negative", [](LightProbeFixture& f) { f.tetrahedra[3].indices[1] = -5; },
         "a cell corner is not a probe"},
        {"a coefficient set missing", [](LightProbeFixture& f) { f.coefficients.pop_back(); },
         "not one coefficient set per probe"},
        {"a hull ray missing", [](LightProbeFixture& f) { f.hullRays.pop_back(); }, "not one hull ray per probe"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LightProbeFixture fixture = MakeTetrahedronFixture(SweepKind::kCubic);
        c.spoil(fixture);
        // The capture has to start before Make, because the asset is checked while it is being
        // made.
        LogCapture log;
        LightProbes& probes = Make(fixture, "Spoilt");
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(std::string("Light probes 'Spoilt' are ill-formed (") + c.problem + "); they are ignored",
                  log.Messages()[0]);
        EXPECT_TRUE(probes.IsIllFormed());
        // The fixture still had its five cells, but an ill-formed asset reports none, so queries
        // take the same path as for an asset without cells.
        EXPECT_EQ(0, probes.GetCellCount());
        float sh[kLightProbeCoefficientCount];
        int cell = 0;
        Vector4f weights;
        probes.GetInterpolatedLightProbe(Vector3f(0.1f, 0.1f, 0.1f), nullptr, sh, cell, weights);
        EXPECT_EQ(-1, cell);
        ExpectCoefficients(sh, {});
        // The query adds no message; the problem was reported once, when the asset was made.
        EXPECT_EQ(1u, log.Count());
    }
}

TEST_F(LightProbesTest, AWalkThatWouldLeaveTheCellsEndsThereWithZeroCoefficients)
{
    LightProbeFixture fixture = MakeTetrahedronFixture(SweepKind::kCubic);
    // At the position queried below, probe 0 has weight 1 - 0.15 - 0.35 - 0.75 = -0.25 and the
    // others are positive, so the walk leaves cell 0 through neighbour 0, which is now no cell.
    fixture.tetrahedra[0].neighbors[0] = 99;
    LogCapture log;
    LightProbes& probes = Make(fixture);
    // The check covers corners and array sizes but not neighbours, so the walk itself must test
    // each index before it reads that cell.
    EXPECT_EQ(0u, log.Count());
    BoxRenderer& renderer = NewBoxRenderer("lit");
    renderer.SetLastLightProbeTetIndex(0);
    float sh[kLightProbeCoefficientCount];
    int cell = 0;
    Vector4f weights;
    probes.GetInterpolatedLightProbe(Vector3f(0.15f, 0.35f, 0.75f), &renderer, sh, cell, weights);
    // The bad index is handed back as it is, so a caller can't take a result of 0 or more as a
    // valid cell without comparing it with the cell count.
    EXPECT_EQ(99, cell);
    // Only a cell in range goes into the cache, so the next query does not start from 99.
    EXPECT_EQ(0, renderer.GetLastLightProbeTetIndex());
    ExpectCoefficients(sh, {});
}

TEST_F(LightProbesTest, StoredFormReadsBackAndIsCheckedOnLoad)
{
    LightProbes& probes = Make(MakeTetrahedronFixture(SweepKind::kQuadratic));
    const std::vector<uint8_t> bytes = WriteObjectBytes(probes);
    LightProbes& copy = Make(LightProbeFixture(), "copy");
    ASSERT_TRUE(ReadObjectBytes(copy, bytes));
    // PostLoad runs the check on the data just read; reading the bytes is a separate step.
    copy.PostLoad(0);
    EXPECT_FALSE(copy.IsIllFormed());
    // One inner and four outer cells. The ASSERT also keeps the comparison below within both
    // arrays.
    ASSERT_EQ(5, copy.GetCellCount());
    EXPECT_EQ(0, std::memcmp(probes.GetTetrahedra().data(), copy.GetTetrahedra().data(), 5 * sizeof(Tetrahedron)));
    // The last coefficient of the last probe, 3 x 100 + 26 = 326, shows that the whole array came
    // back.
    EXPECT_EQ(probes.GetCoefficients()[3].sh[26], copy.GetCoefficients()[3].sh[26]);
    EXPECT_EQ(probes.GetHullRays()[2], copy.GetHullRays()[2]);

    // A stored corner past the probes is caught when the asset is loaded.
    LightProbeFixture broken = MakeTetrahedronFixture(SweepKind::kQuadratic);
    broken.tetrahedra[0].indices[0] = 7;
    LogCapture log;
    LightProbes& brokenProbes = Make(broken, "Probes");
    // Making the broken asset has already logged the same problem. Clearing leaves only what
    // loading the copy reports.
    log.Clear();
    LightProbes& reloaded = Make(LightProbeFixture(), "reloaded");
    // An ill-formed asset still writes its stored cells, bad corner included, even though it
    // reports a cell count of 0.
    ASSERT_TRUE(ReadObjectBytes(reloaded, WriteObjectBytes(brokenProbes)));
    reloaded.PostLoad(0);
    EXPECT_EQ(1u, log.CountContaining("are ill-formed (a cell corner is not a probe)"));
    EXPECT_EQ(0, reloaded.GetCellCount());
}
