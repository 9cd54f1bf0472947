/*
 * Moves the stored fields of a managed script object through one of four transfers: binary write,
 * binary read, reference remap or type-tree description. TransferScriptInstance starts a
 * ScriptFieldWalk at the script's class; TransferFields visits base levels first and TransferField
 * sends each field to the routine for its kind. Nested classes and their arrays lead back into
 * TransferFields one depth further down. Writer, reader and description must visit the same fields
 * in the same order, since the binary stream is read back by position, so skips depend on the
 * class layout and not on the transfer. A corrupt element count sets one shared flag that ends the
 * whole read.
 */
#include "Runtime/Mono/ScriptFieldTransfer.h"

#include "Runtime/AnimationCurves/AnimationCurve.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedCalls.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptFieldKinds.h"
#include "Runtime/Mono/ScriptFieldLayouts.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/BitField.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
// One class level of the walk. Managed pointers here live on the native
// stack, which the collector scans and pins.
struct ScriptFieldContext
{
    // Null only while describing the elements of a nested-class array.
    MonoObject* instance;
    // The level being walked, which for an inherited level is the base class and not the object's
    // own class.
    MonoClass* klass;
    // The level's stored fields, decided once for the class.
    const ScriptClassLayout* layout;
    // 0 for the script itself, one more for each nested class or nested-class array entered; base
    // levels keep the depth of the object they belong to.
    int depth;
};

// Where an array field's elements live: for a list, its backing array inside
// the list object, with the list's count.
struct ArrayPlace
{
    // The script object for an array field, the list object for a list; null when there is no
    // instance, and then nothing is read from or stored in managed memory.
    MonoObject* owner;
    MonoClassField* field;
    uint32_t offset;
    // Points into the list object itself, so a write changes the list at once. Null for a plain
    // array, whose length is its count.
    int32_t* count;
    MonoClass* elementClass;
    const char* name;
    int metaFlags;
};

// Offsets kept with the class's decisions: asking the runtime for each
// field of each object was half of the unused-asset trace's field walk.
char* FieldAddress(MonoObject* object, uint32_t offset)
{
    // The runtime counts a field's offset from the start of the object, header included, so no
    // header size is added here.
    return reinterpret_cast<char*>(object) + offset;
}

MonoObject* GetReferenceField(MonoObject* object, uint32_t offset)
{
    return *reinterpret_cast<MonoObject**>(FieldAddress(object, offset));
}

// Through the runtime's setter, which runs the collector's write barrier.
void SetReferenceField(MonoObject* object, MonoClassField* field, void* value)
{
    // For a field of reference type the runtime takes the object pointer itself as the value, not
    // the address of a variable holding it.
    mono_field_set_value(object, field, value);
}

// mono_object_new only allocates zeroed memory; the constructor call is what runs the script's
// field initialisers. The object is returned whatever the constructor's outcome.
MonoObject* NewConstructedObject(MonoClass* klass)
{
    MonoObject* object = mono_object_new(mono_domain_get(), klass);
    if (object != nullptr)
        RunDefaultConstructorLogged(object);
    return object;
}

MonoArray* GetArray(const ArrayPlace& place)
{
    return place.owner != nullptr ? reinterpret_cast<MonoArray*>(GetReferenceField(place.owner, place.offset)) : nullptr;
}

// The list's count (never beyond the backing array) or the array's length.
size_t StoredElementCount(const ArrayPlace& place, MonoArray* array)
{
    const size_t length = GetMonoArrayLengthSafe(array);
    if (place.count == nullptr)
        return length;
    // With a backing array of 4, a count of 3 gives 3, a count of 9 gives 4 and a count of -1
    // gives 0. The sign is tested first because a negative count turned into size_t would be huge.
    return *place.count < 0 ? 0 : std::min(size_t(*place.count), length);
}

// Replaces array and count together, so that a list's count matches the array just put in. A plain
// array has no count to write.
void InstallArray(const ArrayPlace& place, MonoArray* array, size_t count)
{
    if (place.owner == nullptr)
        return;
    SetReferenceField(place.owner, place.field, array);
    if (place.count != nullptr)
        *place.count = int32_t(count);
}

// Address of element 0, which exists only in a non-empty array; callers check the count first. The
// pointer is good only while the array itself is held on the stack.
char* ElementStorage(MonoArray* array, size_t elementSize)
{
    return mono_array_addr_with_size(array, int(elementSize), 0);
}

// A field declared as Transform gives "PPtr<$Transform>".
std::string ReferenceTypeName(MonoClass* klass)
{
    return "PPtr<$" + std::string(mono_class_get_name(klass)) + ">";
}

