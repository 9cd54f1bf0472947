/*
 * Walks a game object's components in index order to gather or release their kit units. Collecting
 * may create units on the way, through AudioFilter::GetOrCreateDSP or the script filter lookup;
 * the caller then does the chaining. Cleaning up goes through the Cleanup of the filter that owns
 * the unit, so no pointer to a released unit stays behind in a built-in filter.
 */
#include "Runtime/Audio/AudioFilterChain.h"

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"

bool CollectFilterDSPs(Orrex::GameObject* gameObject, std::vector<SoundKit::DSP*>& units, bool createScriptFilters)
{
    if (gameObject == nullptr)
        return false;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Orrex::Component* component = gameObject->GetComponentAtIndex(i);
        if (component == nullptr)
            continue;
        SoundKit::DSP* unit = nullptr;
        if (component->IsDerivedFrom(ClassID::AudioFilter))
            unit = static_cast<AudioFilter*>(component)->GetOrCreateDSP();
        // A built-in filter whose unit the kit refused also gets here, fails this class test and
        // is left out.
        if (unit == nullptr && component->IsDerivedFrom(ClassID::MonoBehaviour))
        {
            MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(component);
            unit = createScriptFilters ? GetAudioCustomFilterDSP(behaviour) : GetExistingAudioCustomFilter(behaviour);
        }
        if (unit != nullptr)
            units.push_back(unit);
    }
    // Earlier entries count too: a list that already held one unit gives true even when this
    // object adds none.
    return !units.empty();
}

void CleanupFilterDSPs(Orrex::GameObject* gameObject, bool includeScriptFilters)
{
    if (gameObject == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Orrex::Component* component = gameObject->GetComponentAtIndex(i);
        if (component == nullptr)
            continue;
        if (component->IsDerivedFrom(ClassID::AudioFilter))
            static_cast<AudioFilter*>(component)->Cleanup();
        else if (includeScriptFilters && component->IsDerivedFrom(ClassID::MonoBehaviour))
            if (AudioCustomFilter* filter = static_cast<MonoBehaviour*>(component)->GetAudioCustomFilter())
                filter->Cleanup();
    }
}
