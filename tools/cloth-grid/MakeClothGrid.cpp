// make-cloth-grid <description.json> <out.json> <mesh name> <quads> <size>
//
// Copies a data-builder description, filling the Mesh object of that name
// with a level grid of quads x quads squares over size x size metres,
// centred on its origin, normals up: positions and normals in one stream,
// 16-bit triangle indices, one submesh and its bounds.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace
{
// Each element of bytes holds one byte as a number from 0 to 255, in the host's byte order: on a
// little-endian machine 1.0 adds 0, 0, 128, 63.
void AppendFloat(std::vector<int>& bytes, float value)
{
    uint8_t raw[4];
    std::memcpy(raw, &value, sizeof(raw));
    for (uint8_t b : raw)
        bytes.push_back(b);
}

// Low byte first, whatever the host. The index must be below 65536, as its high part is not
// masked: 258 adds 2 and 1.
void AppendIndex(std::vector<int>& bytes, uint32_t index)
{
    bytes.push_back((int)(index & 0xff));
    bytes.push_back((int)(index >> 8));
}

nlohmann::json Vector(float x, float y, float z)
{
    return {{"x", x}, {"y", y}, {"z", z}};
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
    {
        std::fprintf(stderr, "usage: make-cloth-grid <description.json> <out.json> <mesh name> <quads> <size>\n");
        return 2;
    }
    // atoi and atof give 0 for text that is no number, which the check below refuses. With n = 255
    // there are 256 x 256 = 65536 vertices, and the last index, 65535, just fits 16 bits. The form
    // !(size > 0) refuses NaN as well.
    const int n = std::atoi(argv[4]);
    const float size = (float)std::atof(argv[5]);
    // 16-bit indices.
    if (n < 1 || (n + 1) * (n + 1) > 65536 || !(size > 0.0f))
    {
        std::fprintf(stderr, "make-cloth-grid: quads must be 1 to 255 and size above 0\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    // With exceptions off, text that does not parse gives a discarded value, tested next.
    nlohmann::json description = nlohmann::json::parse(in, nullptr, false);
    if (description.is_discarded() || !description.contains("files"))
    {
        std::fprintf(stderr, "make-cloth-grid: %s is not a description\n", argv[1]);
        return 1;
    }
    nlohmann::json* mesh = nullptr;
    // The pointer leads into the description itself, so what is filled in below is what gets
    // dumped. The walk goes on after a match: of several Meshes with the name, the last is taken.
    for (nlohmann::json& file : description["files"])
        for (nlohmann::json& object : file["objects"])
            if (object.value("class", "") == "Mesh" && object.contains("fields") &&
                object["fields"].value("m_Name", "") == argv[3])
                mesh = &object;
    if (mesh == nullptr)
    {
        std::fprintf(stderr, "make-cloth-grid: no Mesh named %s\n", argv[3]);
        return 1;
    }

    std::vector<int> vertices, indices;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
        {
            // The cast keeps i / n from being an integer division. With size 4 and n = 2, i = 0,
            // 1, 2 gives x = -2, 0, 2; j does the same for z.
            AppendFloat(vertices, size * ((float)i / n - 0.5f));
            AppendFloat(vertices, 0.0f);
            AppendFloat(vertices, size * ((float)j / n - 0.5f));
            AppendFloat(vertices, 0.0f);
            AppendFloat(vertices, 1.0f);
            AppendFloat(vertices, 0.0f);
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            // The square's corners: b is one step along x from a, c one row on in z. For n = 2 the
            // first square is 0, 1, 3, 4 and makes the triangles 0 3 1 and 1 3 4. Both turn the
            // same way, with (c - a) x (b - a) pointing up like the normals; another order would
            // turn the face over.
            const uint32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            for (uint32_t index : {a, c, b, b, c, d})
                AppendIndex(indices, index);
        }
    const int vertexCount = (n + 1) * (n + 1);
    const int indexCount = n * n * 6;
    const nlohmann::json bounds = {{"m_Center", Vector(0, 0, 0)}, {"m_Extent", Vector(size / 2, 0, size / 2)}};
    nlohmann::json& fields = (*mesh)["fields"];
    fields["m_SubMeshes"] = nlohmann::json::array({{{"firstByte", 0},
                                                     {"indexCount", indexCount},
                                                     {"isTriStrip", 0},
                                                     {"triangleCount", indexCount / 3},
                                                     {"firstVertex", 0},
                                                     {"vertexCount", vertexCount},
                                                     {"localAABB", bounds}}});
    fields["m_IndexBuffer"] = indices;
    // The stride must follow the floats appended for a vertex: six of 4 bytes make 24.
    fields["m_VertexData"] = {{"m_CurrentChannels", 3},
                              {"m_VertexCount", vertexCount},
                              {"m_Streams[0]", {{"channelMask", 3}, {"offset", 0}, {"stride", 24}, {"align", 16}}},
                              {"m_DataSize", vertices}};
    fields["m_LocalAABB"] = bounds;

    std::ofstream out(argv[2]);
    // Writing to a stream that did not open does nothing but leave it failed, so the one test
    // below covers opening too.
    out << description.dump(1) << "\n";
    if (!out)
    {
        std::fprintf(stderr, "make-cloth-grid: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
