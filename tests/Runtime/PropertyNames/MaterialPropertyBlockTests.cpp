/*
 * Checks that a property block packs its values into one run of floats, with a record per property
 * for start and shape, and that a copy survives clearing its source.
 */
#include "Runtime/PropertyNames/MaterialPropertyBlock.h"

#include <gtest/gtest.h>

TEST(MaterialPropertyBlock, RecordsPointAtTheirFloats)
{
    MaterialPropertyBlock block;
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_EQ(0u, block.GetProperties().capacity());
    block.AddFloat(FastPropertyName("_BlockFloat"), 2.0f);
    block.AddVector(FastPropertyName("_BlockVector"), Vector4f(1, 2, 3, 4));
    Matrix4x4f m;
    m.SetTranslate(Vector3f(7, 8, 9));
    block.AddMatrix(FastPropertyName("_BlockMatrix"), m);

    const dynamic_array<MaterialPropertyBlock::Property>& properties = block.GetProperties();
    ASSERT_EQ(3u, properties.size());
    // Offsets count floats: 1 for the float, 4 for the vector and 16 for the matrix give starts 0,
    // 1 and 5, and 21 in total.
    EXPECT_EQ(0, properties[0].offset);
    EXPECT_EQ(1, properties[1].offset);
    EXPECT_EQ(5, properties[2].offset);
    EXPECT_EQ(21u, block.GetValueCount());
    EXPECT_EQ(1, properties[1].rows);
    EXPECT_EQ(4, properties[1].cols);
    EXPECT_EQ(3.0f, block.GetValues(properties[1])[2]);
    // The matrix is stored by columns, so the translation 7, 8, 9 sits at elements 12 to 14.
    EXPECT_EQ(8.0f, block.GetValues(properties[2])[13]);

    MaterialPropertyBlock copy;
    copy.CopyFrom(block);
    block.Clear();
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_EQ(0u, block.GetValueCount());
    ASSERT_EQ(3u, copy.GetProperties().size());
    EXPECT_EQ(2.0f, copy.GetValues(copy.GetProperties()[0])[0]);
}