// One walk for all transfers, so a field added for one is handled by the others too. Differences
// are chosen at compile time, which also lets a branch call functions that only its own transfer
// type has.
template<class TransferFunction>
class ScriptFieldWalk
{
public:
    // Exactly one of these four is true for each transfer type instantiated at the end of the
    // file.
    static constexpr bool kWriting = std::is_same<TransferFunction, BinaryWriteTransfer>::value;
    static constexpr bool kReading = std::is_same<TransferFunction, BinaryReadTransfer>::value;
    static constexpr bool kRemapping = std::is_same<TransferFunction, PPtrRemapTransfer>::value;
    static constexpr bool kDescribing = std::is_same<TransferFunction, TypeTreeTransfer>::value;

    ScriptFieldWalk(TransferFunction& transfer, const CommonScriptingClasses& common, ScriptFieldLayoutCache& layouts)
        : m_Transfer(transfer), m_Common(common), m_Layouts(layouts), m_Stopped(false)
    {
    }

    // Looks the layout up in the shared cache, which may build it on first use. The context keeps
    // a raw pointer to it, so the cache must not be cleared during a walk.
    ScriptFieldContext MakeContext(MonoObject* instance, MonoClass* klass, int depth) const
    {
        return ScriptFieldContext{instance, klass, &m_Layouts.Get(klass, m_Common), depth};
    }

    void TransferFields(const ScriptFieldContext& context);

private:
    void TransferField(const ScriptFieldContext& context, const ScriptFieldLayout& layout);
    void TransferNestedClass(const ScriptFieldContext& context, const ScriptFieldLayout& field, MonoClass* klass);
    void TransferArrayField(const ScriptFieldContext& context, const ScriptFieldLayout& layout);

    template<class Native>
    void TransferInPlace(const ScriptFieldContext& context, const ScriptFieldLayout& field, int metaFlags);
    void TransferByte(const ScriptFieldContext& context, const ScriptFieldLayout& field, int metaFlags, bool isBool);
    void TransferString(const ScriptFieldContext& context, const ScriptFieldLayout& field);
    void TransferReference(const ScriptFieldContext& context, const ScriptFieldLayout& field, MonoClass* declared);
    void TransferCurve(const ScriptFieldContext& context, const ScriptFieldLayout& field, MonoClass* curveClass);
    // One reference's m_FileID and m_PathID, or its node; the instance ID
    // the transfer read or remapped.
    void TransferReferenceID(PPtr<Object>& reference, const char* name, int metaFlags, MonoClass* declared, void* address);

    template<class Native>
    void TransferPlainArray(const ArrayPlace& place, bool isBool);
    void TransferStringArray(const ArrayPlace& place);
    void TransferReferenceArray(const ArrayPlace& place);
    void TransferNestedArray(const ArrayPlace& place, int depth);
    void TransferNestedElement(MonoArray* array, size_t index, MonoClass* elementClass, int depth);

    // The managed object of a stored instance ID, null for 0, for an object
    // that cannot be found and for one of another class than the field's.
    MonoObject* ManagedObjectForID(int instanceID, MonoClass* declared, const char* fieldName);

    TransferFunction& m_Transfer;
    const CommonScriptingClasses& m_Common;
    ScriptFieldLayoutCache& m_Layouts;
    // A corrupt count stopped reading: no further field is read.
    bool m_Stopped;
};

// Fields go out from the topmost stored base down: for C derived from B derived from
// MonoBehaviour, first B's fields and then C's.
template<class TransferFunction>
void ScriptFieldWalk<TransferFunction>::TransferFields(const ScriptFieldContext& context)
{
    const ScriptClassLayout& layout = *context.layout;
    // Same object and same depth, as inheritance is not nesting; the base layout is already
    // linked, which saves a cache lookup.
    if (layout.base != nullptr)
        TransferFields(ScriptFieldContext{context.instance, layout.base, layout.baseLayout, context.depth});

    // A remap visits the shorter list, since plain values hold no references.
    for (const ScriptFieldLayout& field : kRemapping ? layout.remapFields : layout.fields)
    {
        if (m_Stopped)
            return;
        // At depth 7 the test 7 > 7 fails and a nested class is still entered, at depth 8; there
        // the first class field ends the level, and plain fields declared after it are skipped
        // too. Only the current level returns, so levels derived from it still run. A field of the
        // class's own type is exempt because it is never entered anyway.
        if (field.type.kind == kScriptFieldClass && field.type.klass != context.klass &&
            context.depth > kMaxScriptFieldDepth)
            return; // the level ends here in every kind
        TransferField(context, field);
    }
    // A style whose read was cut short is not applied to its native side.
    if (m_Stopped)
        return;
    // A style read (or remapped in place) pushes what it now holds to its
    // native twin.
    bool stored = kReading;
    // A remap that only visits references changes nothing, so the style needs no update then.
    if constexpr (kRemapping)
        stored = m_Transfer.StoresResults();
    if (stored && context.instance != nullptr && context.klass == m_Common.guiStyle && m_Common.guiStyle != nullptr)
        CallInstanceMethodByName(context.instance, "Apply", nullptr, nullptr);
}

