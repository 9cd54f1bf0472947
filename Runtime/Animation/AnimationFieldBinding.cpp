// Turning one curve's names into a place to write: the transform at its
// path, the component on it, and the attribute as a Transform channel, a
// material property of the renderer, or a float or bool field found through
// the component's type tree.
#include "Runtime/Animation/AnimationBinding.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/PropertyNames/FastPropertyName.h"
#include "Runtime/ShaderAssets/Material.h"

#include <cstring>
#include <map>
#include <memory>

namespace
{
// Generated once per class from the first object bound; scripts differ per
// script, so theirs are never kept.
std::map<int, std::unique_ptr<TypeTree>> gTypeTrees;

// Offsets in the tree are relative to the object, so a tree built from one object serves the
// others of its class. The returned reference holds until CleanupAnimationBindingTypeTrees clears
// the map.
const TypeTree& CachedTypeTree(Object& object)
{
    std::unique_ptr<TypeTree>& tree = gTypeTrees[object.GetClassID()];
    if (tree == nullptr)
    {
        tree.reset(new TypeTree());
        GenerateTypeTree(object, *tree, 0);
    }
    return *tree;
}

// Zero means the field cannot be animated. A UInt8 counts as a bool only when bit 0x100 of its
// metaFlag is set; a plain byte is refused.
uint32_t FieldKind(const TypeTree& node)
{
    if (node.type == "float")
        return kBoundFloat;
    if (node.type == "bool" || (node.type == "UInt8" && (node.metaFlag & 0x100) != 0))
        return kBoundBool;
    return 0;
}

bool ResolveField(Object& component, const char* attribute, BoundTarget& target)
{
    if (component.GetClassID() != ClassID::MonoBehaviour)
    {
        const TypeTree* node = FindChildByPath(CachedTypeTree(component), attribute);
        // A negative offset gives no position relative to the component, so native fields need one
        // of zero or more.
        if (node == nullptr || node->byteOffset < 0 || FieldKind(*node) == 0)
            return false;
        target.location = reinterpret_cast<char*>(&component) + node->byteOffset;
        target.kind = FieldKind(*node);
        return true;
    }

    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
    // Built for this one behaviour and dropped on return. Its directPtr values are addresses
    // belonging to this very instance, so a tree of another instance would lead to the wrong
    // object.
    TypeTree tree;
    GenerateTypeTree(behaviour, tree, 0);
    const TypeTree* node = FindChildByPath(tree, attribute);
    if (node == nullptr || FieldKind(*node) == 0)
        return false;
    if (node->byteOffset >= 0)
    {
        target.location = reinterpret_cast<char*>(&component) + node->byteOffset;
    }
    else
    {
        // A managed field: its address must lie inside the script's instance.
        MonoObject* instance = behaviour.GetInstance();
        if (instance == nullptr)
            return false;
        // The accepted range includes begin and excludes end: an instance at 0x1000 of size 0x40
        // admits 0x1000 to 0x103F. A field inside a separate object that the script merely refers
        // to falls outside and stays unbound, as does a null pointer.
        const char* begin = reinterpret_cast<const char*>(instance);
        const char* end = begin + mono_object_get_size(instance);
        const char* field = static_cast<const char*>(node->directPtr);
        if (field < begin || field >= end)
            return false;
        target.location = node->directPtr;
    }
    target.kind = FieldKind(*node);
    return true;
}

bool AllDigits(const char* begin, const char* end)
{
    // An empty range is not a number, so "[]" binds nothing.
    if (begin == end)
        return false;
    for (const char* c = begin; c != end; ++c)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}

// "[index].property.member" or "property.member": material index, property
// name, kind and component.
bool ResolveMaterialAttribute(const char* attribute, BoundTarget& target)
{
    // Worked example: "[2]._Color.g" gives material index 2, the name "_Color", kind
    // kBoundMaterialColor and component 1. Without a bracket the index stays 0, and without a dot
    // after the name the whole text names a float property. The target is written only at the end,
    // so a refusal leaves it untouched.
    long materialIndex = 0;
    const char* property = attribute;
    if (attribute[0] == '[')
    {
        const char* dot = std::strchr(attribute, '.');
        const char* close = std::strchr(attribute, ']');
        // The index must be a plain count: a sign or junk binds nothing.
        if (dot == nullptr || close == nullptr || close > dot || !AllDigits(attribute + 1, close))
            return false;
        materialIndex = std::atol(attribute + 1);
        property = dot + 1;
    }

    const char* dot = std::strchr(property, '.');
    uint32_t kind = kBoundMaterialFloat;
    uint32_t component = 0;
    std::string name(property);
    if (dot != nullptr)
    {
        name.assign(property, dot);
        const char letter = dot[1];
        // The dot was found inside property, so the string is not empty and the index cannot go
        // below zero.
        const char last = property[std::strlen(property) - 1];
        kind = kBoundMaterialColor;
        // The first letter after the dot picks the meaning. For most letters the rest is not
        // looked at.
        switch (letter)
        {
        case 'r':
            // A lone "r" is the red component. Anything longer that starts with r selects the
            // texture float, which WriteMaterialTarget passes to SetTextureRotation.
            if (dot[2] != '\0')
                kind = kBoundMaterialTextureFloat;
            break;
        case 'x':
            break;
        case 'g':
        case 'y':
            component = 1;
            break;
        case 'b':
        case 'z':
            component = 2;
            break;
        case 'a':
        case 'w':
            component = 3;
            break;
        // Scale and offset share one kind with four components. "_MainTex.scale.x" gives 0 and
        // "_MainTex.offset.y" gives 3; an ending other than x counts as the second axis.
        case 's':
            kind = kBoundMaterialTextureScaleOffset;
            component = last == 'x' ? 0 : 1;
            break;
        case 'o':
            kind = kBoundMaterialTextureScaleOffset;
            component = last == 'x' ? 2 : 3;
            break;
        default:
            return false;
        }
    }
    // The index is later handled as an int, so larger values are refused before they could be cut
    // short.
    if (materialIndex > INT32_MAX)
        return false;
    // For material kinds the location carries the index and not an address. It must never be
    // dereferenced, and material 0 gives a null location although the target is bound.
    target.location = reinterpret_cast<void*>(static_cast<intptr_t>(materialIndex));
    // The component sits in the bits from 28 up, so component 3 adds 0x30000000. BoundKindOf and
    // BoundComponentOf take the two apart again when writing.
    target.kind = kind | (component << 28);
    target.propertyID = FastPropertyName(name.c_str()).index;
    return true;
}

// The first behaviour in component order whose class is the script's class or derives from it
// wins. A missing script, or one without a class, finds nothing.
Orrex::Component* FindScript(Orrex::GameObject& gameObject, MonoScript* script)
{
    MonoClass* scriptClass = script != nullptr ? script->GetClass() : nullptr;
    if (scriptClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), ClassID::MonoBehaviour))
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentAtIndex(i));
        MonoClass* klass = behaviour != nullptr ? behaviour->GetClass() : nullptr;
        if (klass != nullptr && mono_class_is_subclass_of(klass, scriptClass, false))
            return behaviour;
    }
    return nullptr;
}
} // namespace

