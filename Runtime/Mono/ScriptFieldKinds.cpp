/*
 * Decides from runtime metadata whether a script field is stored and which stored form its type
 * takes. IsStoredScriptField judges the field by its flags and attributes, with the class-wide
 * answer of ClassSerializesPrivateFields passed in. The type then goes through
 * ClassifyScriptFieldType, and the element class of an array or list through
 * ClassifyScriptArrayElement, which narrows the same answer. A result of kScriptFieldClass is only
 * a candidate: PassesNestedClassTest has the last word on it.
 */
#include "Runtime/Mono/ScriptFieldKinds.h"

#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptMethodCache.h"

namespace
{
// Field attribute bits of the metadata.
const uint32_t kFieldStatic = 0x0010;
// Set for C# readonly fields. Constants need no bit of their own, since the metadata marks them
// static.
const uint32_t kFieldInitOnly = 0x0020;
const uint32_t kFieldNotSerialized = 0x0080;
// The low three bits form one access value, not separate flags.
const uint32_t kFieldAccessMask = 0x0007;
const uint32_t kFieldFamily = 0x0004;
const uint32_t kTypeSerializable = 0x2000;

ScriptFieldType Kind(ScriptFieldKind kind, MonoClass* klass)
{
    return ScriptFieldType{kind, klass};
}

// Enums are judged by their underlying type: one over byte or int is stored, one over short or
// long is unsupported. Other structures are matched by class identity against the engine's own
// value types.
ScriptFieldType ClassifyValueType(MonoClass* klass, const CommonScriptingClasses& common)
{
    if (mono_class_is_enum(klass))
    {
        switch (mono_type_get_type(mono_class_enum_basetype(klass)))
        {
        case MONO_TYPE_U1:
            return Kind(kScriptFieldByteEnum, klass);
        case MONO_TYPE_I4:
            return Kind(kScriptFieldIntEnum, klass);
        default:
            return Kind(kScriptFieldUnsupportedEnum, klass);
        }
    }
    const struct
    {
        MonoClass* klass;
        ScriptFieldKind kind;
    } kValueTypes[] = {
        {common.vector3, kScriptFieldVector3},   {common.vector2, kScriptFieldVector2},
        {common.vector4, kScriptFieldVector4},   {common.rect, kScriptFieldRect},
        {common.quaternion, kScriptFieldQuaternion}, {common.matrix4x4, kScriptFieldMatrix4x4},
        {common.bounds, kScriptFieldBounds},     {common.color, kScriptFieldColor},
        {common.color32, kScriptFieldColor32},   {common.layerMask, kScriptFieldLayerMask},
    };
    for (const auto& entry : kValueTypes)
        if (entry.klass != nullptr && entry.klass == klass)
            return Kind(entry.kind, klass);
    // User structures are not stored.
    return Kind(kScriptFieldNotStored, klass);
}
} // namespace

// Types without a case, such as short, long, char, System.Object and multi-dimensional arrays, are
// not stored. The class stays null for the primitive kinds, which ClassifyScriptArrayElement makes
// up for.
ScriptFieldType ClassifyScriptFieldType(MonoType* type, const CommonScriptingClasses& common)
{
    switch (mono_type_get_type(type))
    {
    case MONO_TYPE_BOOLEAN:
        return Kind(kScriptFieldBool, nullptr);
    case MONO_TYPE_U1:
        return Kind(kScriptFieldByte, nullptr);
    case MONO_TYPE_I4:
        return Kind(kScriptFieldInt, nullptr);
    case MONO_TYPE_R4:
        return Kind(kScriptFieldFloat, nullptr);
    case MONO_TYPE_R8:
        return Kind(kScriptFieldDouble, nullptr);
    case MONO_TYPE_STRING:
        return Kind(kScriptFieldString, nullptr);
    case MONO_TYPE_VALUETYPE:
        return ClassifyValueType(mono_class_from_mono_type(type), common);
    case MONO_TYPE_CLASS:
    {
        MonoClass* klass = mono_class_from_mono_type(type);
        // Tested before the plain class case, so an engine object or script is stored as a
        // reference and never walked as a nested class.
        if (GetClassIDOfManagedClass(klass) != -1)
            return Kind(kScriptFieldReference, klass);
        if (common.animationCurve != nullptr && klass == common.animationCurve)
            return Kind(kScriptFieldAnimationCurve, klass);
        return Kind(kScriptFieldClass, klass);
    }
    case MONO_TYPE_SZARRAY:
        return Kind(kScriptFieldArray, mono_class_get_element_class(mono_class_from_mono_type(type)));
    case MONO_TYPE_GENERICINST:
    {
        // The list's element class is read off its backing array: List<int> keeps an int[], which
        // gives Int32. A generic type without such a field is not stored.
        MonoClassField* items = GetListBackingField(type);
        if (items == nullptr)
            return Kind(kScriptFieldNotStored, nullptr);
        return Kind(kScriptFieldList, mono_class_get_element_class(mono_class_from_mono_type(mono_field_get_type(items))));
    }
    default:
        return Kind(kScriptFieldNotStored, nullptr);
    }
}

