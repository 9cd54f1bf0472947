#pragma once
// What an Animation's curves drive once their names are resolved: one
// record per distinct target, in the component's bound-target vector; each
// state's curve table has one entry per record.

#include <cstdint>
#include <string>

class MonoScript;
class Object;
class Renderer;
class Transform;

enum AnimationBoundKind
{
    kBoundFloat = 1,
    kBoundRotation = 2,
    kBoundPosition = 3,
    kBoundScale = 4,
    kBoundBool = 5,
    kBoundMaterialFloat = 6,
    kBoundMaterialColor = 7,
    kBoundMaterialTextureFloat = 8,
    kBoundMaterialTextureScaleOffset = 9,
};

// The kind word: the kind in bits 0-3, the material component in bits 28-31.
inline uint32_t BoundKindOf(uint32_t kindWord) { return kindWord & 0xF; }
inline int BoundComponentOf(uint32_t kindWord) { return static_cast<int>(kindWord >> 28); }

struct BoundTarget
{
    // Where the blended value goes; for material kinds the index of the
    // component's material binding.
    void* location;
    uint32_t kind;
    // Which cached states have a curve for this target.
    uint32_t stateMask;
    // The component holding the value (the renderer for material kinds).
    Object* targetObject;
    int32_t targetInstanceID;
    // The shader property of material kinds. Kept apart from the kind word:
    // built-in property IDs carry tags in their top bits.
    int32_t propertyID;
};

// One material of one renderer that material curves drive.
struct MaterialBinding
{
    int32_t materialIndex;
    Renderer* renderer;
};

// Key hash of one target: path and attribute hashes with the class ID; 0 and
// 1 are reserved for the binding set's empty and deleted slots.
uint32_t BindingKeyHash(const char* path, const char* attribute, int classID);

// Resolves one curve's names below root: the transform at path, its
// component of classID (the script's class or a subclass for scripts, the
// first renderer for materials) and the attribute on it. For material kinds
// the material index is left in target.location. False when any of them is
// missing or the attribute is not a float, bool or material property.
bool BindCurve(Transform& root, const std::string& path, int classID, const char* attribute, MonoScript* script,
               BoundTarget& target);

// Sets the material property a target of kind 6-9 names on the renderer's
// own copy of its material at materialIndex; nothing past its materials.
void WriteMaterialTarget(Renderer& renderer, int materialIndex, const BoundTarget& target, float value);

// Type trees of the classes bound so far, made from the first object of
// each; freed at shutdown.
void CleanupAnimationBindingTypeTrees();