// On failure the target is blank, with a null targetObject, so a caller cannot mistake leftovers
// for a binding. The order matters: path, then component, then attribute, each step needing the
// result of the one before.
bool BindCurve(Transform& root, const std::string& path, int classID, const char* attribute, MonoScript* script,
               BoundTarget& target)
{
    target = BoundTarget{nullptr, 0, 0, nullptr, 0, -1};
    // An empty path means the root itself, which is not searched for by name.
    Transform* transform = path.empty() ? &root : Transform::FindByPath(root, path.c_str());
    Orrex::GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
        return false;

    // Materials are not components, so a material curve binds to the renderer that holds them.
    Orrex::Component* component = nullptr;
    if (classID == ClassID::MonoBehaviour)
        component = FindScript(*gameObject, script);
    else if (classID == ClassID::Material)
        component = gameObject->QueryComponent(ClassID::Renderer);
    else
        component = gameObject->QueryComponent(classID);
    if (component == nullptr)
        return false;

    bool bound = false;
    // The three whole channels are matched by exact name before the type tree is asked, because
    // FieldKind accepts only single floats and bools. Other Transform attributes fall through to
    // ResolveField.
    if (classID == ClassID::Transform && std::strcmp(attribute, "m_LocalRotation") == 0)
    {
        // The getter returns a reference to the transform's own storage. Writing through this
        // address bypasses the transform's setters, and the address is good only while the
        // transform lives.
        target.location = const_cast<Quaternionf*>(&transform->GetLocalRotation());
        target.kind = kBoundRotation;
        bound = true;
    }
    else if (classID == ClassID::Transform && std::strcmp(attribute, "m_LocalPosition") == 0)
    {
        target.location = const_cast<Vector3f*>(&transform->GetLocalPosition());
        target.kind = kBoundPosition;
        bound = true;
    }
    else if (classID == ClassID::Transform && std::strcmp(attribute, "m_LocalScale") == 0)
    {
        target.location = const_cast<Vector3f*>(&transform->GetLocalScale());
        target.kind = kBoundScale;
        bound = true;
    }
    else if (classID == ClassID::Material)
    {
        bound = ResolveMaterialAttribute(attribute, target);
    }
    else
    {
        bound = ResolveField(*component, attribute, target);
    }
    if (!bound)
    {
        target = BoundTarget{nullptr, 0, 0, nullptr, 0, -1};
        return false;
    }
    target.targetObject = component;
    target.targetInstanceID = component->GetInstanceID();
    return true;
}

// The index comes as a parameter, although binding stored it in target.location.
void WriteMaterialTarget(Renderer& renderer, int materialIndex, const BoundTarget& target, float value)
{
    // The renderer may have fewer materials now than when the curve was bound, so the count is
    // checked on each write.
    if (materialIndex >= renderer.GetMaterialCount())
        return;
    Material* material = renderer.InstantiateMaterialAt(materialIndex, false);
    if (material == nullptr)
        return;
    const FastPropertyName property(target.propertyID);
    const int component = BoundComponentOf(target.kind);
    switch (BoundKindOf(target.kind))
    {
    case kBoundMaterialFloat:
        material->SetFloat(property, value);
        break;
    case kBoundMaterialColor:
        material->SetColorComponent(property, component, value);
        break;
    case kBoundMaterialTextureFloat:
        material->SetTextureRotation(property, value);
        break;
    // Reached by the scale and offset kind: components 0 and 1 are the scale's x and y, 2 and 3
    // the offset's.
    default:
        material->SetTextureMatrixComponent(property, component, value);
        break;
    }
}

// References handed out by CachedTypeTree die here. A later bind generates its tree again.
void CleanupAnimationBindingTypeTrees()
{
    gTypeTrees.clear();
}
