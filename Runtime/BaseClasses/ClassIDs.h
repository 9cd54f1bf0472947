#pragma once
// Stand-alone class IDs: include this where code only needs to name a class,
// not to use it. Built from ClassTable.def.

namespace ClassID
{
constexpr int Object = 0;
#define ORREX_CLASS(id, name, base, kind, library) constexpr int name = id;
#define ORREX_PLACEHOLDER_CLASS(id, name, base, kind) constexpr int name = id;
#include "Runtime/BaseClasses/ClassTable.def"
#undef ORREX_CLASS
#undef ORREX_PLACEHOLDER_CLASS
} // namespace ClassID

// One row of the class table, usable in constant expressions.
struct ClassTableRow
{
    int classID;
    const char* name;
    int baseClassID; // -1 for Object
    bool isAbstract;
    bool isPlaceholder;
};

namespace ClassTableDetail
{
constexpr bool kAbstract = true;
constexpr bool kConcrete = false;

inline constexpr ClassTableRow kRows[] = {
    {0, "Object", -1, kAbstract, false},
#define ORREX_CLASS(id, name, base, kind, library) {id, #name, base, kind, false},
#define ORREX_PLACEHOLDER_CLASS(id, name, base, kind) {id, #name, base, kind, true},
#include "Runtime/BaseClasses/ClassTable.def"
#undef ORREX_CLASS
#undef ORREX_PLACEHOLDER_CLASS
};
} // namespace ClassTableDetail

// Object plus the 128 rows of ClassTable.def.
constexpr int kClassTableRowCount = sizeof(ClassTableDetail::kRows) / sizeof(ClassTableDetail::kRows[0]);
constexpr const ClassTableRow& GetClassTableRow(int index)
{
    return ClassTableDetail::kRows[index];
}

constexpr unsigned HighestClassIDInTable()
{
    int highest = 0;
    for (const ClassTableRow& row : ClassTableDetail::kRows)
        highest = row.classID > highest ? row.classID : highest;
    return unsigned(highest);
}

// One past the highest class ID in the table: the size of the derived-from
// matrix's side.
constexpr unsigned kClassIDCount = HighestClassIDInTable() + 1;

// Index of the class's row, -1 when the table has no class with this ID.
// (Indexes rather than pointers: pointer comparisons are not constant
// expressions in every sanitizer build.)
constexpr int FindClassTableRowIndex(int classID)
{
    for (int i = 0; i < kClassTableRowCount; ++i)
        if (ClassTableDetail::kRows[i].classID == classID)
            return i;
    return -1;
}

// Null when the table has no class with this ID.
inline const ClassTableRow* FindClassTableRow(int classID)
{
    const int index = FindClassTableRowIndex(classID);
    return index >= 0 ? &ClassTableDetail::kRows[index] : nullptr;
}

constexpr bool IsRealClassInTable(int classID)
{
    return FindClassTableRowIndex(classID) >= 0 && !GetClassTableRow(FindClassTableRowIndex(classID)).isPlaceholder;
}