// Nested containers end here: for int[][] the element is itself an array, so the field's elements
// are not stored.
ScriptFieldType ClassifyScriptArrayElement(MonoClass* elementClass, const CommonScriptingClasses& common)
{
    MonoType* type = mono_class_get_type(elementClass);
    ScriptFieldType element = ClassifyScriptFieldType(type, common);
    switch (element.kind)
    {
    case kScriptFieldDouble:
    case kScriptFieldBounds:
    case kScriptFieldArray:
    case kScriptFieldList:
        return Kind(kScriptFieldNotStored, elementClass);
    case kScriptFieldAnimationCurve:
        // Elements of class type other than references are nested classes.
        return Kind(kScriptFieldClass, elementClass);
    default:
        // Primitive kinds come back without a class; array allocation and the element size check
        // need one, so int[] gets Int32 here.
        if (element.klass == nullptr)
            element.klass = elementClass;
        return element;
    }
}

bool IsStoredScriptField(MonoClassField* field, bool serializePrivate, const CommonScriptingClasses& common)
{
    const uint32_t flags = mono_field_get_flags(field);
    // Comes before the attribute test, so a field marked NonSerialized stays out even when it also
    // carries SerializeField.
    if ((flags & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized)) != 0)
        return false;
    // Private is 1, internal 3 and protected internal 5, all with bit 0 set; protected is 4 and
    // needs its own comparison. Public is 6 and passes neither test.
    const bool nonPublic = (flags & 1) != 0 || (flags & kFieldAccessMask) == kFieldFamily;
    if (!nonPublic || serializePrivate)
        return true;
    if (common.serializeField == nullptr)
        return false;
    MonoCustomAttrInfo* attributes = mono_custom_attrs_from_field(mono_field_get_parent(field), field);
    if (attributes == nullptr)
        return false;
    // The runtime's test accepts attribute classes derived from SerializeField.
    const bool marked = mono_custom_attrs_has_attr(attributes, common.serializeField);
    // The attribute list belongs to the caller and is freed on the path that obtained one.
    mono_custom_attrs_free(attributes);
    return marked;
}

bool ClassSerializesPrivateFields(MonoClass* klass, const CommonScriptingClasses& common)
{
    if (common.serializePrivateVariables == nullptr)
        return false;
    MonoCustomAttrInfo* attributes = mono_custom_attrs_from_class(klass);
    if (attributes == nullptr)
        return false;
    const bool marked = mono_custom_attrs_has_attr(attributes, common.serializePrivateVariables);
    mono_custom_attrs_free(attributes);
    return marked;
}

// Many core library types are marked serializable, so the flag alone would let their internals be
// walked; the image test keeps them out. Without a manager nothing passes.
bool PassesNestedClassTest(MonoClass* klass)
{
    if ((mono_class_get_flags(klass) & kTypeSerializable) == 0)
        return false;
    MonoImage* image = mono_class_get_image(klass);
    if (image == mono_get_corlib())
        return false;
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr && manager->GetAssemblyIndex(image) != -1;
}
