#pragma once
// The sample's sprite made in the process, for scene benchmarks and their
// baselines: its texture (content/Sprite.png, nearest filtering), its
// material on content/Sprite.shader, and the unit quad it is drawn on
// (corners at +-0.5, texture coordinates 0..1). On the current device.

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Texture/ImageDecoding.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Support/BenchBundle.h"

#include <filesystem>
#include <string>

struct SampleSprite
{
    Orrex::Material* material = nullptr;
    Mesh* quad = nullptr;
};

inline SampleSprite MakeSampleSprite(const std::filesystem::path& contentFolder)
{
    SampleSprite sprite;
    Texture2D* texture = NewTexture2DObject(kCreateObjectDefault, kMemTexture);
    texture->Reset();
    const std::string png = ReadBenchFile(contentFolder / "Sprite.png");
    DecodeImageBytesIntoTexture(*texture, reinterpret_cast<const uint8_t*>(png.data()), png.size(), false, false);
    texture->SetFilterMode(kTexFilterNearest);
    texture->Apply(false, false);
    sprite.material = Orrex::Material::CreateFromShaderText(ReadBenchFile(contentFolder / "Sprite.shader"), 0);
    if (sprite.material != nullptr)
        sprite.material->SetTexture(FastPropertyName("_MainTex"), texture);
    sprite.quad = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    sprite.quad->PostLoad(4);
    const Vector3f corners[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
    const Vector2f uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const uint32_t triangles[6] = {0, 1, 2, 2, 1, 3};
    sprite.quad->SetVertices(corners, 4);
    sprite.quad->SetUV(0, uv, 4);
    sprite.quad->ReplaceSubMeshIndices(triangles, 6, 0, 0);
    return sprite;
}
