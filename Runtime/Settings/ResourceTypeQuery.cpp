/*
 * Turns a listed asset into the object wanted from it, trying the asset itself before the
 * components of a game object. A query for the game object class therefore gives the object, not a
 * component.
 */
#include "Runtime/Settings/ResourceTypeQuery.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"

using Orrex::GameObject;

Object* ResourceTypeQuery::Match(Object& asset)
{
    if (IsOfType(asset))
        return &asset;
    GameObject* gameObject = DynamicObjectCast<GameObject>(&asset);
    return gameObject != nullptr ? FindComponent(*gameObject) : nullptr;
}

bool ClassIDResourceQuery::IsOfType(Object& asset)
{
    return asset.IsDerivedFrom(m_ClassID);
}

Object* ClassIDResourceQuery::FindComponent(GameObject& gameObject)
{
    // Class IDs are compared first, so a component is fetched only once it matches; index order
    // decides between several.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Object::IsDerivedFromClassID(gameObject.GetComponentClassIDAtIndex(i), m_ClassID))
            return gameObject.GetComponentAtIndex(i);
    return nullptr;
}
