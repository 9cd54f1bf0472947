#pragma once
// Engine classes made for serialization tests, registered under class IDs
// that no engine class uses. Together they hold every type the transfers
// handle.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/SerializeTransfer/TransferFlags.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Every basic type, math type, container and reference, one field each.
class AllTypesFixture : public NamedObject
{
public:
    typedef NamedObject Super;
    static constexpr int kClassID = 200;
    static constexpr const char* kClassName = "AllTypesFixture";
    int GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()

    AllTypesFixture(MemLabelId label, ObjectCreationMode mode);

    float m_Float;
    double m_Double;
    int m_Int;
    unsigned int m_UInt32;
    short m_SInt16;
    unsigned short m_UInt16;
    unsigned long m_UInt64;
    bool m_Bool;
    unsigned char m_UInt8;
    char m_Char;
    Vector2f m_Vector2;
    Vector3f m_Vector3;
    Vector4f m_Vector4;
    Quaternionf m_Rotation;
    Rectf m_Rect;
    ColorRGBAf m_Color;
    ColorRGBA32 m_Color32;
    AABB m_Bounds;
    Matrix4x4f m_Matrix;
    std::string m_Text;
    std::vector<int> m_Ints;
    std::vector<std::string> m_Words;
    dynamic_array<unsigned char> m_Bytes;
    std::map<std::string, int> m_Counts;
    std::multimap<int, std::string> m_Tags;
    std::set<int> m_Numbers;
    std::pair<int, float> m_Pair;
    PPtr<Object> m_Target;
    std::vector<PPtr<Object>> m_Targets;

protected:
    ~AllTypesFixture() override {}
};

// One int; registered as class 114 so that the script-layout message can be
// provoked without the scripting host.
class ScriptLayoutFixture : public NamedObject
{
public:
    typedef NamedObject Super;
    static constexpr int kClassID = 114;
    static constexpr const char* kClassName = "MonoBehaviour";
    int GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()

    ScriptLayoutFixture(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_Value(0) {}

    int m_Value;

protected:
    ~ScriptLayoutFixture() override {}
};

// A small scene-like object: a name, a pose, a number and a reference.
class SmallObjectFixture : public NamedObject
{
public:
    typedef NamedObject Super;
    static constexpr int kClassID = 202;
    static constexpr const char* kClassName = "SmallObjectFixture";
    int GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_SERIALIZE()

    SmallObjectFixture(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_Layer(0) {}

    Vector3f m_Position;
    Quaternionf m_Rotation;
    int m_Layer;
    PPtr<Object> m_Parent;

protected:
    ~SmallObjectFixture() override {}
};

// Registers the fixture classes and the engine's own NamedObject with its
// bases, then registerMoreClasses (engine classes a program adds), then
// finalises the class registry. Once per process, before any object is made.
void InitializeSerializeFixtureClasses(void (*registerMoreClasses)() = nullptr);

template<class TransferFunction>
void AllTypesFixture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Float, "m_Float");
    transfer.Transfer(m_Double, "m_Double");
    transfer.Transfer(m_Int, "m_Int");
    transfer.Transfer(m_UInt32, "m_UInt32");
    transfer.Transfer(m_SInt16, "m_SInt16");
    transfer.Transfer(m_UInt16, "m_UInt16");
    transfer.Transfer(m_UInt64, "m_UInt64");
    transfer.Transfer(m_Bool, "m_Bool");
    transfer.Transfer(m_UInt8, "m_UInt8");
    transfer.Transfer(m_Char, "m_Char");
    transfer.Align();
    transfer.Transfer(m_Vector2, "m_Vector2");
    transfer.Transfer(m_Vector3, "m_Vector3");
    transfer.Transfer(m_Vector4, "m_Vector4");
    transfer.Transfer(m_Rotation, "m_Rotation");
    transfer.Transfer(m_Rect, "m_Rect");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Color32, "m_Color32");
    transfer.Transfer(m_Bounds, "m_Bounds");
    transfer.Transfer(m_Matrix, "m_Matrix");
    transfer.Transfer(m_Text, "m_Text");
    transfer.Transfer(m_Ints, "m_Ints");
    transfer.Transfer(m_Words, "m_Words");
    transfer.Transfer(m_Bytes, "m_Bytes");
    transfer.Transfer(m_Counts, "m_Counts");
    transfer.Transfer(m_Tags, "m_Tags");
    transfer.Transfer(m_Numbers, "m_Numbers");
    transfer.Transfer(m_Pair, "m_Pair");
    transfer.Transfer(m_Target, "m_Target", kStrongPPtrMetaFlag);
    transfer.Transfer(m_Targets, "m_Targets");
}

template<class TransferFunction>
void SmallObjectFixture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Position, "m_Position");
    transfer.Transfer(m_Rotation, "m_Rotation");
    transfer.Transfer(m_Layer, "m_Layer");
    transfer.Transfer(m_Parent, "m_Parent");
}

template<class TransferFunction>
void ScriptLayoutFixture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
}