// Kinds that store nothing, such as a class that fails the nested-class test, put nothing into any
// transfer, which keeps the written and read streams in step.
template<class TransferFunction>
void ScriptFieldWalk<TransferFunction>::TransferField(const ScriptFieldContext& context,
                                                      const ScriptFieldLayout& layout)
{
    const int meta = kScriptFieldMetaFlags;
    const ScriptFieldLayout& field = layout;
    const ScriptFieldType& type = layout.type;
    switch (type.kind)
    {
    case kScriptFieldBool:
        TransferByte(context, field, kScriptByteFieldMetaFlags, true);
        break;
    case kScriptFieldByte:
        TransferByte(context, field, kScriptByteFieldMetaFlags, false);
        break;
    case kScriptFieldByteEnum:
        // Goes through the byte path but with the ordinary flags; only plain bool and byte fields
        // carry the byte ones.
        TransferByte(context, field, meta, false);
        break;
    case kScriptFieldInt:
    case kScriptFieldIntEnum:
        TransferInPlace<int>(context, field, meta);
        break;
    case kScriptFieldFloat:
        TransferInPlace<float>(context, field, meta);
        break;
    case kScriptFieldDouble:
        TransferInPlace<double>(context, field, meta);
        break;
    case kScriptFieldString:
        TransferString(context, field);
        break;
    case kScriptFieldVector2:
        TransferInPlace<Vector2f>(context, field, meta);
        break;
    case kScriptFieldVector3:
        TransferInPlace<Vector3f>(context, field, meta);
        break;
    case kScriptFieldVector4:
        TransferInPlace<Vector4f>(context, field, meta);
        break;
    case kScriptFieldRect:
        TransferInPlace<Rectf>(context, field, meta);
        break;
    case kScriptFieldQuaternion:
        TransferInPlace<Quaternionf>(context, field, meta);
        break;
    case kScriptFieldMatrix4x4:
        TransferInPlace<Matrix4x4f>(context, field, meta);
        break;
    case kScriptFieldBounds:
        TransferInPlace<AABB>(context, field, meta);
        break;
    case kScriptFieldColor:
        TransferInPlace<ColorRGBAf>(context, field, meta);
        break;
    case kScriptFieldColor32:
        TransferInPlace<ColorRGBA32>(context, field, meta);
        break;
    case kScriptFieldLayerMask:
        TransferInPlace<BitField>(context, field, meta);
        break;
    case kScriptFieldReference:
        TransferReference(context, field, type.klass);
        break;
    case kScriptFieldClass:
        if (layout.nestedClass)
            TransferNestedClass(context, field, type.klass);
        break;
    case kScriptFieldArray:
    case kScriptFieldList:
        TransferArrayField(context, layout);
        break;
    case kScriptFieldUnsupportedEnum:
        ErrorString(FormatString("Unsupported enum type: %s", layout.name));
        break;
    case kScriptFieldAnimationCurve:
        TransferCurve(context, field, type.klass);
        break;
    case kScriptFieldNotStored:
        break;
    }
}

// Lets the transfer work directly on the field's bytes inside the managed object, so Native must
// have the size and layout of the managed type. No write barrier is needed, as these types hold no
// managed references.
template<class TransferFunction>
template<class Native>
void ScriptFieldWalk<TransferFunction>::TransferInPlace(const ScriptFieldContext& context, const ScriptFieldLayout& field,
                                                        int metaFlags)
{
    const char* name = field.name;
    if (context.instance != nullptr)
    {
        m_Transfer.Transfer(*reinterpret_cast<Native*>(FieldAddress(context.instance, field.offset)), name, metaFlags);
        return;
    }
    // Without an instance a default value stands in: a description still gets its node, and a
    // stream still moves by the same amount.
    Native value{};
    m_Transfer.Transfer(value, name, metaFlags);
}

template<class TransferFunction>
void ScriptFieldWalk<TransferFunction>::TransferByte(const ScriptFieldContext& context, const ScriptFieldLayout& field,
                                                     int metaFlags, bool isBool)
{
    TransferInPlace<uint8_t>(context, field, metaFlags);
    // A managed bool holds 0 or 1 only.
    if (kReading && isBool && context.instance != nullptr)
    {
        uint8_t& value = *reinterpret_cast<uint8_t*>(FieldAddress(context.instance, field.offset));
        // A stored 2 becomes 1. A plain byte field keeps its value.
        value = value != 0 ? 1 : 0;
    }
    // A single byte can leave the stream unaligned for the next field, so writer and reader must
    // both align at this point.
    m_Transfer.Align();
}

