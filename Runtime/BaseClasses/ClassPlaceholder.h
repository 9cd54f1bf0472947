#pragma once
// Stand-ins for the classes of ClassTable.def that are still placeholder rows:
// each is registered with its row's ID, name, base and kind, and a concrete
// one produces a ClassPlaceholder of its nearest real ancestor, which answers
// the placeholder's class ID. A placeholder TimeManager is therefore a real
// GlobalGameManager in C++, a placeholder Transform whatever its nearest real
// base is. Once every row is real, this file goes.

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassTableStatus.h"
#include "Runtime/BaseClasses/Object.h"

template<class T>
class ClassPlaceholder : public T
{
public:
    ClassPlaceholder(int classID, MemLabelId label, ObjectCreationMode mode) : T(label, mode), m_ClassID(classID) {}
    int GetClassID() const override { return m_ClassID; }

protected:
    ~ClassPlaceholder() override {}

private:
    int m_ClassID;
};

typedef Object* (*PlaceholderProducer)(int classID, MemLabelId label, ObjectCreationMode mode);

template<class T>
Object* ProduceClassPlaceholder(int classID, MemLabelId label, ObjectCreationMode mode)
{
    return ORREX_NEW(ClassPlaceholder<T>, label)(classID, label, mode);
}

// Called by the type registration of every real class that C++ can instantiate.
void RegisterPlaceholderProducer(int classID, PlaceholderProducer producer, int size);

// The type registration of a placeholder row; registers its bases first.
void RegisterPlaceholderClassType(int classID, ObjectFactoryFunction factory);
// A ClassPlaceholder of the nearest ancestor that has a producer; null when none has.
Object* ProducePlaceholderObject(int classID, MemLabelId label, ObjectCreationMode mode);

template<int ClassIDValue>
Object* ProducePlaceholder(MemLabelId label, ObjectCreationMode mode)
{
    return ProducePlaceholderObject(ClassIDValue, label, mode);
}

template<int ClassIDValue>
void RegisterPlaceholderTypeOf()
{
    constexpr int rowIndex = FindClassTableRowIndex(ClassIDValue);
    static_assert(IsPlaceholderClassInTable(ClassIDValue), "not a placeholder row");
    RegisterPlaceholderClassType(ClassIDValue,
                                 GetClassTableRow(rowIndex).isAbstract ? nullptr : &ProducePlaceholder<ClassIDValue>);
}
