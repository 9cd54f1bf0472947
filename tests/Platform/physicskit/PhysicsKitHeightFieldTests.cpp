// The kit's height field: samples kept as given, the 16-bit copy Bullet
// reads, block writes, reloads and refusals.
#include "Platform/physicskit/PhysicsKitHeightField.h"
#include "Platform/physicskit/Support/PhysicsKitRayCast.h"
#include "Platform/physicskit/Support/PhysicsKitTestSDK.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
uint32_t Sample(int16_t height, uint8_t material = 0)
{
    return (uint16_t)height | (uint32_t(material | 0x80) << 16) | (uint32_t(material) << 24);
}

struct Grid
{
    int rows, columns;
    std::vector<uint32_t> samples;
    Grid(int r, int c) : rows(r), columns(c), samples((size_t)r * c, Sample(0)) {}
    uint32_t& At(int r, int c) { return samples[(size_t)r * columns + c]; }
    PhysicsKitHeightFieldDesc Desc() const
    {
        PhysicsKitHeightFieldDesc desc;
        desc.nbRows = rows;
        desc.nbColumns = columns;
        desc.samples = samples.data();
        return desc;
    }
};

PhysicsKitHeightFieldShapeSettings Settings(PhysicsKitHeightField& field, float heightScale = 0.01f)
{
    PhysicsKitHeightFieldShapeSettings settings;
    settings.heightField = &field;
    settings.heightScale = heightScale;
    settings.rowScale = 2.0f;
    settings.columnScale = 3.0f;
    return settings;
}
} // namespace

TEST(PhysicsKitHeightFieldTest, ShapesStandOnTheSamplesWithTheDiagonalFromTheFirstCorner)
{
    PhysicsSDK& sdk = TestPhysicsSDK();
    Grid grid(3, 4);
    grid.At(1, 1) = Sample(100, 5);
    grid.At(2, 3) = Sample(300);
    const int before = GetHeightFieldCount();
    PhysicsKitHeightField* field = CreateHeightField(sdk, grid.Desc());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(GetHeightFieldCount(), before + 1);
    EXPECT_EQ(field->getNbRows(), 3);
    EXPECT_EQ(field->getNbColumns(), 4);
    EXPECT_EQ(field->getSample(1, 1), Sample(100, 5));
    EXPECT_EQ(field->getHeight(2, 3), 300);
    EXPECT_EQ(field->getSample(3, 0), 0u);

    btCollisionShape* shape = field->MakeBulletShape(Settings(*field));
    // Rows along x (2 apart), columns along z (3 apart), sample (0, 0) at the origin.
    EXPECT_NEAR(RayDown(shape, 2.0f, 3.0f), 1.0f, 1e-3f);
    EXPECT_NEAR(RayDown(shape, 4.0f, 9.0f), 3.0f, 1e-3f);
    EXPECT_NEAR(RayDown(shape, 0.5f, 8.0f), 0.0f, 1e-3f);
    // In cell (0, 0) only (1, 1) is raised: (0.6, 0.3) of the cell lies in the
    // triangle (0, 0), (1, 0), (1, 1), at 0.3 of its height.
    EXPECT_NEAR(RayDown(shape, 0.6f * 2.0f, 0.3f * 3.0f), 0.3f, 1e-3f);
    EXPECT_NEAR(RayDown(shape, 0.3f * 2.0f, 0.6f * 3.0f), 0.3f, 1e-3f);
    // The far border is solid too.
    EXPECT_NEAR(RayDown(shape, 4.0f, 0.0f), 0.0f, 1e-3f);
    EXPECT_TRUE(std::isnan(RayDown(shape, 4.5f, 1.0f)));

    // A block write reaches shapes already made.
    const uint32_t block[2] = {Sample(200), Sample(400)};
    ASSERT_TRUE(field->modifySamples(1, 2, 1, 2, 8, block));
    EXPECT_EQ(field->getHeight(1, 3), 400);
    EXPECT_NEAR(RayDown(shape, 2.0f, 9.0f), 4.0f, 1e-3f);
    PhysicsKitHeightField::DeleteBulletShape(shape);
    ReleaseHeightField(sdk, *field);
    EXPECT_EQ(GetHeightFieldCount(), before);
}

TEST(PhysicsKitHeightFieldTest, RefusesBadBlocksDescriptionsAndWhileSwitchedOff)
{
    PhysicsSDK& sdk = TestPhysicsSDK();
    Grid grid(3, 3);
    PhysicsKitHeightField* field = CreateHeightField(sdk, grid.Desc());
    ASSERT_NE(field, nullptr);
    const uint32_t block[4] = {Sample(1), Sample(2), Sample(3), Sample(4)};
    EXPECT_FALSE(field->modifySamples(2, 0, 2, 1, 4, block));  // past the rows
    EXPECT_FALSE(field->modifySamples(0, -1, 1, 1, 4, block)); // before the columns
    EXPECT_FALSE(field->modifySamples(0, 0, 1, 2, 4, block));  // stride shorter than the row
    EXPECT_EQ(field->getHeight(0, 0), 0);

    // A reload replaces the grid, its size included; a shape made before
    // keeps reading the old copy.
    btCollisionShape* old = field->MakeBulletShape(Settings(*field));
    Grid larger(5, 5);
    larger.At(4, 4) = Sample(1000);
    ASSERT_TRUE(field->loadFromDesc(larger.Desc()));
    EXPECT_EQ(field->getNbRows(), 5);
    EXPECT_EQ(field->getHeight(4, 4), 1000);
    EXPECT_NEAR(RayDown(old, 1.0f, 1.0f), 0.0f, 1e-3f);
    PhysicsKitHeightField::DeleteBulletShape(old);
    PhysicsKitHeightFieldDesc tooSmall = larger.Desc();
    tooSmall.nbRows = 1;
    EXPECT_FALSE(field->loadFromDesc(tooSmall));
    EXPECT_EQ(field->getNbRows(), 5);
    EXPECT_EQ(CreateHeightField(sdk, tooSmall), nullptr);
    ReleaseHeightField(sdk, *field);

    SetHeightFieldRefusal(true);
    EXPECT_EQ(CreateHeightField(sdk, grid.Desc()), nullptr);
    SetHeightFieldRefusal(false);
    field = CreateHeightField(sdk, grid.Desc());
    ASSERT_NE(field, nullptr);
    ReleaseHeightField(sdk, *field);
}