// Goes through a native string in between: filled from the field when writing, turned into a new
// managed string when reading, and left empty when describing. A read always replaces the field's
// string object.
template<class TransferFunction>
void ScriptFieldWalk<TransferFunction>::TransferString(const ScriptFieldContext& context, const ScriptFieldLayout& field)
{
    std::string text;
    if (kWriting && context.instance != nullptr)
        text = ManagedStringToUtf8(reinterpret_cast<MonoString*>(GetReferenceField(context.instance, field.offset)));
    m_Transfer.Transfer(text, field.name, kScriptFieldMetaFlags);
    if (kReading && context.instance != nullptr)
        SetReferenceField(context.instance, field.field, NewManagedStringFromBytes(text.data(), text.size()));
}

// The description builds the node by hand because its type name comes from the script's declared
// class, which a PPtr<Object> does not know. The two children mirror what the other transfers put
// through for the reference.
template<class TransferFunction>
void ScriptFieldWalk<TransferFunction>::TransferReferenceID(PPtr<Object>& reference, const char* name, int metaFlags,
                                                            MonoClass* declared, void* address)
{
    if constexpr (kDescribing)
    {
        const std::string typeName = ReferenceTypeName(declared);
        m_Transfer.BeginTransfer(name, typeName.c_str(), address, metaFlags);
        SInt32 fileID{};
        SInt32 pathID{};
        m_Transfer.Transfer(fileID, "m_FileID", kCompoundChildMetaFlag);
        m_Transfer.Transfer(pathID, "m_PathID", kCompoundChildMetaFlag);
        m_Transfer.EndTransfer();
    }
    else
    {
        (void)declared;
        (void)address;
        m_Transfer.Transfer(reference, name, metaFlags);
    }
}

template<class TransferFunction>
void ScriptFieldWalk<TransferFunction>::TransferReference(const ScriptFieldContext& context, const ScriptFieldLayout& field,
                                                          MonoClass* declared)
{
    const char* name = field.name;
    PPtr<Object> reference;
    MonoObject* target = context.instance != nullptr ? GetReferenceField(context.instance, field.offset) : nullptr;
    // The instance ID is read out of the wrapper's memory, so this waits until the wrapper layout
    // is known; until then the reference keeps its default.
    if (target != nullptr && HasManagedObjectLayout())
        reference.SetInstanceID(GetInstanceIDOfWrapper(target));
    void* address = context.instance != nullptr ? FieldAddress(context.instance, field.offset) : nullptr;
    TransferReferenceID(reference, name, kScriptFieldMetaFlags, declared, address);
    if (context.instance == nullptr)
        return;
    // The wrapper found for the ID replaces whatever the field held; an ID of 0 clears it.
    if constexpr (kReading)
        SetReferenceField(context.instance, field.field, ManagedObjectForID(reference.GetInstanceID(), declared, name));
    if constexpr (kRemapping)
    {
        // A remap that does not store results has only shown the reference to the transfer, and
        // the field keeps its object.
        if (m_Transfer.StoresResults())
            SetReferenceField(context.instance, field.field, ManagedObjectForID(reference.GetInstanceID(), declared, name));
    }
}

// Curve data lives in a native AnimationCurve behind the managed object, and the transfer works on
// that one directly.
template<class TransferFunction>
void ScriptFieldWalk<TransferFunction>::TransferCurve(const ScriptFieldContext& context, const ScriptFieldLayout& field,
                                                      MonoClass* curveClass)
{
    const char* name = field.name;
    AnimationCurve* curve = nullptr;
    if (context.instance != nullptr)
    {
        MonoObject* managed = GetReferenceField(context.instance, field.offset);
        if (managed == nullptr)
        {
            // A null curve gets a new object in every transfer that has an instance, writing
            // included. The field is therefore no longer null afterwards, and a write stores the
            // new curve's content.
            managed = NewConstructedObject(curveClass);
            SetReferenceField(context.instance, field.field, managed);
        }
        curve = managed != nullptr ? static_cast<AnimationCurve*>(GetRecordPtrOfWrapper(managed)) : nullptr;
    }
    if (curve != nullptr)
    {
        m_Transfer.Transfer(*curve, name, kScriptFieldMetaFlags);
        return;
    }
    // Described without an instance, or a curve whose native half is gone:
    // the stream stays in step.
    AnimationCurve unused;
    m_Transfer.Transfer(unused, name, kScriptFieldMetaFlags);
}

