// make-primitive-meshes <description.json> <out.json>
//
// Copies the default resources' description, adding to its file
// "orrex default resources" the meshes of the built-in table (those
// GameObject.CreatePrimitive hands out among them) under the local IDs the
// table gives their names: positions,
// normals and uv in one stream, one triangle-list submesh and the bounds.

#include "PrimitiveShapes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace
{
// One row for each mesh to add. The shape is held as a function, not as data, so it is built when
// MeshObject reaches the row, and two rows can share one function.
struct PrimitiveMesh
{
    int localID;
    const char* name;
    PrimitiveShape (*make)();
};

// The table names each shape twice but the cube: "New-Sphere.fbx", which
// GameObject.CreatePrimitive hands out, and "Sphere.fbx", which older
// scenes name. Both are made from the same shape.
const PrimitiveMesh kMeshes[] = {
    {10202, "Cube", &MakeCube},       {10206, "Cylinder", &MakeCylinder}, {10207, "Sphere", &MakeSphere},
    {10208, "Capsule", &MakeCapsule}, {10209, "Plane", &MakePlane},       {10200, "Sphere", &MakeSphere},
    {10203, "Cylinder", &MakeCylinder}, {10204, "Plane", &MakePlane},     {10205, "Capsule", &MakeCapsule},
};
const char* const kResourcesFile = "orrex default resources";
// Position, normal and uv0.
const int kChannels = 1 | 2 | 8;
// 32 bytes. This is written as the stream's stride, so it has to agree with the raw ShapeVertex
// bytes that MeshObject stores.
const int kStride = (int)sizeof(ShapeVertex);

// Each byte becomes one JSON number from 0 to 255, so a single vertex adds 32 elements to the
// array.
void AppendBytes(nlohmann::json& bytes, const void* data, size_t size)
{
    const unsigned char* from = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        bytes.push_back((int)from[i]);
}

nlohmann::json Vector(const float* v)
{
    return {{"x", v[0]}, {"y", v[1]}, {"z", v[2]}};
}

// m_Extent is half the size, not the whole: the plane runs from -5 to 5 in x, which gives centre 0
// and extent 5, while its extent in y is 0.
nlohmann::json Bounds(const PrimitiveShape& shape)
{
    float low[3], high[3];
    // Starting from a real vertex keeps the origin from being forced into the box. It also means
    // the shape must have at least one vertex.
    std::memcpy(low, shape.vertices[0].position, sizeof(low));
    std::memcpy(high, low, sizeof(high));
    for (const ShapeVertex& vertex : shape.vertices)
        for (int k = 0; k < 3; ++k)
        {
            low[k] = std::min(low[k], vertex.position[k]);
            high[k] = std::max(high[k], vertex.position[k]);
        }
    float centre[3], extent[3];
    for (int k = 0; k < 3; ++k)
    {
        centre[k] = (low[k] + high[k]) * 0.5f;
        extent[k] = (high[k] - low[k]) * 0.5f;
    }
    return {{"m_Center", Vector(centre)}, {"m_Extent", Vector(extent)}};
}

nlohmann::json MeshObject(const PrimitiveMesh& mesh)
{
    const PrimitiveShape shape = mesh.make();
    const int vertexCount = (int)shape.vertices.size();
    const int indexCount = (int)shape.indices.size();
    nlohmann::json vertices = nlohmann::json::array(), indices = nlohmann::json::array();
    AppendBytes(vertices, shape.vertices.data(), shape.vertices.size() * sizeof(ShapeVertex));
    for (uint16_t index : shape.indices)
    {
        // Little-endian whatever the machine.
        indices.push_back(index & 0xff);
        // The high byte comes second: index 300 is stored as 44, 1. The sphere has 25 * 17 = 425
        // vertices, so one byte would not do.
        indices.push_back(index >> 8);
    }
    const nlohmann::json bounds = Bounds(shape);
    // The one submesh covers the whole mesh and repeats its counts and bounds. The cube has 24
    // vertices and 36 indices, which gives triangleCount 12, 72 numbers in m_IndexBuffer and 24 *
    // 32 = 768 in m_DataSize.
    nlohmann::json fields = {
        {"m_Name", mesh.name},
        {"m_SubMeshes", nlohmann::json::array({{{"firstByte", 0},
                                                {"indexCount", indexCount},
                                                {"isTriStrip", 0},
                                                {"triangleCount", indexCount / 3},
                                                {"firstVertex", 0},
                                                {"vertexCount", vertexCount},
                                                {"localAABB", bounds}}})},
        {"m_IndexBuffer", indices},
        {"m_VertexData",
         {{"m_CurrentChannels", kChannels},
          {"m_VertexCount", vertexCount},
          {"m_Streams[0]", {{"channelMask", kChannels}, {"offset", 0}, {"stride", kStride}, {"align", 16}}},
          {"m_DataSize", vertices}}},
        {"m_LocalAABB", bounds},
    };
    return {{"class", "Mesh"}, {"localID", mesh.localID}, {"fields", fields}};
}
} // namespace

int main(int argc, char** argv)
{
    // MeshObject copies the vertices as raw memory, so padding inside the struct would end up in
    // the stream.
    static_assert(sizeof(ShapeVertex) == 32, "three, three and two floats, packed");
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: make-primitive-meshes <description.json> <out.json>\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    // With exceptions turned off, a parse error comes back as a discarded value. An input that did
    // not open reads as empty and ends the same way.
    nlohmann::json description = nlohmann::json::parse(in, nullptr, false);
    if (description.is_discarded() || !description.contains("files") || !description["files"].is_array())
    {
        std::fprintf(stderr, "make-primitive-meshes: %s is not a description\n", argv[1]);
        return 1;
    }
    nlohmann::json* resources = nullptr;
    // The pointer leads into description itself, so what is pushed through it below is part of the
    // final dump. There is no break: if several files match, the last one is used.
    for (nlohmann::json& file : description["files"])
        if (file.is_object() && file.value("name", "") == kResourcesFile && file.contains("objects"))
            resources = &file;
    if (resources == nullptr)
    {
        std::fprintf(stderr, "make-primitive-meshes: %s has no file \"%s\"\n", argv[1], kResourcesFile);
        return 1;
    }
    for (const PrimitiveMesh& mesh : kMeshes)
    {
        // Meshes added in earlier rounds are scanned too, so an ID given twice in kMeshes is
        // refused like one from the input. The output is opened after this loop, so a clash leaves
        // it untouched.
        for (const nlohmann::json& object : (*resources)["objects"])
            if (object.value("localID", 0) == mesh.localID)
            {
                std::fprintf(stderr, "make-primitive-meshes: %s already holds local ID %d\n", argv[1], mesh.localID);
                return 1;
            }
        (*resources)["objects"].push_back(MeshObject(mesh));
    }

    std::ofstream out(argv[2]);
    out << description.dump(1) << "\n";
    // A stream that did not open is already in a failed state, so this test reports that case as
    // well.
    if (!out)
    {
        std::fprintf(stderr, "make-primitive-meshes: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
