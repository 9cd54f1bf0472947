/*
 * These tests cover the calls that replace, clear or recalculate a mesh's vertex data. They start
 * from a quad of 4 vertices with positions and a first UV set, change it, and read the result back
 * through VertexData or the getters. Where a call has to be refused, the test compares the exact
 * logged message and then checks that the mesh is as it was before.
 */
#include "MeshTestContext.h"

#include "Support/LogCapture.h"

#include <vector>

using MeshTestContext::DeliveredMessages;

namespace
{
class MeshVerticesTest : public MeshTest
{
};
} // namespace

TEST_F(MeshVerticesTest, VertexCountLimitsAndTheTrianglesThatUseThem)
{
    Mesh& mesh = NewQuad();
    // 65536 is one more than the largest count accepted further down, so the two calls enclose the
    // limit from both sides.
    std::vector<Vector3f> many(65536, Vector3f(0, 0, 0));
    LogCapture log;
    mesh.SetVertices(many.data(), 65536);
    EXPECT_EQ("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", log.Entries().at(0).message);
    EXPECT_EQ(4u, mesh.GetVertexCount());

    log.Clear();
    // The triangles of the quad use vertex 3, so an array of 3 would leave an index pointing past
    // the end. The mesh refuses it and keeps its 4 vertices.
    mesh.SetVertices(kQuadPositions, 3);
    EXPECT_EQ("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the "
              "triangles array.",
              log.Entries().at(0).message);
    EXPECT_EQ(4u, mesh.GetVertexCount());

    log.Clear();
    // Growing is allowed while triangles exist, because the old indices still point at valid
    // vertices.
    mesh.SetVertices(many.data(), 65535);
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(65535u, mesh.GetVertexCount());
}

TEST_F(MeshVerticesTest, NewVerticesTakeTheOtherChannelsDefaults)
{
    Mesh& mesh = NewQuad();
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.SetNormals(normals, 4);
    const ColorRGBA32 red[4] = {{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}};
    mesh.SetColors(red, 4);
    // The first four vertices are the old ones and the last two are new, which separates kept
    // values from defaults. The two points also move the bounds: x now runs from -1 to 3 and z
    // from 0 to 5, which gives the centre (1, 0, 2.5) checked at the end.
    const Vector3f six[6] = {kQuadPositions[0], kQuadPositions[1], kQuadPositions[2], kQuadPositions[3], {3, 0, 0},
                             {0, 0, 5}};
    mesh.SetVertices(six, 6);
    const VertexData& data = mesh.GetVertexData();
    EXPECT_EQ(6u, mesh.GetVertexCount());
    EXPECT_EQ(Vector3f(0, 0, 1), data.GetNormals()[3]);
    // Defaults differ by channel: new vertices get zero normals and UVs but opaque white colours.
    EXPECT_EQ(Vector3f(0, 0, 0), data.GetNormals()[4]);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), data.GetColors()[5]);
    EXPECT_EQ(red[0], data.GetColors()[0]);
    EXPECT_EQ(Vector2f(0, 0), data.GetUVs(0)[5]);
    // A new count recalculates the bounds.
    EXPECT_EQ(Vector3f(1, 0, 2.5f), mesh.GetBounds().m_Center);
}

TEST_F(MeshVerticesTest, VerticesAfterAClearKeepingTheLayoutStartFromDefaults)
{
    Mesh& mesh = NewQuad();
    // Zero bytes differ from the white default, so old colours that survived the clear would show
    // up below.
    const ColorRGBA32 black[4] = {};
    mesh.SetColors(black, 4);
    mesh.Clear(true);
    // The colour channel still exists after Clear(true), but its vertices are gone. Going from 0
    // to 4 vertices therefore has to fill it with defaults, not with what the memory held before.
    mesh.SetVertices(kQuadPositions, 4);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), mesh.GetVertexData().GetColors()[2]);
    EXPECT_EQ(Vector2f(0, 0), mesh.GetVertexData().GetUVs(0)[3]);
}