template<class TransferFunction>
MonoObject* ScriptFieldWalk<TransferFunction>::ManagedObjectForID(int instanceID, MonoClass* declared,
                                                                  const char* fieldName)
{
    if (instanceID == 0)
        return nullptr;
    const bool threaded = (m_Transfer.GetFlags() & kLoadingThreadRead) != 0;
    // The threaded flag comes from the transfer, because a read on the loading thread must not
    // look up wrappers the way the main thread does.
    MonoObject* object = ManagedWrapperFromInstanceIDThreaded(instanceID, threaded);
    // Derived classes pass: a field declared as Component accepts a Transform. A null object is
    // returned as it is, without a message.
    if (object == nullptr || mono_object_isinst(object, declared) != nullptr)
        return object;
    // A wrapper of the wrong class would let scripts call bindings on the
    // wrong native class.
    ErrorString(FormatString("The stored reference of field '%s' is a %s, not a %s; the field is set to null",
                             fieldName, mono_class_get_name(mono_object_get_class(object)),
                             mono_class_get_name(declared)));
    return nullptr;
}

// Nested objects are stored inline, without a null marker, so a null field has to become a
// constructed object before its fields can be written, read or remapped. The walk uses the
// declared class: fields that a derived class adds to the object in the field are not transferred.
template<class TransferFunction>
void ScriptFieldWalk<TransferFunction>::TransferNestedClass(const ScriptFieldContext& context,
                                                            const ScriptFieldLayout& field, MonoClass* klass)
{
    MonoObject* value = nullptr;
    if (context.instance != nullptr)
    {
        value = GetReferenceField(context.instance, field.offset);
        if (value == nullptr)
        {
            value = NewConstructedObject(klass);
            // Stored before the walk goes down, so that what is read or remapped below ends up in
            // an object the script can reach.
            SetReferenceField(context.instance, field.field, value);
        }
    }
    else
    {
        // Only describes the element type: not constructed, stored nowhere.
        value = mono_object_new(mono_domain_get(), klass);
    }
    // The added level is what ends mutual nesting, such as A holding a B that holds an A.
    const ScriptFieldContext nested = MakeContext(value, klass, context.depth + 1);
    if constexpr (kDescribing)
    {
        m_Transfer.BeginTransfer(field.name, mono_class_get_name(klass), nullptr, kScriptFieldMetaFlags);
        TransferFields(nested);
        m_Transfer.EndTransfer();
    }
    else if constexpr (kRemapping)
    {
        // References inside the nested object are remapped under this flag; the pop has to follow
        // or it would stay on for the fields after it.
        m_Transfer.PushMetaFlag(kScriptFieldMetaFlags);
        TransferFields(nested);
        m_Transfer.PopMetaFlag();
    }
    else
    {
        // Written and read without a header: the nested fields follow directly in the stream.
        TransferFields(nested);
    }
}

// Reduces arrays and lists to one ArrayPlace, so that the routines below need not know which they
// serve. Then the element's stored form picks the routine.
template<class TransferFunction>
void ScriptFieldWalk<TransferFunction>::TransferArrayField(const ScriptFieldContext& context,
                                                           const ScriptFieldLayout& layout)
{
    MonoClassField* field = layout.field;
    const char* name = layout.name;
    ArrayPlace place{context.instance, field, layout.offset, nullptr, layout.type.klass, name, kScriptFieldMetaFlags};
    MonoObject* list = nullptr;
    if (layout.type.kind == kScriptFieldList)
    {
        // For a list the elements sit one object further in: the place names the backing array
        // inside the list, while the local field still names the script's own field for the store
        // at the end.
        place.field = layout.listItems;
        place.offset = layout.listItemsOffset;
        if (context.instance != nullptr)
        {
            list = GetReferenceField(context.instance, layout.offset);
            // A null list is replaced by an empty one, held only on this stack until the store at
            // the end.
            if (list == nullptr)
                list = NewConstructedObject(layout.listClass);
        }
        place.owner = list;
        place.count = list != nullptr ? GetListCountAddress(list) : nullptr;
        if (list != nullptr && place.count == nullptr)
            return;
    }

    const ScriptFieldType& element = layout.element;
    switch (element.kind)
    {
    case kScriptFieldInt:
    case kScriptFieldIntEnum:
        TransferPlainArray<int>(place, false);
        break;
    case kScriptFieldFloat:
        TransferPlainArray<float>(place, false);
        break;
    case kScriptFieldByte:
    case kScriptFieldByteEnum:
        TransferPlainArray<uint8_t>(place, false);
        break;
    case kScriptFieldBool:
        // Bool arrays carry the byte flags, while byte arrays keep the ordinary ones.
        place.metaFlags = kScriptByteFieldMetaFlags;
        TransferPlainArray<uint8_t>(place, true);
        break;
    case kScriptFieldString:
        TransferStringArray(place);
        break;
    case kScriptFieldVector3:
        TransferPlainArray<Vector3f>(place, false);
        break;
    case kScriptFieldVector2:
        TransferPlainArray<Vector2f>(place, false);
        break;
    case kScriptFieldVector4:
        TransferPlainArray<Vector4f>(place, false);
        break;
    case kScriptFieldQuaternion:
        TransferPlainArray<Quaternionf>(place, false);
        break;
    case kScriptFieldMatrix4x4:
        TransferPlainArray<Matrix4x4f>(place, false);
        break;
    case kScriptFieldColor:
        TransferPlainArray<ColorRGBAf>(place, false);
        break;
    case kScriptFieldColor32:
        TransferPlainArray<ColorRGBA32>(place, false);
        break;
    case kScriptFieldRect:
        TransferPlainArray<Rectf>(place, false);
        break;
    case kScriptFieldLayerMask:
        TransferPlainArray<BitField>(place, false);
        break;
    case kScriptFieldReference:
        TransferReferenceArray(place);
        break;
    case kScriptFieldClass:
        // Allows the same depths as TransferFields does for single nested classes. The element
        // test does not depend on the transfer, so all of them skip the same arrays.
        if (context.depth > kMaxScriptFieldDepth || !layout.nestedElement)
            return;
        TransferNestedArray(place, context.depth + 1);
        break;
    case kScriptFieldUnsupportedEnum:
        ErrorString(FormatString("Unsupported enum type: %s", name));
        return;
    default:
        return;
    }
    // Reached only when the elements were handled, so the early returns leave a null list field
    // null. For a list that was there before, this stores the same reference again.
    if (list != nullptr)
        SetReferenceField(context.instance, field, list);
}

