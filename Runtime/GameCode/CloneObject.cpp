/*
 * Copies an object, or a game object with everything below it, in two phases. The first creates
 * the copies and records each source and copy ID in the table. The second writes each source to
 * memory, reads the bytes into its copy and remaps the copy's pointers through that table. The
 * table has to be complete before the second phase, since a pointer may lead to any object of the
 * hierarchy. Naming and placing follow, and the wake-up comes last.
 */
#include "Runtime/GameCode/CloneObject.h"

#include "Runtime/BaseClasses/ComponentScripting.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/SerializeTransfer/MemoryCacheReader.h"
#include "Runtime/SerializeTransfer/MemoryCacheWriter.h"
#include "Runtime/SerializeTransfer/PPtrRemapTransfer.h"
#include "Runtime/Serialize/PostLoadQueue.h"
#include "Runtime/SerializeTransfer/TransferFlags.h"
#include "Runtime/Serialize/TransferObjectBytes.h"

#include <string>

using Orrex::Component;
using Orrex::GameObject;

namespace
{
const int kClonePostLoadMode = 4;
const size_t kReservedPairs = 64;

// Points every pointer at a source object of the table at its copy.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table) : m_Table(table) {}
    int RemapID(int instanceID, int) override
    {
        TempRemapTable::const_iterator found = m_Table.find(instanceID);
        // An ID without a pair comes back unchanged, which keeps outside objects shared: with the
        // single pair (10, 90), 10 becomes 90 and 25 stays 25.
        return found != m_Table.end() ? found->second : instanceID;
    }

private:
    const TempRemapTable& m_Table;
};

// A fresh object of the source's class; a script behaviour is bound to the
// source's script before its fields are read, as its fields depend on it.
Object* ProduceClone(Object& source)
{
    Object* clone = Object::CreateByClassID(source.GetClassID(), 0, kMemBaseObject, kCreateObjectDefault);
    if (clone == nullptr)
        return nullptr;
    Component* behaviour = DynamicObjectCast<Component>(clone);
    // The clone has the source's class, so a clone that is a Component proves that the source is
    // one too; the static cast below relies on this.
    if (behaviour != nullptr && IsScriptBehaviour(*behaviour))
        if (ComponentScripting* scripting = GetComponentScripting())
            scripting->SetBehaviourScript(*behaviour, GetScriptOfBehaviour(static_cast<Component&>(source)));
    return clone;
}

// Copies of the game object, its components and (through the transform) its
// children, linked the way the sources are; the copy's transform, or null.
Transform* CollectAndProduceGameObjectHierarchy(GameObject& gameObject, Transform* transform, TempRemapTable& table)
{
    GameObject* clone = static_cast<GameObject*>(
        Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    table.insert(gameObject.GetInstanceID(), clone->GetInstanceID());

    const int componentCount = gameObject.GetComponentCount();
    // The slots are made first so that each copy lands at its source's index. A null component, or
    // one that can't be created, is skipped without shifting the others.
    clone->ResizeComponentsForCloning(componentCount);
    for (int i = 0; i < componentCount; ++i)
    {
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component == nullptr)
            continue;
        Component* copy = static_cast<Component*>(ProduceClone(*component));
        if (copy == nullptr)
            continue;
        clone->SetComponentAtIndexForCloning(i, gameObject.GetComponentClassIDAtIndex(i), *copy);
        table.insert(component->GetInstanceID(), copy->GetInstanceID());
    }

    // The game object and its components are already in the table here; null only tells the caller
    // that there is no transform to link to a parent.
    if (transform == nullptr)
        return nullptr;
    Transform* cloneTransform = clone->GetTransformComponent();
    if (cloneTransform == nullptr)
        return nullptr;
    const int childCount = transform->GetChildrenCount();
    cloneTransform->ResizeChildrenForCloning(childCount);
    for (int i = 0; i < childCount; ++i)
    {
        Transform* child = transform->GetChild(i);
        GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (childObject == nullptr)
            continue;
        // The child's whole subtree is built before it is linked, so the recursion goes as deep as
        // the hierarchy.
        if (Transform* childClone = CollectAndProduceGameObjectHierarchy(*childObject, child, table))
            cloneTransform->SetChildForCloning(i, *childClone);
    }
    return cloneTransform;
}

// The game object itself, or the game object a component is on; null otherwise.
GameObject* GameObjectOf(Object& object)
{
    if (GameObject* gameObject = DynamicObjectCast<GameObject>(&object))
        return gameObject;
    if (Component* component = DynamicObjectCast<Component>(&object))
        return component->GetGameObjectPtr();
    return nullptr;
}

