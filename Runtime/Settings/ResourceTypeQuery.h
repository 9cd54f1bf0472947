#pragma once
// What a listed asset (of Resources or of an asset bundle) gives for a wanted
// type, for any way of naming the type: the bindings match managed types
// (Runtime/Mono/ManagedTypeMatching.h), engine code and tests match class
// IDs. Main thread.

namespace Orrex
{
class GameObject;
}
class Object;

class ResourceTypeQuery
{
public:
    virtual ~ResourceTypeQuery() {}
    // The asset itself is of the type.
    virtual bool IsOfType(Object& asset) = 0;
    // The game object's first component of the type; null when none.
    virtual Object* FindComponent(Orrex::GameObject& gameObject) = 0;

    // The asset itself when it is of the type, else (for a game object) its
    // first component of the type; null when neither.
    Object* Match(Object& asset);
};

// By class ID: what derives from the class.
class ClassIDResourceQuery : public ResourceTypeQuery
{
public:
    explicit ClassIDResourceQuery(int classID) : m_ClassID(classID) {}
    bool IsOfType(Object& asset) override;
    Object* FindComponent(Orrex::GameObject& gameObject) override;

private:
    int m_ClassID;
};