template<class TransferFunction>
template<class Native>
void ScriptFieldWalk<TransferFunction>::TransferPlainArray(const ArrayPlace& place, bool isBool)
{
    // Plain elements hold no references, so a remap has nothing to do.
    if constexpr (kRemapping)
    {
        (void)place;
        (void)isBool;
        return;
    }
    const size_t elementSize = size_t(mono_class_array_element_size(place.elementClass));
    // The elements are copied as raw bytes below, in steps of the managed size; with another
    // native size, reads would land on the wrong elements or run past the array.
    if (elementSize != sizeof(Native))
    {
        ErrorString(FormatString("The elements of field '%s' are %d bytes, not the %d bytes of their stored form",
                                 place.name, int(elementSize), int(sizeof(Native))));
        return;
    }
    if constexpr (kReading && IsRawCopyTransferType<Native>())
    {
        // Read straight into the fresh managed array: a 256 KB float[] read
        // through a native array of its own cost a third more (its
        // allocation, zero fill and second copy) on top of the managed
        // allocation. An array held by a resource image takes the general way.
        if (place.owner != nullptr && m_Transfer.GetCachedReader().GetActiveResourceImage() == nullptr)
        {
            const size_t count = m_Transfer.ReadArrayCount(MinimumStreamSize<Native>());
            MonoArray* array = mono_array_new(mono_domain_get(), place.elementClass, uintptr_t(count));
            if (count != 0)
            {
                char* storage = ElementStorage(array, elementSize);
                // The size check above makes this exact: 3 elements of 12 bytes read 36 bytes into
                // storage for 36.
                m_Transfer.ReadDirect(storage, count * elementSize);
                if (isBool)
                    for (size_t i = 0; i < count; ++i)
                        storage[i] = storage[i] != 0 ? 1 : 0;
            }
            // One-byte elements can end at any position, so after 5 of them the stream has to be
            // aligned for the next field.
            if constexpr (std::is_same<Native, uint8_t>::value)
                m_Transfer.Align();
            InstallArray(place, array, count);
            return;
        }
    }
    // Stays empty when describing, which is enough for the node.
    dynamic_array<Native> values(kMemMono);
    if constexpr (kWriting)
    {
        MonoArray* array = GetArray(place);
        const size_t count = StoredElementCount(place, array);
        // Written straight from the managed storage: the array is held on
        // this stack, so the collector keeps it in place.
        if (count != 0)
        {
            Native* storage = reinterpret_cast<Native*>(ElementStorage(array, elementSize));
            values.assign_external(storage, storage + count);
        }
    }
    m_Transfer.Transfer(values, place.name, place.metaFlags);
    if constexpr (kReading)
    {
        // The elements have already left the stream, so it stays in step even though there is
        // nowhere to put them.
        if (place.owner == nullptr)
            return;
        // Sized to the exact count, so a list read this way has no spare capacity.
        MonoArray* array = mono_array_new(mono_domain_get(), place.elementClass, uintptr_t(values.size()));
        if (!values.empty())
        {
            char* storage = ElementStorage(array, elementSize);
            // A raw copy is allowed because these element types contain no managed references;
            // string and object elements go through mono_array_setref instead.
            std::memcpy(storage, static_cast<const void*>(values.data()), values.size() * elementSize);
            if (isBool)
                for (size_t i = 0; i < values.size(); ++i)
                    storage[i] = storage[i] != 0 ? 1 : 0;
        }
        InstallArray(place, array, values.size());
    }
}

