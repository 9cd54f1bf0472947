/*
 * Holds two rename tables that the register functions fill and the getters expose by reference, so
 * later registrations show through references already handed out. The lookups run in opposite
 * directions: a type is found by its old name, a field by its class and new name. Nothing here
 * takes a lock, so registering must not overlap with other use of the tables.
 */
#include "Runtime/SerializeTransfer/TransferNameConversions.h"

namespace
{
// Created on first use and never freed: start-up code of any translation unit
// may register before this file's statics exist.
TypeNameConversions& TypeNames()
{
    static TypeNameConversions* table = new TypeNameConversions();
    return *table;
}

FieldNameConversions& FieldNames()
{
    static FieldNameConversions* table = new FieldNameConversions();
    return *table;
}
} // namespace

void RegisterTypeNameConversion(const char* oldTypeName, const char* newTypeName)
{
    // A multimap accepts repeated keys, so one old type can lead to several new ones; registering
    // the same pair twice stores it twice.
    TypeNames().insert(std::make_pair(std::string(oldTypeName), std::string(newTypeName)));
}

void RegisterFieldNameConversion(const char* className, const char* oldFieldName, const char* newFieldName)
{
    // The index operator creates an empty set at a field's first rename. Further old names join
    // that set, and a repeated one changes nothing.
    FieldNames()[ClassAndFieldName(className, newFieldName)].insert(oldFieldName);
}

const TypeNameConversions& GetTypeNameConversions()
{
    return TypeNames();
}

const FieldNameConversions& GetFieldNameConversions()
{
    return FieldNames();
}

void RegisterPersistentManagerTypeNameConversions()
{
    // Some old names occur twice, such as Vector3f for both Vector2f and Vector4f, which works
    // only because the table keeps duplicate keys.
    static const char* const kPairs[][2] = {
        {"PPtr<TransformComponent>", "PPtr<Transform>"},
        {"PPtr<FileTexture>", "PPtr<Texture2D>"},
        {"PPtr<FileTexture>", "PPtr<Texture>"},
        {"PPtr<Animation>", "PPtr<AnimationClip>"},
        {"PPtr<GOComponent>", "PPtr<Component>"},
        {"PPtr<Script>", "PPtr<TextAsset>"},
        {"UniqueIdentifier", "GUID"},
        {"Vector3f", "Vector2f"},
        {"Vector3f", "Vector4f"},
        {"vector_set", "set"},
        {"vector_map", "map"},
        {"map", "vector"},
        {"set", "vector"},
        {"list", "vector"},
        {"deque", "vector"},
        {"dynamic_array", "vector"},
        {"TypelessData", "dynamic_array"},
        {"tricky_vector", "vector"},
        {"PPtr<DataTemplate>", "PPtr<Prefab>"},
        {"PPtr<EditorExtension>", "PPtr<Object>"},
    };
    for (const auto& pair : kPairs)
        RegisterTypeNameConversion(pair[0], pair[1]);
}

void RegisterClassNameConversions()
{
    // Columns are class, old name, new name: looking up Camera with "orthographic" yields "is
    // ortho graphic".
    static const char* const kFields[][3] = {
        {"Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics"},
        {"Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible"},
        {"AnimationClip", "m_UseCompression", "m_Compressed"},
        {"Camera", "is ortho graphic", "orthographic"},
        {"Projector", "m_IsOrthoGraphic", "m_Orthographic"},
        {"Projector", "m_OrthoGraphicSize", "m_OrthographicSize"},
        {"OcclusionArea", "m_Resolution", "m_TargetResolution"},
        {"RenderSettings", "m_Ambient", "m_AmbientLight"},
        {"SkinnedMeshRenderer", "m_LodMesh", "m_Mesh"},
        {"SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen"},
        {"LineRenderer", "m_WorldSpace", "m_UseWorldSpace"},
        {"GUISkin", "customStyles", "m_CustomStyles"},
    };
    for (const auto& field : kFields)
        RegisterFieldNameConversion(field[0], field[1], field[2]);
}
