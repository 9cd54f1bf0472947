#pragma once
// Which rows of the class table are real classes and which are placeholders.
// Apart from ClassIDs.h so that only the files registering classes depend on
// the whole of ClassTable.def.

#include "Runtime/BaseClasses/ClassIDs.h"

namespace ClassTableDetail
{
inline constexpr int kRealClassIDs[] = {
#define ORREX_CLASS(id, name, base, kind, library) id,
#define ORREX_PLACEHOLDER_CLASS(id, name, base, kind)
#include "Runtime/BaseClasses/ClassTable.def"
#undef ORREX_CLASS
#undef ORREX_PLACEHOLDER_CLASS
};
} // namespace ClassTableDetail

constexpr bool IsRealClassInTable(int classID)
{
    if (classID == ClassID::Object)
        return true;
    for (int realID : ClassTableDetail::kRealClassIDs)
        if (realID == classID)
            return true;
    return false;
}

constexpr bool IsPlaceholderClassInTable(int classID)
{
    return FindClassTableRowIndex(classID) >= 0 && !IsRealClassInTable(classID);
}
