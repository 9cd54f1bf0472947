/*
 * Builds shader test assets through the engine's object factory and tears them down again. Class
 * registration runs once, before the first test. SetUp then installs the device, the shader
 * language and a script mapper, in that order. TearDown destroys the assets while device and
 * mapper are still installed, then removes the mapper, and the device last.
 */
#include "ShaderAssetTestContext.h"

#include "External/shaderlang/ShaderLang.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/ClassRegistry/RegisterAllClasses.h"
#include "Runtime/Texture/Texture.h"


namespace
{
class ClassRegistryEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        RegisterAllClasses();
        Object::FinalizeClassRegistry();
    }
};
// The initialiser runs before main, and googletest takes ownership of the environment, so nothing
// here deletes it.
testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new ClassRegistryEnvironment);

// The built-in textures (hide flags 13) live for the whole run.
void DestroyAllOf(int classID, bool keepBuiltins = false)
{
    // The pointers are collected before the first one is destroyed, so the search is finished when
    // objects start to go.
    vector_labeled<Object*> objects;
    Object::FindAllDerivedObjectPointers(classID, &objects, false);
    for (Object* object : objects)
        if (!keepBuiltins || object->GetHideFlags() != 13)
            Object::DestroyLocked(object);
}
} // namespace

namespace ShaderAssetTestContext
{
void DestroyShaderAssets()
{
    DestroyAllOf(ClassID::Material);
    DestroyAllOf(ClassID::Shader);
    DestroyAllOf(ClassID::Texture, true);
    DestroyAllOf(ClassID::Mesh);
    Shader::Cleanup();
}

Orrex::Material& NewMaterial(const std::string& shaderText)
{
    Orrex::Material* material = Orrex::Material::CreateFromShaderText(shaderText, 0);
    EXPECT_NE(nullptr, material);
    return *material;
}

Mesh& NewQuad(const Vector3f corners[4], bool backFacing)
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->PostLoad(4);
    const Vector2f uvs[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    const uint32_t front[6] = {0, 1, 2, 2, 1, 3};
    // Swapping the last two indices turns a triangle round: (0, 1, 2) becomes (0, 2, 1), and (2,
    // 1, 3) becomes (2, 3, 1).
    const uint32_t back[6] = {0, 2, 1, 2, 3, 1};
    mesh->SetVertices(corners, 4);
    mesh->SetUV(0, uvs, 4);
    EXPECT_TRUE(mesh->ReplaceSubMeshIndices(backFacing ? back : front, 6, 0, 0));
    return *mesh;
}
} // namespace ShaderAssetTestContext

void ShaderAssetTest::SetUp()
{
    SetGfxDevice(&m_Device);
    InitShaderLang();
    m_Mapper = static_cast<ScriptMapper*>(
        Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerInTable(kScriptMapperIndex, m_Mapper);
}

void ShaderAssetTest::TearDown()
{
    ShaderAssetTestContext::DestroyShaderAssets();
    // The table entry is cleared before the mapper is destroyed, so it does not keep a dangling
    // pointer.
    SetManagerInTable(kScriptMapperIndex, nullptr);
    Object::DestroyLocked(m_Mapper);
    SetGfxDevice(nullptr);
}

Shader& ShaderAssetTest::NewShader(const std::string& text, bool registered)
{
    Shader* shader = static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    shader->SetScript(text);
    if (registered)
        m_Mapper->AddShader(shader->GetInstanceID(), shader->GetDeclaredName());
    return *shader;
}
