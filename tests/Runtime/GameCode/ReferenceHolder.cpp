/*
 * Registers the test behaviour in two stages: a static initialiser enters a callback, and that
 * callback later registers the type itself. The rest creates holders, logs their post-load steps
 * and lists their target IDs.
 */
#include "ReferenceHolder.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_OBJECT_SERIALIZE(ReferenceHolder)

namespace
{
void RegisterReferenceHolderType()
{
    // The base type is registered first if it has no record yet, and the check avoids registering
    // it a second time.
    if (Object::GetClassTypeRecord(ClassID::Behaviour) == nullptr)
        RegisterClassTypeOf<Behaviour>();
    Object::RegisterClassType(ReferenceHolder::kClassID, ClassID::Behaviour, "ReferenceHolder",
                              int(sizeof(ReferenceHolder)), &ProduceObject<ReferenceHolder>, false);
}

// The comma expression discards the call's result and yields true, giving the constant a value
// while the call does the work.
const bool g_Registered =
    (Object::RegisterClassCallbacks(ReferenceHolder::kClassID, &RegisterReferenceHolderType, nullptr, nullptr), true);
} // namespace

ReferenceHolder::ReferenceHolder(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_Value(0)
{
}

void ReferenceHolder::PostLoad(int mode)
{
    Super::PostLoad(mode);
    PostLoads().push_back(std::make_pair(GetInstanceID(), mode));
}

ReferenceHolder& ReferenceHolder::AddTo(Orrex::GameObject& gameObject)
{
    return static_cast<ReferenceHolder&>(*ProduceComponent(gameObject, kClassID, nullptr, nullptr));
}

std::vector<std::pair<int, int>>& ReferenceHolder::PostLoads()
{
    // Built on the first call, so it does not depend on the order of static initialisation between
    // files. Nothing here empties it, so entries add up across tests.
    static std::vector<std::pair<int, int>> postLoads;
    return postLoads;
}

std::vector<int> ReferenceHolder::TargetIDs() const
{
    std::vector<int> ids;
    for (const PPtr<Object>& target : m_Targets)
        ids.push_back(target.GetInstanceID());
    return ids;
}