void CollectAndProduceClonedIsland(Object& object, TempRemapTable& table)
{
    table.reserve(kReservedPairs);
    // A component that is on no game object gives null here and is copied alone below.
    if (GameObject* gameObject = GameObjectOf(object))
    {
        CollectAndProduceGameObjectHierarchy(*gameObject, gameObject->GetTransformComponent(), table);
        return;
    }
    if (Object* clone = ProduceClone(object))
        table.insert(object.GetInstanceID(), clone->GetInstanceID());
}

void AppendCloneSuffix(Object& clone)
{
    // The suffix is added on every copy, so a copy of "Box(Clone)" is named "Box(Clone)(Clone)".
    const std::string name = std::string(clone.GetName()) + "(Clone)";
    clone.SetName(name.c_str());
}
} // namespace

Object* CloneObjectImpl(Object* object, TempRemapTable& table)
{
    if (object == nullptr)
        return nullptr;
    // The loop below handles every pair in the table, not just those added here, so callers pass
    // an empty table.
    CollectAndProduceClonedIsland(*object, table);

    // One writer serves every object: each is written from position 0, and
    // completing the write trims the blocks to what that object needed.
    BlockMemoryCacheWriter writer(kMemSerializationTemp);
    RemapFunctorTempRemapTable functor(table);
    PPtrRemapTransfer remap(&functor, kCloningCopy, true);
    for (const TempRemapTable::value_type& pair : table)
    {
        Object* source = ResolveInstanceID(pair.first);
        Object* clone = ResolveInstanceID(pair.second);
        if (source == nullptr || clone == nullptr)
            continue;
        size_t size = 0;
        // The blocks are reused from object to object, so size is what confines the reader to the
        // bytes of this one.
        WriteObjectToCache(*source, kCloningCopy, writer, &size);
        MemoryCacherReadBlocks reader(writer.GetBlocks(), size, BlockMemoryCacheWriter::kBlockSize);
        ReadObjectFromCache(*clone, kCloningCopy, reader, size, nullptr);
        if (GameObject* gameObject = DynamicObjectCast<GameObject>(clone))
            gameObject->SetActiveFlagForCloning(true);
        // Comes after the read, which brings in the pointers as the source holds them.
        clone->TransferRemap(remap);
    }

    // Looks up the object asked for, so cloning a component returns the component's copy and not
    // its game object. Null when no copy of it was made.
    TempRemapTable::const_iterator found = table.find(object->GetInstanceID());
    return found != table.end() ? ResolveInstanceID(found->second) : nullptr;
}

Object* InstantiateObject(Object* object, const Vector3f& position, const Quaternionf& rotation,
                          TempRemapTable& table)
{
    Object* clone = CloneObjectImpl(object, table);
    if (clone == nullptr)
        return nullptr;
    AppendCloneSuffix(*clone);
    GameObject* gameObject = GameObjectOf(*clone);
    if (gameObject == nullptr)
        return clone;
    if (Transform* transform = gameObject->GetTransformComponent())
    {
        // Placed after the data copy, which would otherwise overwrite these values with the
        // source's own.
        transform->SetPosition(position);
        transform->SetRotationSafe(rotation);
    }
    return clone;
}

Object* InstantiateObject(Object* object, const Vector3f& position, const Quaternionf& rotation)
{
    TempRemapTable table;
    Object* clone = InstantiateObject(object, position, rotation, table);
    // Runs last, so that the post-load steps meet copies that are already filled, named and
    // placed. For a null object the table is empty and nothing is woken.
    AwakeAndActivateClonedObjects(table);
    return clone;
}

Object* CloneObject(Object* object)
{
    TempRemapTable table;
    Object* clone = CloneObjectImpl(object, table);
    if (clone != nullptr)
        AppendCloneSuffix(*clone);
    AwakeAndActivateClonedObjects(table);
    return clone;
}

void AwakeAndActivateClonedObjects(const TempRemapTable& table)
{
    PostLoadQueue queue;
    queue.Reserve(table.size());
    // All copies are queued before the first post-load step runs, so the queue can order them
    // across the whole hierarchy rather than in table order.
    for (const TempRemapTable::value_type& pair : table)
    {
        Object* clone = ResolveInstanceID(pair.second);
        if (clone == nullptr)
            continue;
        clone->SetHideFlags(0);
        queue.Add(*clone);
    }
    queue.PostLoadAll(kClonePostLoadMode);
}
