// The argument records of Graphics on 64-bit hosts: four 8-byte references
// first in the mesh records, the texture and material references between the
// rectangles and numbers of the texture record.
#include "MirrorLayouts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(DrawingRecordLayout, TheThreeRecordsKeepTheir64BitOffsets)
{
    ExpectMirrorLayouts({
        {"OrrexEngine.DrawMeshPoseArguments", 72, {0, 8, 16, 24, 32, 36, 40, 56}},
        {"OrrexEngine.DrawMeshMatrixArguments", 104, {0, 8, 16, 24, 32, 36, 40}},
        {"OrrexEngine.DrawTextureArguments", 72, {0, 16, 24, 40, 44, 48, 52, 56, 64}},
    });
}
} // namespace
