#include "Platform/physicskit/PhysicsKitHeightField.h"

#include "Platform/physicskit/PhysicsSDK.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <cmath>
#include <cstring>

namespace
{
int g_HeightFieldCount = 0;
bool g_RefuseHeightFields = false;

// Bullet centres its grid on the box of its samples; the compound around it
// moves sample (0, 0) back to the origin. The Bullet shape keeps the copy of
// heights it reads.
class KitHeightfieldShape : public btHeightfieldTerrainShape
{
public:
    KitHeightfieldShape(int rows, int columns, std::shared_ptr<std::vector<int16_t>> heights, float heightScale)
        : btHeightfieldTerrainShape(rows, columns, heights->data(), heightScale, 0.0f, 32767.0f * heightScale, 1,
                                    true),
          m_Heights(std::move(heights))
    {
    }

private:
    std::shared_ptr<std::vector<int16_t>> m_Heights;
};
} // namespace

PhysicsKitHeightFieldDesc::PhysicsKitHeightFieldDesc()
    : nbRows(0), nbColumns(0), format(kHeightFieldFormatS16TM), sampleStride(4), samples(nullptr),
      verticalExtent(0.0f), thickness(0.0f), convexEdgeThreshold(0.0f), flags(0)
{
}

bool PhysicsKitHeightFieldDesc::IsValid() const
{
    // The 32-bit product keeps Bullet's int indices in range.
    return nbRows >= 2 && nbColumns >= 2 && (int64_t)nbRows * nbColumns <= (int64_t)1 << 28 &&
           format == kHeightFieldFormatS16TM && sampleStride >= 4 && samples != nullptr;
}

bool PhysicsKitHeightFieldShapeSettings::IsValid() const
{
    return heightField != nullptr && std::isfinite(heightScale) && heightScale >= 0.0f && std::isfinite(rowScale) &&
           rowScale > 0.0f && std::isfinite(columnScale) && columnScale > 0.0f;
}

PhysicsKitHeightField::PhysicsKitHeightField(const PhysicsKitHeightFieldDesc& desc) : m_Rows(0), m_Columns(0)
{
    CopyIn(desc);
}

void PhysicsKitHeightField::CopyIn(const PhysicsKitHeightFieldDesc& desc)
{
    const size_t count = (size_t)desc.nbRows * (size_t)desc.nbColumns;
    // Shapes made on another grid size keep the copy they read.
    if (m_BulletHeights == nullptr || desc.nbRows != m_Rows || desc.nbColumns != m_Columns)
        m_BulletHeights = std::make_shared<std::vector<int16_t>>(count);
    m_Rows = desc.nbRows;
    m_Columns = desc.nbColumns;
    m_Samples.resize(count);
    const uint8_t* bytes = static_cast<const uint8_t*>(desc.samples);
    for (int r = 0; r < m_Rows; ++r)
    {
        for (int c = 0; c < m_Columns; ++c)
        {
            uint32_t sample;
            std::memcpy(&sample, bytes + ((size_t)r * m_Columns + c) * desc.sampleStride, 4);
            m_Samples[(size_t)r * m_Columns + c] = sample;
            (*m_BulletHeights)[(size_t)c * m_Rows + r] = int16_t(sample & 0xFFFF);
        }
    }
}

bool PhysicsKitHeightField::loadFromDesc(const PhysicsKitHeightFieldDesc& desc)
{
    if (!desc.IsValid())
        return false;
    CopyIn(desc);
    return true;
}

bool PhysicsKitHeightField::modifySamples(int startRow, int startColumn, int nbRows, int nbColumns, int stride,
                                          const void* samples)
{
    if (startRow < 0 || startColumn < 0 || nbRows < 0 || nbColumns < 0 || nbRows > m_Rows - startRow ||
        nbColumns > m_Columns - startColumn || (nbRows > 0 && nbColumns > 0 && (samples == nullptr || stride < 4 * nbColumns)))
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(samples);
    for (int r = 0; r < nbRows; ++r)
    {
        for (int c = 0; c < nbColumns; ++c)
        {
            uint32_t sample;
            std::memcpy(&sample, bytes + (size_t)r * stride + (size_t)c * 4, 4);
            const int row = startRow + r, column = startColumn + c;
            m_Samples[(size_t)row * m_Columns + column] = sample;
            (*m_BulletHeights)[(size_t)column * m_Rows + row] = int16_t(sample & 0xFFFF);
        }
    }
    return true;
}

uint32_t PhysicsKitHeightField::getSample(int row, int column) const
{
    if (row < 0 || column < 0 || row >= m_Rows || column >= m_Columns)
        return 0;
    return m_Samples[(size_t)row * m_Columns + column];
}

btCollisionShape* PhysicsKitHeightField::MakeBulletShape(const PhysicsKitHeightFieldShapeSettings& settings) const
{
    // Bullet's first axis (width) is the row axis, x; its second the columns, z.
    KitHeightfieldShape* field = new KitHeightfieldShape(m_Rows, m_Columns, m_BulletHeights, settings.heightScale);
    // The flipped edges split each cell from (x, z) to (x + 1, z + 1).
    // Bullet's ray walk leaves out the grid's far border line, so the grid is
    // widened about its centre by kBorderCells on each side: rays along the
    // border hit, and heights inside move by at most slope x kBorderCells.
    const float kBorderCells = 1e-4f;
    const float rowStretch = 1.0f + 2.0f * kBorderCells / (m_Rows - 1);
    const float columnStretch = 1.0f + 2.0f * kBorderCells / (m_Columns - 1);
    field->setLocalScaling(btVector3(settings.rowScale * rowStretch, 1.0f, settings.columnScale * columnStretch));
    btCompoundShape* placed = new btCompoundShape(false, 1);
    const btVector3 centre(0.5f * (m_Rows - 1) * settings.rowScale, 0.5f * 32767.0f * settings.heightScale,
                           0.5f * (m_Columns - 1) * settings.columnScale);
    placed->addChildShape(btTransform(btQuaternion::getIdentity(), centre), field);
    return placed;
}

void PhysicsKitHeightField::DeleteBulletShape(btCollisionShape* shape)
{
    btCompoundShape* placed = static_cast<btCompoundShape*>(shape);
    for (int i = 0; i < placed->getNumChildShapes(); ++i)
        delete placed->getChildShape(i);
    delete placed;
}

PhysicsKitHeightField* CreateHeightField(PhysicsSDK& sdk, const PhysicsKitHeightFieldDesc& desc)
{
    if (g_RefuseHeightFields)
    {
        sdk.ReportError(kKitErrorInvalidOperation, "createHeightField: refused");
        return nullptr;
    }
    if (!desc.IsValid())
    {
        sdk.ReportError(kKitErrorInvalidParameter, "createHeightField: the height field description is not valid");
        return nullptr;
    }
    ++g_HeightFieldCount;
    return new PhysicsKitHeightField(desc);
}

void ReleaseHeightField(PhysicsSDK&, PhysicsKitHeightField& heightField)
{
    --g_HeightFieldCount;
    delete &heightField;
}

int GetHeightFieldCount()
{
    return g_HeightFieldCount;
}

void SetHeightFieldRefusal(bool refuse)
{
    g_RefuseHeightFields = refuse;
}
