// The hierarchy side of Transform: parenting, child queries and path lookups.
#include "Runtime/Transform/Transform.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cstring>

using Orrex::GameObject;

namespace
{
const int kMaxFindByPathDepth = 2000;
// Counts the FindByPath calls now open, including those that come back in through
// FindGameObjectByPath, so the limit covers the whole nested search.
int g_FindByPathDepth = 0;

// Tied to scope so that each return path of FindByPath takes its call off the count again.
struct FindByPathDepthScope
{
    FindByPathDepthScope() { ++g_FindByPathDepth; }
    ~FindByPathDepthScope() { --g_FindByPathDepth; }
};

// A transform without a game object counts as not being destroyed, so this check does not stop it
// from being parented.
bool IsBeingDestroyed(const Transform& transform)
{
    const GameObject* gameObject = transform.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsDestroying();
}

// A transform without a game object counts as inactive and is therefore not returned by a search
// from the roots.
bool GameObjectIsActive(const Transform& transform)
{
    const GameObject* gameObject = transform.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}
} // namespace

bool Transform::SetParent(Transform* newFather, int flags)
{
    if (IsBeingDestroyed(*this) || (newFather != nullptr && IsBeingDestroyed(*newFather)))
        return false;
    // Starting at newFather itself also refuses a transform as its own father. A loop of fathers
    // would keep walks such as GetRoot and GetDepth from ever ending.
    for (const Transform* t = newFather; t != nullptr; t = t->GetParent())
        if (t == this)
            return false;
    if ((flags & kAllowParentingFromPrefab) == 0 && (IsPrefab() || (newFather != nullptr && newFather->IsPrefab())))
    {
        ErrorStringWithInstanceID("Setting the parent of a transform which resides in a prefab is disabled to prevent "
                                  "data corruption.",
                                  0);
        return false;
    }

    // The world pose has to be read while m_Father still names the old father; after the relink
    // the same calls would give the pose under the new one.
    Vector3f worldPosition;
    Quaternionf worldRotation;
    GetPositionAndRotation(worldPosition, worldRotation);
    const Matrix3x3f worldRotationAndScale = GetWorldRotationAndScale();

    // The old entry must go before m_Father changes: FindChild relies on GetChild, which returns
    // null for an entry whose transform names another father, so a later search would miss it and
    // leave it in the list.
    if (Transform* father = GetParent())
    {
        const int index = father->FindChild(this);
        if (index != father->GetChildrenCount())
            father->m_Children.erase(father->m_Children.begin() + index);
    }
    // Passing the current father again moves this transform to the end of the children, because
    // its earlier entry has just been erased.
    if (newFather != nullptr)
        newFather->m_Children.push_back(TaggedObjectPtr<Transform>(this));
    m_Father.SetObject(newFather);

    if ((flags & kWorldPositionStays) != 0)
    {
        // The local values are worked out again from the saved world values, now against the new
        // father. The setters report their own changes, which leaves just the parenting bit to
        // send.
        SetRotationSafe(worldRotation);
        SetPosition(worldPosition);
        SetWorldRotationAndScale(worldRotationAndScale);
        SendTransformChanged(kParentingChanged);
    }
    else
    {
        // The local values stay, so the world values may all differ under the new father: the mask
        // is 1 + 2 + 8 + 32 = 43.
        SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged | kParentingChanged);
    }
    ClearCachedMatrices();
    return true;
}

void Transform::RemoveFromParent()
{
    Transform* father = GetParent();
    if (father == nullptr)
        return;
    TransformComList& siblings = father->m_Children;
    // Removing children from last to first takes this exit each time, which avoids a search and
    // the shifting of later entries.
    if (!siblings.empty() && siblings.back().Resolve() == this)
    {
        siblings.pop_back();
        return;
    }
    const int index = father->FindChild(this);
    if (index != father->GetChildrenCount())
        siblings.erase(siblings.begin() + index);
}

void Transform::ResizeChildrenForCloning(int count)
{
    // Every slot starts as a null link, which GetChild reports as null until SetChildForCloning
    // fills it.
    m_Children.assign(size_t(count), TaggedObjectPtr<Transform>());
}

void Transform::SetChildForCloning(int index, Transform& child)
{
    // The index must be below the count given to ResizeChildrenForCloning, as it is not checked
    // here. Both directions are linked together because GetChild hides a child whose father link
    // does not match.
    m_Children[index].SetObject(&child);
    child.m_Father.SetObject(this);
}

