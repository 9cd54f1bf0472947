// The strip builder and its colour helpers on plain arrays.

#include "Runtime/LineRenderers/CameraFacingStrip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Each point makes two vertices, so the output is sized before the builder writes into it. The
// parameters are a copy, so the output pointer, which is only good for this call, does not reach
// the caller's set. bounds may be null.
std::vector<StripVertex> Build(LineParameters parameters, const std::vector<Vector3f>& points, BoundsMinMax* bounds)
{
    std::vector<StripVertex> vertices(points.size() * 2);
    parameters.output = vertices.data();
    parameters.bounds = bounds;
    BuildCameraFacingStrip(parameters, points.data(), static_cast<int>(points.size()));
    return vertices;
}

// Positions may be off by rounding, but the texture coordinates have to match exactly.
void ExpectVertex(const StripVertex& v, const Vector3f& position, float u, float vCoord)
{
    EXPECT_NEAR(position.x, v.position.x, 1e-6f);
    EXPECT_NEAR(position.y, v.position.y, 1e-6f);
    EXPECT_NEAR(position.z, v.position.z, 1e-6f);
    EXPECT_EQ(u, v.uv.x);
    EXPECT_EQ(vCoord, v.uv.y);
}
} // namespace

TEST(CameraFacingStripTest, TwoPointsMakeFourVerticesPushedApartAcrossTheLineInCameraSpace)
{
    // The camera 5 in front and 1 to the side of (0, 0, 0), looking along +z.
    LineParameters parameters;
    // This puts the line at x = 1, from z = 5 to z = 6. Seen from the origin it then runs along x
    // in the image, so its width goes along y. At x = 0 it would have no direction in the image.
    parameters.viewMatrix.SetTranslate(Vector3f(1, 0, 5));
    parameters.startWidth = 1.0f;
    parameters.endWidth = 0.0f;
    BoundsMinMax bounds;
    std::vector<StripVertex> v = Build(parameters, {Vector3f(0, 0, 0), Vector3f(0, 0, 1)}, &bounds);
    ASSERT_EQ(4u, v.size());
    // Across the line in the image plane, half the start width each way.
    ExpectVertex(v[0], Vector3f(1, -0.5f, 5), 0.0f, 1.0f);
    ExpectVertex(v[1], Vector3f(1, 0.5f, 5), 0.0f, 0.0f);
    // Width 0 at the end.
    ExpectVertex(v[2], Vector3f(1, 0, 6), 1.0f, 1.0f);
    ExpectVertex(v[3], Vector3f(1, 0, 6), 1.0f, 0.0f);
    // The untransformed points.
    EXPECT_EQ(Vector3f(0, 0, 0), bounds.m_Min);
    // The bounds stay in the space of the input points and leave out the width: y is 0 although
    // the vertices reach 0.5.
    EXPECT_EQ(Vector3f(0, 0, 1), bounds.m_Max);
}

TEST(CameraFacingStripTest, HalfWidthFallsLinearlyAndColoursRunFromStartToEnd)
{
    LineParameters parameters;
    parameters.viewMatrix.SetTranslate(Vector3f(1, 0, 5));
    parameters.startWidth = 1.0f;
    parameters.endWidth = 0.0f;
    parameters.m_StartColor = ColorRGBA32(255, 0, 0, 255);
    parameters.m_EndColor = ColorRGBA32(0, 0, 255, 0);
    std::vector<StripVertex> v =
        Build(parameters, {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 2), Vector3f(0, 0, 3)}, nullptr);
    // At point i the half width is 0.5 * (1 - i / 3).
    const float halfWidths[] = {0.5f, 1.0f / 3.0f, 1.0f / 6.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        // Of the two vertices of a point, the odd one lies on the positive side and the even one
        // on the negative.
        EXPECT_NEAR(halfWidths[i], v[2 * i + 1].position.y, 1e-6f);
        EXPECT_NEAR(-halfWidths[i], v[2 * i].position.y, 1e-6f);
        EXPECT_EQ(v[2 * i].color, v[2 * i + 1].color);
    }
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), v[0].color);
    // t = 1/3: 2/3 red, 1/3 blue, rounded.
    EXPECT_EQ(ColorRGBA32(170, 0, 85, 170), v[2].color);
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 0), v[6].color);
}

TEST(CameraFacingStripTest, ALineAlongTheLineOfSightGetsNoOffset)
{
    LineParameters parameters;
    // Both points lie on one ray from the eye, so the line has no direction in the image.
    // Normalising that zero length would give NaN; the builder has to leave the vertices unmoved.
    std::vector<StripVertex> v = Build(parameters, {Vector3f(0, 0, 5), Vector3f(0, 0, 10)}, nullptr);
    for (const StripVertex& vertex : v)
    {
        EXPECT_FALSE(std::isnan(vertex.position.x) || std::isnan(vertex.position.y));
        EXPECT_EQ(0.0f, vertex.position.x);
        EXPECT_EQ(0.0f, vertex.position.y);
    }
    // A zero first vector gives no direction either, and the offset is 0 again.
    EXPECT_EQ(0.0f, StripOffset(Vector3f(0, 0, 0), Vector3f(1, 2, 3), 4.0f).x);
}

TEST(CameraFacingStripTest, GradientSamplesMixNeighbouringColoursAndStopShortOfTheLast)
{
    StripGradient gradient;
    for (int i = 0; i < 4; ++i)
        gradient.m_Color[i] = ColorRGBA32(uint8_t(i * 60), 0, 0, 0);
    gradient.m_Color[4] = ColorRGBA32(255, 255, 255, 255);
    // The bits of the position from 16 up choose the colour and the 8 below them the share of the
    // next one. Below, (1 << 16) + (128 << 8) is colour 1 with 128/256 of colour 2: 60 + 60 / 2 =
    // 90. The largest position used, 262143, is 4 * 65536 - 1: colour 3 with a share of 255, where
    // red is 180 + 74 = 254.
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), SampleGradient5(gradient, 0));
    // Halfway between colours 1 and 2.
    EXPECT_EQ(ColorRGBA32(90, 0, 0, 0), SampleGradient5(gradient, (1u << 16) + (128u << 8)));
    // t = 1: colour 3 mixed 255/256 towards colour 4.
    EXPECT_EQ(ColorRGBA32(180 + (75 * 255 >> 8), 254, 254, 254), SampleGradient5(gradient, 262143));

    // Through the builder: the head takes colour 0, the tail that last mix.
    LineParameters parameters;
    parameters.viewMatrix.SetTranslate(Vector3f(1, 0, 5));
    parameters.gradient = &gradient;
    std::vector<StripVertex> v = Build(parameters, {Vector3f(0, 0, 0), Vector3f(0, 0, 1)}, nullptr);
    EXPECT_EQ(gradient.m_Color[0], v[0].color);
    // The tail must be sampled at 262143 and not 262144, which would choose colour 4, with no
    // colour after it to mix in.
    EXPECT_EQ(SampleGradient5(gradient, 262143), v[3].color);
}
