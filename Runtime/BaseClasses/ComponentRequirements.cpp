/*
 * Answers which components a class needs beside it and whether a class may repeat on one game
 * object. The rules are written as class names; the first query resolves them through the class
 * registry and spreads each requirement over the derived classes. Later queries are plain map
 * lookups by class ID in the same static tables.
 */
#include "Runtime/BaseClasses/ComponentRequirements.h"

#include "Runtime/BaseClasses/Object.h"

#include <algorithm>

namespace
{
struct RequirementRule
{
    // Names are resolved when the tables are built, and a rule is dropped if either of its classes
    // is not registered.
    const char* component;
    const char* required;
};

// Applied in this order; each rule also covers every class derived from the first.
const RequirementRule kRequirementRules[] = {
    {"Renderer", "Transform"},
    {"MeshFilter", "Transform"},
    {"ParticleAnimator", "Transform"},
    {"EllipsoidParticleEmitter", "Transform"},
    {"WorldParticleCollider", "Transform"},
    {"ParticleSystem", "Transform"},
    {"ParticleSystemRenderer", "Transform"},
    {"Camera", "Transform"},
    {"Light", "Transform"},
    {"Rigidbody", "Transform"},
    {"GUIElement", "Transform"},
    {"AudioSource", "Transform"},
    {"AudioListener", "Transform"},
    {"AudioReverbZone", "Transform"},
    {"AudioLowPassFilter", "AudioBehaviour"},
    {"AudioEchoFilter", "AudioBehaviour"},
    {"AudioDistortionFilter", "AudioBehaviour"},
    {"AudioReverbFilter", "AudioBehaviour"},
    {"AudioHighPassFilter", "AudioBehaviour"},
    {"AudioChorusFilter", "AudioBehaviour"},
    {"TextMesh", "Transform"},
    {"Collider", "Transform"},
    {"Joint", "Rigidbody"},
    {"ConstantForce", "Rigidbody"},
    {"FlareLayer", "Camera"},
    {"GUILayer", "Camera"},
    {"Halo", "Transform"},
    {"Cloth", "Transform"},
    {"ClothRenderer", "InteractiveCloth"},
    {"SkinnedCloth", "SkinnedMeshRenderer"},
};

// Unlike the rules above, an entry is not spread to derived classes, so each joint class has to be
// listed itself.
const char* const kAllowMultiple[] = {
    "HingeJoint", "FixedJoint", "CharacterJoint", "ConfigurableJoint",
    "AudioSource", "Skybox", "MonoBehaviour", "NetworkView",
};

struct RequirementTables
{
    map_labeled<int, RequiredComponentList> required;
    map_labeled<int, bool> allowMultiple;
};

// Keeps each list ascending and free of duplicates: lower_bound finds the place, and an equal
// entry there means nothing is inserted. Adding 20 to {4, 54} gives {4, 20, 54}; adding it again
// changes nothing.
void AddRequirement(RequirementTables& tables, int classID, int requiredClassID)
{
    vector_labeled<int> derived;
    Object::FindAllDerivedClasses(classID, derived, false);
    for (int target : derived)
    {
        RequiredComponentList& list = tables.required[target];
        RequiredComponentList::iterator position = std::lower_bound(list.begin(), list.end(), requiredClassID);
        if (position == list.end() || *position != requiredClassID)
            list.insert(position, requiredClassID);
    }
}

RequirementTables& BuildComponentRequirements()
{
    static RequirementTables tables;
    // Emptied first, so that a call always builds from scratch and does not add to earlier
    // contents.
    tables.required.clear();
    tables.allowMultiple.clear();
    for (const RequirementRule& rule : kRequirementRules)
    {
        const int classID = Object::GetClassIDByName(rule.component);
        const int requiredClassID = Object::GetClassIDByName(rule.required);
        if (classID >= 0 && requiredClassID >= 0)
            AddRequirement(tables, classID, requiredClassID);
    }
    for (const char* name : kAllowMultiple)
    {
        const int classID = Object::GetClassIDByName(name);
        if (classID >= 0)
            tables.allowMultiple[classID] = true;
    }
    return tables;
}

const RequirementTables& GetRequirementTables()
{
    // The static reference runs the build once, on the first call. A class registered after that
    // gets no entries.
    static const RequirementTables& tables = BuildComponentRequirements();
    return tables;
}
} // namespace

const RequiredComponentList& GetRequiredComponents(int classID)
{
    // A shared empty list lets the function return a reference for unknown classes without
    // inserting them into the map.
    static const RequiredComponentList kNone;
    const RequirementTables& tables = GetRequirementTables();
    auto found = tables.required.find(classID);
    return found != tables.required.end() ? found->second : kNone;
}

bool DoesComponentAllowMultiple(int classID)
{
    const RequirementTables& tables = GetRequirementTables();
    auto found = tables.allowMultiple.find(classID);
    return found != tables.allowMultiple.end() && found->second;
}