int Transform::FindChild(const Transform* child) const
{
    for (int i = 0; i < GetChildrenCount(); ++i)
        if (GetChild(i) == child)
            return i;
    return GetChildrenCount();
}

bool Transform::IsChildOf(const Transform& ancestor) const
{
    for (const Transform* t = this; t != nullptr; t = t->GetParent())
        if (t == &ancestor)
            return true;
    return false;
}

Transform& Transform::GetRoot()
{
    Transform* root = this;
    while (Transform* father = root->GetParent())
        root = father;
    return *root;
}

int Transform::GetDepth() const
{
    int depth = 0;
    for (const Transform* t = GetParent(); t != nullptr; t = t->GetParent())
        ++depth;
    return depth;
}

void Transform::SendMessageToHierarchy(const MessageIdentifier& message, const MessagePayload& payload)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessage(message, payload);
    // The count and the child are read again on each turn, so a handler that adds or removes
    // children changes which ones are still reached.
    for (int i = 0; i < GetChildrenCount(); ++i)
        if (Transform* child = GetChild(i))
            child->SendMessageToHierarchy(message, payload);
}

Transform* Transform::FindByPath(Transform& transform, const char* path)
{
    FindByPathDepthScope depth;
    if (g_FindByPathDepth > kMaxFindByPathDepth)
        return nullptr;

    if (path[0] == '/')
        return FindGameObjectByPath(path);
    if (path[0] == '.' && path[1] == '.')
    {
        // With "../b" the search goes on in the father with "b", three characters further; ".."
        // alone gives the father itself, or null at a root.
        Transform* father = transform.GetParent();
        if (path[2] == '/')
            return father != nullptr ? FindByPath(*father, path + 3) : nullptr;
        if (path[2] == '\0')
            return father;
        // Anything else after the dots makes them part of a name.
    }

    // For "a/b" the segment is the 1 character before the slash, and "b" is left for the nested
    // call. A trailing slash is ignored: "a/" gives the child "a".
    const char* separator = std::strchr(path, '/');
    const size_t segmentLength = separator != nullptr ? size_t(separator - path) : std::strlen(path);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform* child = transform.GetChild(i);
        if (child == nullptr)
            continue;
        // Lengths are compared first, so "ab" does not match "a". There is no backtracking: if two
        // children are called "a" and just the second holds "b", then "a/b" gives null.
        const char* name = child->GetName();
        if (std::strlen(name) != segmentLength || std::memcmp(name, path, segmentLength) != 0)
            continue;
        // The first child of that name decides.
        if (separator != nullptr && separator[1] != '\0')
            return FindByPath(*child, separator + 1);
        return child;
    }
    return nullptr;
}

namespace
{
Transform* FindInActiveList(Orrex::GameObjectList& list, const char* path, bool rootsOnly)
{
    for (Orrex::GameObjectList::iterator i = list.begin(); i != list.end(); ++i)
    {
        GameObject& gameObject = *i->GetData();
        const char* name = gameObject.GetName();
        const size_t nameLength = std::strlen(name);
        if (std::strncmp(path, name, nameLength) != 0)
            continue;
        // The name is matched as a prefix of the path rather than cut at a slash. For "a/b/c" an
        // object named "a" leaves "b/c" to look up below it.
        const char* rest = path + nameLength;
        if (*rest == '/')
            ++rest;
        Transform* transform = gameObject.GetTransformComponent();
        if (transform == nullptr || (rootsOnly && transform->GetParent() != nullptr))
            continue;
        if (*rest == '\0')
        {
            // An inactive match does not end the search; a later object of the same name can still
            // be returned.
            if (gameObject.IsActive())
                return transform;
            continue;
        }
        // Unlike the choice among children in FindByPath, a failed lookup here moves on to the
        // next object in the list.
        Transform* found = Transform::FindByPath(*transform, rest);
        if (found != nullptr && GameObjectIsActive(*found))
            return found;
    }
    return nullptr;
}
} // namespace

Transform* FindGameObjectByPath(const char* path)
{
    const bool rootsOnly = path[0] == '/';
    if (rootsOnly)
        ++path;
    // Covers both "" and "/". Without this exit an active object with an empty name would match an
    // empty path.
    if (*path == '\0')
        return nullptr;
    Orrex::ActiveGameObjectLists& lists = Orrex::GetActiveGameObjectLists();
    if (Transform* found = FindInActiveList(lists.tagged, path, rootsOnly))
        return found;
    return FindInActiveList(lists.untagged, path, rootsOnly);
}