// Each text is converted on its own between managed and native form, as managed strings cannot be
// handed to the transfer in place.
template<class TransferFunction>
void ScriptFieldWalk<TransferFunction>::TransferStringArray(const ArrayPlace& place)
{
    if constexpr (kRemapping)
    {
        (void)place;
        return;
    }
    std::vector<std::string> texts;
    if constexpr (kWriting)
    {
        MonoArray* array = GetArray(place);
        const size_t count = StoredElementCount(place, array);
        texts.resize(count);
        for (size_t i = 0; i < count; ++i)
            texts[i] = ManagedStringToUtf8(mono_array_get(array, MonoString*, i));
    }
    m_Transfer.Transfer(texts, place.name, place.metaFlags);
    if constexpr (kReading)
    {
        if (place.owner == nullptr)
            return;
        MonoArray* array = mono_array_new(mono_domain_get(), place.elementClass, uintptr_t(texts.size()));
        // Creating a string can trigger a collection; the array is held on this stack meanwhile,
        // and setref runs the write barrier for each stored string.
        for (size_t i = 0; i < texts.size(); ++i)
            mono_array_setref(array, i, NewManagedStringFromBytes(texts[i].data(), texts[i].size()));
        InstallArray(place, array, texts.size());
    }
}

// Works in two steps: the IDs of the current elements go into a native array, the transfer works
// on that, and wrappers for the resulting IDs are put back. Writing stops after the transfer, and
// a read starts without the old elements.
template<class TransferFunction>
void ScriptFieldWalk<TransferFunction>::TransferReferenceArray(const ArrayPlace& place)
{
    if constexpr (kDescribing)
    {
        // Builds by hand the nodes of a native vector, named field, "Array" and "data", so that
        // the element node can carry the script's declared type name.
        m_Transfer.BeginTransfer(place.name, "vector", nullptr, place.metaFlags);
        m_Transfer.BeginArrayTransfer("Array", "Array", 0);
        PPtr<Object> element;
        TransferReferenceID(element, "data", 0, place.elementClass, nullptr);
        m_Transfer.EndArrayTransfer();
        m_Transfer.EndTransfer();
        return;
    }

    dynamic_array<PPtr<Object>> references(kMemMono);
    MonoArray* array = GetArray(place);
    if constexpr (!kReading)
    {
        const size_t count = StoredElementCount(place, array);
        // Null elements keep the default reference, so positions and count survive the round trip.
        references.resize_filled(count, PPtr<Object>());
        for (size_t i = 0; i < count; ++i)
        {
            MonoObject* element = mono_array_get(array, MonoObject*, i);
            if (element != nullptr && HasManagedObjectLayout())
                references[i].SetInstanceID(GetInstanceIDOfWrapper(element));
        }
    }
    if constexpr (kRemapping)
    {
        // Elements are remapped one by one, without the array around them, so the field's flags
        // have to be pushed for them.
        m_Transfer.PushMetaFlag(place.metaFlags);
        for (PPtr<Object>& reference : references)
            m_Transfer.Transfer(reference, "data");
        m_Transfer.PopMetaFlag();
        if (!m_Transfer.StoresResults() || place.owner == nullptr)
            return;
        // Happens only with no references gathered; the field then ends up with an empty array
        // instead of null.
        if (array == nullptr)
            array = mono_array_new(mono_domain_get(), place.elementClass, 0);
    }
    else
    {
        m_Transfer.Transfer(references, place.name, place.metaFlags);
        if (kWriting || place.owner == nullptr)
            return;
        array = mono_array_new(mono_domain_get(), place.elementClass, uintptr_t(references.size()));
    }
    // A read fills a new array, a remap writes into the one the IDs came from, whose length is at
    // least the count gathered. An element of the wrong class becomes null and the others keep
    // their places.
    for (size_t i = 0; i < references.size(); ++i)
        mono_array_setref(array, i, ManagedObjectForID(references[i].GetInstanceID(), place.elementClass, place.name));
    InstallArray(place, array, references.size());
}

