#pragma once
// Registration of a real engine class. In the class's source file:
//
//   IMPLEMENT_CLASS(NamedObject)
//   IMPLEMENT_CLASS_WITH_CALLBACKS(Camera, &Camera::InitializeClass, &Camera::CleanupClass)
//
// Either defines RegisterClass_<Name>, which RegisterAllClasses calls, and
// checks at compile time that the class matches its row in ClassTable.def (ID,
// base, and that the row is no longer a placeholder). Name is the registered
// class name; for a class in a namespace, bring it in with a using-declaration
// first (using Orrex::Component;).

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassPlaceholder.h"
#include "Runtime/BaseClasses/Object.h"

#include <type_traits>

template<class T>
Object* ProduceObject(MemLabelId label, ObjectCreationMode mode)
{
    return ORREX_NEW(T, label)(label, mode);
}

// The type-registration callback of T: registers T's bases first, then T.
template<class T>
void RegisterClassTypeOf()
{
    constexpr int rowIndex = FindClassTableRowIndex(T::kClassID);
    static_assert(rowIndex >= 0, "class is not in ClassTable.def");
    constexpr ClassTableRow row = GetClassTableRow(rowIndex);
    if constexpr (T::kClassID == ClassID::Object)
    {
        Object::RegisterClassType(ClassID::Object, -1, row.name, int(sizeof(Object)), nullptr, true);
    }
    else
    {
        typedef typename T::Super Base;
        if (Object::GetClassTypeRecord(Base::kClassID) == nullptr)
            RegisterClassTypeOf<Base>();
        ObjectFactoryFunction factory = nullptr;
        if constexpr (!row.isAbstract)
            factory = &ProduceObject<T>;
        Object::RegisterClassType(T::kClassID, Base::kClassID, row.name, int(sizeof(T)), factory, row.isAbstract);
    }
    if constexpr (!std::is_abstract<T>::value)
        RegisterPlaceholderProducer(T::kClassID, &ProduceClassPlaceholder<T>, int(sizeof(ClassPlaceholder<T>)));
}

#define IMPLEMENT_CLASS(Name) IMPLEMENT_CLASS_WITH_CALLBACKS(Name, nullptr, nullptr)

#define IMPLEMENT_CLASS_WITH_CALLBACKS(Name, postInit, cleanup)                                              \
    static_assert(IsRealClassInTable(ClassID::Name),                                                         \
                  #Name " is a placeholder row in Runtime/BaseClasses/ClassTable.def: make it "              \
                        "ORREX_CLASS(..., <library>)");                                                      \
    static_assert(Name::kClassID == ClassID::Name, #Name " declares another class in DECLARE_OBJECT_CLASS"); \
    static_assert(GetClassTableRow(FindClassTableRowIndex(ClassID::Name)).baseClassID == Name::Super::kClassID,                    \
                  "the C++ base class of " #Name " is not its base in ClassTable.def");                      \
    static_assert(Name::Super::kClassID == ClassID::Object || IsRealClassInTable(Name::Super::kClassID),     \
                  "the base class of " #Name " is still a placeholder row in ClassTable.def");               \
    void RegisterClass_##Name();                                                                             \
    void RegisterClass_##Name()                                                                              \
    {                                                                                                        \
        Object::RegisterClassCallbacks(ClassID::Name, &RegisterClassTypeOf<Name>, postInit, cleanup);        \
    }
