#pragma once
// The four hide flags of every object (the low four bits of its flag word,
// Object::GetHideFlags), as scripts see them in HideFlags.

enum
{
    kHideInHierarchy = 1,
    kHideInInspector = 2,
    // Never saved, and never unloaded as unused.
    kDontSave = 4,
    // A generated prefab: its components cannot be changed at run time.
    kNotEditable = 8,
    kHideAndDontSave = kHideInHierarchy | kDontSave | kNotEditable,
    kAllHideFlags = kHideInHierarchy | kHideInInspector | kDontSave | kNotEditable,
};
