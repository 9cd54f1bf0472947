#pragma once
// Stand-alone class IDs: include this where code only needs to name a class,
// not to use it. Built from the ID, name, base and kind columns of
// ClassTable.def (copied into ClassTableRows.inc at configure time); whether a
// row is real is in ClassTableStatus.h.

namespace ClassID
{
constexpr int Object = 0;
#define ORREX_CLASS_ROW(id, name, base, kind) constexpr int name = id;
#include "Runtime/BaseClasses/ClassTableRows.inc"
#undef ORREX_CLASS_ROW
} // namespace ClassID

// One row of the class table, usable in constant expressions.
struct ClassTableRow
{
    int classID;
    const char* name;
    int baseClassID; // -1 for Object
    bool isAbstract;
};

namespace ClassTableDetail
{
constexpr bool kAbstract = true;
constexpr bool kConcrete = false;

inline constexpr ClassTableRow kRows[] = {
    {0, "Object", -1, kAbstract},
#define ORREX_CLASS_ROW(id, name, base, kind) {id, #name, base, kind},
#include "Runtime/BaseClasses/ClassTableRows.inc"
#undef ORREX_CLASS_ROW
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
