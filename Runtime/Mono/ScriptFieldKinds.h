#pragma once
// The decisions of the script field walk that do not depend on the transfer
// kind: which fields of a class level are stored and in which form. One set
// of answers for writing, reading, remapping and describing, so that the
// four cannot drift apart. Free of shared state except the loaded-assembly
// lookup of the nested-class test (main thread or an attached thread).

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoTypes.h"

// Type-tree meta flags of stored script fields.
const int kScriptFieldMetaFlags = 0x800;
const int kScriptByteFieldMetaFlags = 0x900;
// Levels deeper than this end at their first nested-class field.
const int kMaxScriptFieldDepth = 7;

enum ScriptFieldKind
{
    kScriptFieldNotStored,
    kScriptFieldUnsupportedEnum,
    kScriptFieldBool,
    kScriptFieldByte,
    kScriptFieldInt,
    kScriptFieldFloat,
    kScriptFieldDouble,
    kScriptFieldString,
    kScriptFieldVector2,
    kScriptFieldVector3,
    kScriptFieldVector4,
    kScriptFieldRect,
    kScriptFieldQuaternion,
    kScriptFieldMatrix4x4,
    kScriptFieldBounds,
    kScriptFieldColor,
    kScriptFieldColor32,
    kScriptFieldLayerMask,
    kScriptFieldByteEnum,
    kScriptFieldIntEnum,
    // A class with an engine class ID (an engine object or a script).
    kScriptFieldReference,
    kScriptFieldAnimationCurve,
    // Any other class: a nested class when it passes the nested-class test.
    kScriptFieldClass,
    kScriptFieldArray,
    kScriptFieldList,
};

struct ScriptFieldType
{
    ScriptFieldKind kind;
    // The value type, class or enum the kind was decided by; for arrays and
    // lists the element class.
    MonoClass* klass;
};

// The stored form of a field of that type.
ScriptFieldType ClassifyScriptFieldType(MonoType* type, const CommonScriptingClasses& common);
// The stored form of an array or list element of that class: the kinds
// above except double, Bounds, AnimationCurve (unless it is a nested
// class), arrays and lists.
ScriptFieldType ClassifyScriptArrayElement(MonoClass* elementClass, const CommonScriptingClasses& common);

// Static, read-only and not-serialized fields never are; non-public ones
// (private, internal, protected) only with serializePrivate or an attribute
// that is or derives from SerializeField.
bool IsStoredScriptField(MonoClassField* field, bool serializePrivate, const CommonScriptingClasses& common);
// The class itself carries SerializePrivateVariables.
bool ClassSerializesPrivateFields(MonoClass* klass, const CommonScriptingClasses& common);
// Serializable, not from the core library, from an assembly the scripting
// host loaded.
bool PassesNestedClassTest(MonoClass* klass);
