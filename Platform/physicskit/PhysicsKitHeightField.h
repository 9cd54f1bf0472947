#pragma once
// The kit's height field: a grid of 4-byte samples (a 16-bit height, then two
// bytes each holding a material index in their low 7 bits; bit 7 of the first
// is the tessellation flag) kept for the caller, and the 16-bit copy in
// Bullet's row order that every height-field shape on it reads. Rows run
// along the shape's x, columns along its z; the sample (row r, column c) is
// element r * columns + c of the caller's buffer. Made and released through
// the SDK's functions below. Main thread.

#include <cstdint>
#include <memory>
#include <vector>

class PhysicsSDK;
class PhysicsKitHeightField;
class btCollisionShape;

// Sample format 1: 16-bit height with material indices and tessellation flag.
const int kHeightFieldFormatS16TM = 1;

// The height-field part of a shape description (type kShapeHeightField).
struct PhysicsKitHeightFieldShapeSettings
{
    PhysicsKitHeightField* heightField = nullptr; // [Limit: set]
    float heightScale = 1.0f;                     // world height of one sample unit
    float rowScale = 1.0f;                        // distance between rows, along x
    float columnScale = 1.0f;                     // distance between columns, along z
    uint32_t materialIndexHighBits = 0;           // stored only
    uint32_t holeMaterial = 0;                    // stored only: the kit makes no holes
    bool IsValid() const;
};

struct PhysicsKitHeightFieldDesc
{
    int nbRows;                // [Limit: >= 2]
    int nbColumns;             // [Limit: >= 2]
    int format;                // kHeightFieldFormatS16TM
    int sampleStride;          // 4 [Units: bytes]
    const void* samples;       // nbRows x nbColumns samples, row-major [Limit: set]
    float verticalExtent;      // stored only
    float thickness;           // stored only
    float convexEdgeThreshold; // stored only
    uint32_t flags;            // stored only
    PhysicsKitHeightFieldDesc();
    bool IsValid() const;
};

class PhysicsKitHeightField
{
public:
    explicit PhysicsKitHeightField(const PhysicsKitHeightFieldDesc& desc);
    PhysicsKitHeightField(const PhysicsKitHeightField&) = delete;
    PhysicsKitHeightField& operator=(const PhysicsKitHeightField&) = delete;

    // Replaces every sample, the grid size included; false (nothing changed)
    // for a description that is not valid. Shapes made before read the new
    // heights but keep their old grid size: remake them.
    bool loadFromDesc(const PhysicsKitHeightFieldDesc& desc);
    // Writes a block: samples (startRow + r, startColumn + c) from
    // samples + r * stride + c * 4 bytes. False, nothing written, for a block
    // outside the grid or a stride shorter than a row of the block.
    bool modifySamples(int startRow, int startColumn, int nbRows, int nbColumns, int stride, const void* samples);

    int getNbRows() const { return m_Rows; }
    int getNbColumns() const { return m_Columns; }
    // The 4-byte sample; 0 outside the grid.
    uint32_t getSample(int row, int column) const;
    int16_t getHeight(int row, int column) const { return int16_t(getSample(row, column) & 0xFFFF); }

    // Kit internals: a new Bullet shape over the 16-bit copy, placed so that
    // sample (0, 0) sits at the shape's origin and heights run up from it;
    // the diagonal of each cell runs from (r, c) to (r + 1, c + 1). The shape
    // keeps the copy it reads alive, so a reload to another grid size leaves
    // it valid (on the old grid) until it is remade.
    btCollisionShape* MakeBulletShape(const PhysicsKitHeightFieldShapeSettings& settings) const;
    static void DeleteBulletShape(btCollisionShape* shape);

private:
    void CopyIn(const PhysicsKitHeightFieldDesc& desc);

    int m_Rows;
    int m_Columns;
    std::vector<uint32_t> m_Samples;
    // Bullet's order: column c, row r at c * rows + r.
    std::shared_ptr<std::vector<int16_t>> m_BulletHeights;
};

// Null, reported to the SDK's output, for a description that is not valid or
// while the refusal switch is on.
PhysicsKitHeightField* CreateHeightField(PhysicsSDK& sdk, const PhysicsKitHeightFieldDesc& desc);
void ReleaseHeightField(PhysicsSDK& sdk, PhysicsKitHeightField& heightField);
// Height fields made and not yet released.
int GetHeightFieldCount();
// Tests: while on, CreateHeightField refuses.
void SetHeightFieldRefusal(bool refuse);
