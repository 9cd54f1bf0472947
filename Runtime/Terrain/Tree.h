#pragma once
// Tree (class 193): on a tree game object, puts the wind at its mesh
// renderer's world bounds into that renderer's "_Wind" just before each draw.
// Serializes only its component base. Main thread only.

#include "Runtime/BaseClasses/Component.h"

class Tree : public Orrex::Component
{
public:
    DECLARE_OBJECT_CLASS(Tree, Orrex::Component)
    DECLARE_OBJECT_SERIALIZE()

    Tree(MemLabelId label, ObjectCreationMode mode);

    // Handles "OnWillRenderObject".
    static void InitializeClass();
    // Asks the game object for "OnWillRenderObject".
    uint32_t GetSupportedMessages() override;

    // Clears the mesh renderer's property block and sets "_Wind" in it;
    // nothing without a mesh renderer.
    void OnWillRenderObject();

    // A tree's editing data exists only in the editor: reading gives null,
    // writing is ignored.
    Object* GetData() const { return nullptr; }
    void SetData(Object*) {}

protected:
    ~Tree() override;
};

template<class TransferFunction>
void Tree::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
