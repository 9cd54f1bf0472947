/*
 * Gives AllTypesFixture its start values and registers the serialization fixtures with the object
 * model. Registration runs once, before any object is made, and ends by finalising the registry.
 */
#include "SerializeFixtureClasses.h"

#include "FixtureRegistration.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_OBJECT_SERIALIZE(AllTypesFixture)
IMPLEMENT_OBJECT_SERIALIZE(ScriptLayoutFixture)
IMPLEMENT_OBJECT_SERIALIZE(SmallObjectFixture)

AllTypesFixture::AllTypesFixture(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
    , m_Float(0.0f)
    , m_Double(0.0)
    , m_Int(0)
    , m_UInt32(0)
    , m_SInt16(0)
    , m_UInt16(0)
    , m_UInt64(0)
    , m_Bool(false)
    , m_UInt8(0)
    , m_Char(0)
    , m_Bytes(kMemSerialization)
    , m_Pair(0, 0.0f)
{
    // Set in the body because the matrix gets its identity value from a call, not from a
    // constructor argument.
    m_Matrix.SetIdentity();
}

void InitializeSerializeFixtureClasses(void (*registerMoreClasses)())
{
    RegisterMaximumClassID(kClassIDCount);
    RegisterClass_NamedObject();
    Object::RegisterClassCallbacks(AllTypesFixture::kClassID, &RegisterNamedFixture<AllTypesFixture>, nullptr, nullptr);
    Object::RegisterClassCallbacks(ScriptLayoutFixture::kClassID, &RegisterNamedFixture<ScriptLayoutFixture>, nullptr,
                                   nullptr);
    Object::RegisterClassCallbacks(SmallObjectFixture::kClassID, &RegisterNamedFixture<SmallObjectFixture>, nullptr,
                                   nullptr);
    // Extra classes have to register before the registry is finalised below; null, the default,
    // adds none.
    if (registerMoreClasses != nullptr)
        registerMoreClasses();
    Object::FinalizeClassRegistry();
}
