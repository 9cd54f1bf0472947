#pragma once
// The filter units of a game object, as the audio source and the listener
// chain them: built-in filter components and script filters, in component
// order, enabled or not (a disabled filter's unit is bypassed in the kit).

#include "Platform/soundkit/SoundKit.h"

#include <vector>

namespace Orrex
{
class GameObject;
}

// Appends the units; a built-in filter's unit is made when missing, a script
// filter only with `createScriptFilters` (else only one that exists). True
// when the list is not empty.
bool CollectFilterDSPs(Orrex::GameObject* gameObject, std::vector<SoundKit::DSP*>& units, bool createScriptFilters);
// Releases the built-in filters' units, and the script filters' with
// `includeScriptFilters`.
void CleanupFilterDSPs(Orrex::GameObject* gameObject, bool includeScriptFilters);