TEST_F(MeshVerticesTest, ChannelSettersRefuseOtherLengthsAndIgnoreNull)
{
    Mesh& mesh = NewQuad();
    const Vector3f three[3] = {};
    const Vector2f uv3[3] = {};
    const Vector4f tangents3[3] = {};
    const ColorRGBA32 colors3[3] = {};
    const ColorRGBAf floats3[3] = {};
    // The field is the name used in the log message. It can differ from the name of the case,
    // since both colour setters report "colors".
    struct Case
    {
        const char* name;
        std::function<void()> set;
        const char* field;
    };
    const Case cases[] = {
        {"normals", [&] { mesh.SetNormals(three, 3); }, "normals"},
        {"tangents", [&] { mesh.SetTangents(tangents3, 3); }, "tangents"},
        {"uv", [&] { mesh.SetUV(0, uv3, 3); }, "uv"},
        {"uv2", [&] { mesh.SetUV(1, uv3, 3); }, "uv2"},
        {"colors32", [&] { mesh.SetColors(colors3, 3); }, "colors"},
        {"colors", [&] { mesh.SetColorsFloat(floats3, 3); }, "colors"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshTestContext::Deliveries().clear();
        LogCapture log;
        c.set();
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(std::string("Mesh.") + c.field +
                      " is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
                  log.Entries()[0].message);
        // A refused setter must not leave its channel behind, so the mesh still has just positions
        // and the first UV set.
        EXPECT_EQ((uint32_t)(kShaderChannelMaskVertex | kShaderChannelMaskTexCoord0), mesh.GetAvailableChannels());
    }

    const Vector3f normals[4] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    mesh.SetNormals(normals, 4);
    ListNode<Object> node;
    NewUser(mesh, node);
    // Setting the normals above was a change as well, so its messages are dropped and the list
    // below belongs to the null call alone.
    MeshTestContext::Deliveries().clear();
    mesh.SetNormals(nullptr, 0);
    // Nothing changes, but the call counts as a change.
    EXPECT_EQ(Vector3f(0, 1, 0), mesh.GetVertexData().GetNormals()[2]);
    EXPECT_EQ(std::vector<std::string>{"OnDidModifyMesh"}, DeliveredMessages());
}

TEST_F(MeshVerticesTest, SecondUVSetAndColoursRoundTrip)
{
    Mesh& mesh = NewQuad();
    mesh.SetUV(1, kQuadUVs, 4);
    EXPECT_TRUE(mesh.GetVertexData().HasChannel(kShaderChannelTexCoord1));
    Vector2f uv[4];
    mesh.GetUV(1, uv);
    EXPECT_EQ(kQuadUVs[3], uv[3]);

    const ColorRGBAf colors[4] = {{1, 0, 0, 1}, {0.5f, 0.25f, 2.0f, -1.0f}, {0, 0, 0, 0}, {1, 1, 1, 1}};
    // For the second colour, 0.5 x 255 + 0.5 = 128 and 0.25 x 255 + 0.5 = 64.25, stored as 64. The
    // values 2 and -1 are clamped to 255 and 0.
    mesh.SetColorsFloat(colors, 4);
    ColorRGBA32 bytes[4];
    mesh.GetColors32(bytes);
    // Clamped, x 255, + 0.5, truncated.
    EXPECT_EQ(ColorRGBA32(128, 64, 255, 0), bytes[1]);
    ColorRGBAf back[4];
    mesh.GetColors(back);
    // Colours are stored as bytes, so 0.5 comes back as 128 / 255, about 0.502. Code that compares
    // floats after a round trip has to allow for that.
    EXPECT_FLOAT_EQ(128.0f / 255.0f, back[1].r);
}

TEST_F(MeshVerticesTest, ClearKeepsOrDropsTheLayout)
{
    for (bool keep : {true, false})
    {
        SCOPED_TRACE(keep);
        Mesh& mesh = NewQuad();
        const Vector3f normals[4] = {};
        mesh.SetNormals(normals, 4);
        const Matrix4x4f pose = Matrix4x4f::identity;
        mesh.SetBindposes(&pose, 1);
        const AABB bounds = mesh.GetBounds();
        mesh.Clear(keep);
        EXPECT_EQ(0u, mesh.GetVertexCount());
        // With keep set, the channel mask survives although there are no vertices, so a channel
        // being present does not mean that it holds data.
        EXPECT_EQ(keep ? (uint32_t)(kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskTexCoord0) : 0u,
                  mesh.GetAvailableChannels());
        // One empty submesh remains after either kind of clear, so submesh 0 can still be read.
        EXPECT_EQ(1, mesh.GetSubMeshCount());
        EXPECT_EQ(0u, mesh.GetSubMesh(0).indexCount);
        EXPECT_EQ(0u, mesh.GetIndexCount());
        // Bind poses and bounds survive both kinds of clear. A caller that wants them gone has to
        // reset them itself.
        EXPECT_EQ(1u, mesh.GetBindposes().size());
        EXPECT_EQ(bounds, mesh.GetBounds());
        uint32_t missing = 0;
        // A mesh without vertices gives no buffer, so callers have to check the result for null.
        EXPECT_EQ(nullptr, mesh.GetSharedVBO(0, missing));
    }
}

TEST_F(MeshVerticesTest, RecalculatedNormalsAreSmoothAndUnit)
{
    Mesh& mesh = NewQuad();
    mesh.RecalculateNormals();
    ASSERT_TRUE(mesh.GetVertexData().HasChannel(kShaderChannelNormal));
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(Vector3f(0, 0, 1), mesh.GetVertexData().GetNormals()[v]);
    // Strips give the same triangles.
    mesh.Optimize();
    mesh.RecalculateNormals();
    // In a strip every second triangle has its winding reversed. If that were ignored, the two
    // faces would point opposite ways and cancel out at vertex 1, which they share.
    EXPECT_EQ(Vector3f(0, 0, 1), mesh.GetVertexData().GetNormals()[1]);
}

TEST_F(MeshVerticesTest, NormalsOfAMeshWithoutPositionsAreZero)
{
    Mesh& mesh = NewQuad();
    // Vertices that keep their count and triangles but lose the positions.
    mesh.ResizeVertices(4, kShaderChannelMaskTexCoord0);
    // The normal channel is still created. Without positions there is nothing to calculate from,
    // so it has to be filled with zeros and not left as it was allocated.
    mesh.RecalculateNormals();
    EXPECT_EQ(Vector3f(0, 0, 0), mesh.GetVertexData().GetNormals()[3]);
}

TEST_F(MeshVerticesTest, TransformedCopyScalesPositionsKeepsNormalsUnit)
{
    Mesh& source = NewQuad();
    // Vertex 2 has a slanted unit normal (0.36 + 0.64 = 1), so both its length and its direction
    // can be checked after the scale.
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0.6f, 0, 0.8f}, {0, 0, 1}};
    source.SetNormals(normals, 4);
    const Vector4f tangents[4] = {{1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}};
    source.SetTangents(tangents, 4);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 2));
    Mesh& copy = NewMesh();
    copy.CopyTransformed(source, scale);
    const VertexData& data = copy.GetVertexData();
    EXPECT_EQ(Vector3f(2, 2, 0), data.GetPositions()[3]);
    EXPECT_NEAR(1.0f, Magnitude(data.GetNormals()[2]), 1e-6f);
    EXPECT_NEAR(0.6f, data.GetNormals()[2].x, 1e-6f);
    // The w of a tangent is a sign and not part of the direction, so it must come through the
    // matrix unchanged.
    EXPECT_EQ(-1.0f, data.GetTangents()[0].w);
    EXPECT_EQ(kQuadUVs[1], data.GetUVs(0)[1]);
    EXPECT_EQ(6u, copy.GetIndexCount());
    // The bounds are copied as they were.
    EXPECT_EQ(source.GetBounds(), copy.GetBounds());

    // A non-uniform scale goes through the inverse transpose.
    Matrix4x4f squash;
    squash.SetScale(Vector3f(1, 1, 0.5f));
    const Vector3f slanted[4] = {{0, 0.6f, 0.8f}, {0, 0.6f, 0.8f}, {0, 0.6f, 0.8f}, {0, 0.6f, 0.8f}};
    source.SetNormals(slanted, 4);
    copy.CopyTransformed(source, squash);
    // Halving z doubles it under the inverse transpose, so (0, 0.6, 0.8) becomes (0, 0.6, 1.6)
    // before it is normalised. The plain matrix would give 0.4 for z and tilt the normal the wrong
    // way.
    const Vector3f expected = NormalizeSafe(Vector3f(0, 0.6f, 1.6f));
    EXPECT_NEAR(expected.y, copy.GetVertexData().GetNormals()[0].y, 1e-6f);
    EXPECT_NEAR(expected.z, copy.GetVertexData().GetNormals()[0].z, 1e-6f);
}
