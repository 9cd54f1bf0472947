#pragma once
// Registration of the serialization tests' classes: each is registered from
// its class callback under its ID and a name, its base class first when the
// base is not registered yet.

#include "Runtime/BaseClasses/ClassRegistration.h"

// Defined by IMPLEMENT_CLASS in the object model.
void RegisterClass_NamedObject();

template<class T>
void RegisterFixtureType(const char* name)
{
    typedef typename T::Super Base;
    if (Object::GetClassTypeRecord(Base::kClassID) == nullptr)
        RegisterClassTypeOf<Base>();
    Object::RegisterClassType(T::kClassID, Base::kClassID, name, int(sizeof(T)), &ProduceObject<T>, false);
}

// Under the class's own kClassName.
template<class T>
void RegisterNamedFixture()
{
    RegisterFixtureType<T>(T::kClassName);
}
