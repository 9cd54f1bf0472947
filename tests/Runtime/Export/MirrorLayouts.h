#pragma once
// The generated native mirrors' layouts, looked up by managed class, and the
// check the record layout tests make of them.

#include "NativeMirrors.gen.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

// managedClass is the full name ("OrrexEngine.RaycastHit"); null when no
// mirror is generated for it.
inline const NativeMirrorLayout* FindMirrorLayout(const std::string& managedClass)
{
    for (const NativeMirrorLayout& mirror : kNativeMirrorLayouts)
        if (managedClass == mirror.managedClass)
            return &mirror;
    return nullptr;
}

struct ExpectedMirrorLayout
{
    const char* managedClass;
    size_t size;
    std::vector<size_t> offsets; // every field's, in order
};

inline void ExpectMirrorLayouts(const std::vector<ExpectedMirrorLayout>& expected)
{
    for (const ExpectedMirrorLayout& record : expected)
    {
        SCOPED_TRACE(record.managedClass);
        const NativeMirrorLayout* found = FindMirrorLayout(record.managedClass);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->size, record.size);
        ASSERT_EQ(size_t(found->fieldCount), record.offsets.size());
        for (size_t i = 0; i < record.offsets.size(); ++i)
            EXPECT_EQ(found->fieldOffsets[i], record.offsets[i]) << "field " << i;
    }
}