// The index must lie within the array. As with single nested classes, an empty slot gets a
// constructed object and the walk follows the declared element class, not the class of the object
// in the slot.
template<class TransferFunction>
void ScriptFieldWalk<TransferFunction>::TransferNestedElement(MonoArray* array, size_t index, MonoClass* elementClass,
                                                              int depth)
{
    MonoObject* element = mono_array_get(array, MonoObject*, index);
    if (element == nullptr)
    {
        element = NewConstructedObject(elementClass);
        mono_array_setref(array, index, element);
    }
    TransferFields(MakeContext(element, elementClass, depth));
}

// Elements are stored inline after a count. A read may refill the present objects, while writing
// and remapping visit the elements where they are.
template<class TransferFunction>
void ScriptFieldWalk<TransferFunction>::TransferNestedArray(const ArrayPlace& place, int depth)
{
    if constexpr (kDescribing)
    {
        m_Transfer.BeginTransfer(place.name, mono_class_get_name(place.elementClass), nullptr, place.metaFlags);
        m_Transfer.BeginArrayTransfer("Array", "Array", 0);
        m_Transfer.BeginTransfer("data", "Generic Mono", nullptr, 0);
        // The element has no instance, so only its layout is walked and the null owner is passed
        // down to the fields inside.
        TransferFields(MakeContext(nullptr, place.elementClass, depth));
        m_Transfer.EndTransfer();
        m_Transfer.EndArrayTransfer();
        m_Transfer.EndTransfer();
        return;
    }

    MonoArray* array = GetArray(place);
    if constexpr (kReading)
    {
        int32_t count = 0;
        m_Transfer.TransferArraySize(count);
        const size_t left = m_Transfer.GetCachedReader().GetBytesLeft();
        // Takes an element to need at least one byte: with 40 bytes left a count of 41 is refused
        // before anything that large is allocated, while 40 passes.
        if (count < 0 || size_t(count) > left)
        {
            ErrorString(FormatString("The stored array '%s' has %d elements, more than its record can hold; the "
                                     "script's remaining fields are not read",
                                     place.name, count));
            InstallArray(place, mono_array_new(mono_domain_get(), place.elementClass, 0), 0);
            // The position of the next field is unknown after a bad count, so the flag ends every
            // level of the walk, not just this array.
            m_Stopped = true;
            return;
        }
        // With an equal length the array and its objects are kept and refilled, so members that
        // are not stored keep their values. For a list the backing array's length counts: with
        // capacity 4 and 3 items, reading 4 reuses it and reading 3 allocates a new one.
        if (array == nullptr || GetMonoArrayLength(array) != size_t(count))
        {
            array = mono_array_new(mono_domain_get(), place.elementClass, uintptr_t(count));
            // Installed with empty slots, which TransferNestedElement then fills with constructed
            // objects one by one.
            InstallArray(place, array, size_t(count));
        }
        else if (place.count != nullptr)
        {
            *place.count = count;
        }
        // A bad count inside an element ends this loop too; the elements after it stay as they
        // are, null in a new array.
        for (int32_t i = 0; i < count && !m_Stopped; ++i)
            TransferNestedElement(array, size_t(i), place.elementClass, depth);
        return;
    }

    // For a list this leaves out the unused slots of the backing array, which would otherwise be
    // filled with new objects.
    const size_t count = StoredElementCount(place, array);
    if constexpr (kWriting)
        m_Transfer.TransferArraySize(int32_t(count));
    if constexpr (kRemapping)
        m_Transfer.PushMetaFlag(place.metaFlags);
    for (size_t i = 0; i < count; ++i)
        TransferNestedElement(array, i, place.elementClass, depth);
    if constexpr (kRemapping)
        m_Transfer.PopMetaFlag();
}
} // namespace

// Does nothing, and moves no stream, without an instance, a class or a manager. klass decides
// which levels are walked, so it should be the class of the instance or one of its bases.
template<class TransferFunction>
void TransferScriptInstance(TransferFunction& transfer, MonoObject* instance, MonoClass* klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (instance == nullptr || klass == nullptr || manager == nullptr)
        return;
    ScriptFieldWalk<TransferFunction> walk(transfer, manager->GetCommonClasses(), manager->GetScriptFieldLayouts());
    walk.TransferFields(walk.MakeContext(instance, klass, 0));
}

// The template's body is visible only in this file, so each transfer type that callers use needs
// its instantiation here; a further one would also need its place among the walk's four constants.
template void TransferScriptInstance<BinaryWriteTransfer>(BinaryWriteTransfer&, MonoObject*, MonoClass*);
template void TransferScriptInstance<BinaryReadTransfer>(BinaryReadTransfer&, MonoObject*, MonoClass*);
template void TransferScriptInstance<PPtrRemapTransfer>(PPtrRemapTransfer&, MonoObject*, MonoClass*);
template void TransferScriptInstance<TypeTreeTransfer>(TypeTreeTransfer&, MonoObject*, MonoClass*);
