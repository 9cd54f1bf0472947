#include "Runtime/BaseClasses/ClassPlaceholder.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

namespace
{
struct ProducerEntry
{
    PlaceholderProducer producer;
    int size;
};

map_labeled<int, ProducerEntry>& Producers()
{
    static map_labeled<int, ProducerEntry> producers;
    return producers;
}

// The producer of classID itself or of its nearest registered ancestor.
const ProducerEntry* NearestProducerFrom(int classID)
{
    for (const ClassTypeRecord* r = Object::GetClassTypeRecord(classID); r != nullptr; r = r->base)
    {
        auto found = Producers().find(r->classID);
        if (found != Producers().end())
            return &found->second;
    }
    return nullptr;
}

void RunTypeRegistrationOf(int classID)
{
    // Called directly, so a chain of bases ends here without needing callbacks for class 0.
    if (classID == ClassID::Object)
    {
        RegisterClassTypeOf<Object>();
        return;
    }
    const ClassCallbacks* callbacks = Object::GetClassCallbacks(classID);
    if (callbacks != nullptr && callbacks->typeRegistration != nullptr)
        callbacks->typeRegistration();
}
} // namespace

void RegisterPlaceholderProducer(int classID, PlaceholderProducer producer, int size)
{
    Producers()[classID] = ProducerEntry{producer, size};
}

void RegisterPlaceholderClassType(int classID, ObjectFactoryFunction factory)
{
    const ClassTableRow* row = FindClassTableRow(classID);
    if (row == nullptr)
        return;
    // Must precede the walk and RegisterClassType, which looks the base up once: a base registered
    // later would leave this class without its link.
    if (Object::GetClassTypeRecord(row->baseClassID) == nullptr)
        RunTypeRegistrationOf(row->baseClassID);
    const ProducerEntry* producer = NearestProducerFrom(row->baseClassID);
    Object::RegisterClassType(classID, row->baseClassID, row->name, producer != nullptr ? producer->size : 0, factory,
                              row->isAbstract);
}

Object* ProducePlaceholderObject(int classID, MemLabelId label, ObjectCreationMode mode)
{
    const ClassTypeRecord* record = Object::GetClassTypeRecord(classID);
    // The search starts at the base, but the producer is given the placeholder's own classID to
    // answer.
    const ProducerEntry* producer = record != nullptr && record->base != nullptr ? NearestProducerFrom(record->base->classID) : nullptr;
    return producer != nullptr ? producer->producer(classID, label, mode) : nullptr;
}
