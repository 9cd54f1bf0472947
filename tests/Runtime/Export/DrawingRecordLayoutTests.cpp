// The argument records of Graphics on 64-bit hosts: four 8-byte references
// first in the mesh records, the texture and material references between the
// rectangles and numbers of the texture record.
#include "NativeMirrors.gen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(DrawingRecordLayout, TheThreeRecordsKeepTheir64BitOffsets)
{
    struct Expected
    {
        const char* managedClass;
        size_t size;
        std::vector<size_t> offsets;
    };
    const Expected expected[] = {
        {"OrrexEngine.DrawMeshPoseArguments", 72, {0, 8, 16, 24, 32, 36, 40, 56}},
        {"OrrexEngine.DrawMeshMatrixArguments", 104, {0, 8, 16, 24, 32, 36, 40}},
        {"OrrexEngine.DrawTextureArguments", 72, {0, 16, 24, 40, 44, 48, 52, 56, 64}},
    };
    for (const Expected& record : expected)
    {
        SCOPED_TRACE(record.managedClass);
        const NativeMirrorLayout* found = nullptr;
        for (const NativeMirrorLayout& mirror : kNativeMirrorLayouts)
            if (std::string(mirror.managedClass) == record.managedClass)
                found = &mirror;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(record.size, found->size);
        ASSERT_EQ(int(record.offsets.size()), found->fieldCount);
        for (size_t i = 0; i < record.offsets.size(); ++i)
            EXPECT_EQ(record.offsets[i], found->fieldOffsets[i]) << "field " << i;
    }
}
} // namespace
