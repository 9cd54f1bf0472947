// The built-in particle material in a bundle's default resources: a
// particle system added while the player runs gets a renderer drawing with
// "Default-Particle.mat", whose texture is a soft white dot.
#include "PlayerBundleHost.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Settings/BuiltinResources.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Assembles a bundle in a temporary folder, starts the player on it, looks up the built-in
// particle material and texture, then adds a particle system to a bare game object and checks that
// its renderer uses that same material. The player has to be started before the lookups, because
// the built-in resources come from the bundle's data files.
TEST(ParticleDefaultMaterial, AnAddedSystemDrawsWithTheBuiltInParticleMaterial)
{
    TemporaryFolder bundle;
    namespace fs = std::filesystem;
    const fs::path data = fs::path(bundle.Path()) / "Data";
    fs::create_directories(data);
    // Only these data files come from the particle bundle; the managed folder is linked from the
    // sample bundle instead of being copied.
    for (const char* name : {"mainData", "sharedassets0.assets", "orrex default resources"})
        fs::copy_file(fs::path(TestPath(ORREX_PARTICLE_MODULES_BUNDLE_DIR)) / "Data" / name, data / name);
    fs::create_directory_symlink(fs::path(TestPath(ORREX_SAMPLE_BUNDLE_DIR)) / "Data" / "Managed", data / "Managed");
    PlayerBundleSettings settings;
    settings.bundleFolder = bundle.Path();
    ASSERT_TRUE(StartPlayerBundle(settings));
    PlayBundleFrames(1);

    Material* material = GetBuiltinResource<Material>("Default-Particle.mat");
    ASSERT_NE(nullptr, material);
    ASSERT_NE(nullptr, material->GetShader());
    EXPECT_EQ("Orrex/Particle", std::string(material->GetShader()->GetName()));
    Texture2D* texture = GetBuiltinResource<Texture2D>("Default-Particle.psd");
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(64, texture->PixelWidth());
    EXPECT_EQ(64, texture->PixelHeight());

    // The list ends with a null pointer. It names no renderer, so the one found below can only
    // have come with the added particle system.
    const char* const components[] = {"Transform", nullptr};
    Orrex::GameObject& gameObject = CreateGameObject("added", components);
    std::string error;
    ASSERT_NE(nullptr, AddComponent(gameObject, ClassID::ParticleSystem, nullptr, &error)) << error;
    const ParticleSystemRenderer* renderer = static_cast<const ParticleSystemRenderer*>(
        gameObject.QueryComponent(ClassID::ParticleSystemRenderer));
    ASSERT_NE(nullptr, renderer);
    ASSERT_EQ(1, renderer->GetMaterialCount());
    // Pointers are compared, so a copy of the material with equal contents would fail.
    EXPECT_EQ(material, static_cast<Material*>(renderer->GetMaterial(0)));
}
