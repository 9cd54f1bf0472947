/*
 * Keeps a terrain's grid of 16-bit heights together with what is derived from it: an error and a
 * height range per patch, the physics kit's height field and the colliders on it. Queries read the
 * grid, by sample or interpolated, singly or in batches that repeat the single form's arithmetic.
 * Changes follow one order: grid first, then the kit field, then the colliders, and the owner is
 * told at the end. Heights are stored column by column, at x * m_Height + y, while the height
 * arrays of callers run row by row. Patches form levels of halving counts, from 16 x 16 cells at
 * level 0 up to one patch over the whole grid.
 */
#include "Runtime/Heightmap/Heightmap.h"

#include "Platform/physicskit/PhysicsKitHeightField.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/VertexChannels.h"
#include "Runtime/Heightmap/PatchStripCache.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <emmintrin.h>
#include <limits>

namespace
{
// Past 11 levels a grid has more samples than 32-bit indices address.
const int kMaxLevels = 11;

// Returns the index of the highest set bit, 4 for 16, and -1 for 0.
int HighestBit(uint32_t value)
{
    int bit = -1;
    while (value != 0)
    {
        value >>= 1;
        ++bit;
    }
    return bit;
}

// Picks how often the patch count per side halves before one patch is left. 513 / 17 is 30, the
// next power of two is 32, so there are 5 levels and 16 * 32 + 1 = 513 samples. Small resolutions
// get 1 level, which is 33 samples.
int LevelsForResolution(int resolution)
{
    const int levels = HighestBit(NextPowerOfTwo((uint32_t)(resolution / 17)));
    return std::min(std::max(levels, 1), kMaxLevels);
}

// Sums the patches of the levels, from 4^levels at the finest down to 1: two levels give 16 + 4 +
// 1 = 21.
int64_t PatchCountForLevels(int levels)
{
    int64_t count = 1;
    for (int k = 0; k < levels; ++k)
        count += (int64_t)1 << (2 * (levels - k));
    return count;
}
} // namespace

Heightmap::Heightmap(HeightmapOwner* owner)
    : m_Owner(owner), m_Heights(kMemTerrain), m_PrecomputedError(kMemTerrain), m_MinMaxPatchHeights(kMemTerrain),
      m_Width(0), m_Height(0), m_Levels(0), m_Scale(1.0f, 1.0f, 1.0f), m_KitHeightField(nullptr)
{
}

Heightmap::~Heightmap()
{
    // Colliders first: no kit shape may outlive the height field it is on.
    CleanupColliders();
    ReleaseKitHeightField();
}

// --- Queries ----------------------------------------------------------------

Vector3f Heightmap::GetSize() const
{
    // A side of n samples has n - 1 intervals. m_Scale.x and m_Scale.z are the spacing of samples,
    // but m_Scale.y is the full height that the largest stored value stands for.
    return Vector3f((m_Width - 1) * m_Scale.x, m_Scale.y, (m_Height - 1) * m_Scale.z);
}

template<class ReadFunction>
float Heightmap::InterpolateHeight(float u, float v, ReadFunction read) const
{
    // The cell is split along the diagonal from (0, 0) to (1, 1), where both formulas agree. With
    // h00 = 0, h10 = 1, h11 = 3, tx = 0.5 and ty = 0.25, the first triangle gives 0 + 0.5 * 1 +
    // 0.25 * 2 = 1.
    const GridCell cell = CellAt(u, v);
    const int ix = cell.x, iy = cell.y;
    const float tx = cell.tx, ty = cell.ty;
    const float h00 = read(ix, iy), h10 = read(ix + 1, iy);
    const float h01 = read(ix, iy + 1), h11 = read(ix + 1, iy + 1);
    // Both triangles, then a select: which one holds (u, v) is a coin toss
    // for scattered queries, and a branch on it mispredicts half the time.
    const float upper = h00 + tx * (h10 - h00) + ty * (h11 - h10);
    const float lower = h00 + tx * (h11 - h01) + ty * (h01 - h00);
    return tx > ty ? upper : lower;
}

float Heightmap::GetInterpolatedHeight(float u, float v) const
{
    return InterpolateHeight(u, v, [this](int x, int y) { return GetHeight(x, y); });
}

void Heightmap::GetInterpolatedHeights(const float* u, const float* v, int count, float* out) const
{
    // An empty grid has no array to index, so the reads are left to GetHeight.
    if (m_Heights.empty())
    {
        for (int i = 0; i < count; ++i)
            out[i] = GetInterpolatedHeight(u[i], v[i]);
        return;
    }
    // GetHeight with the grid's fields read once.
    const int16_t* heights = m_Heights.data();
    const int lastX = m_Width - 1, lastY = m_Height - 1;
    const size_t rows = (size_t)m_Height;
    const float scale = m_Scale.y / kHeightmapMaxHeight;
    const auto read = [&](int x, int y) {
        x = x < 0 ? 0 : (x > lastX ? lastX : x);
        y = y < 0 ? 0 : (y > lastY ? lastY : y);
        return heights[(size_t)x * rows + y] * scale;
    };
    // Four at a time: CellAt, the clamps and the interpolation with SSE2
    // (the same conversions, products and sums), the sixteen reads scalar.
    const __m128 spanX = _mm_set1_ps((float)lastX), spanY = _mm_set1_ps((float)lastY);
    const __m128 scaleFour = _mm_set1_ps(scale);
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi32(1);
    const __m128i limitX = _mm_set1_epi32(lastX), limitY = _mm_set1_epi32(lastY);
    // SSE2 has no minimum or maximum for 32-bit integers, so compare masks do it: values above the
    // limit become the limit, then negative ones become 0.
    const auto clamp = [&](__m128i value, __m128i limit) {
        const __m128i above = _mm_cmpgt_epi32(value, limit);
        value = _mm_or_si128(_mm_and_si128(above, limit), _mm_andnot_si128(above, value));
        return _mm_andnot_si128(_mm_cmplt_epi32(value, zero), value);
    };
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m128 fx = HoldGridPositions(_mm_mul_ps(_mm_loadu_ps(u + i), spanX));
        const __m128 fy = HoldGridPositions(_mm_mul_ps(_mm_loadu_ps(v + i), spanY));
        const __m128i ix = _mm_cvttps_epi32(fx), iy = _mm_cvttps_epi32(fy);
        // The fractions come from the cell before clamping. At u = 1 the cell is lastX with tx =
        // 0, and both of its x samples are clamped to the last column.
        const __m128 tx = _mm_sub_ps(fx, _mm_cvtepi32_ps(ix)), ty = _mm_sub_ps(fy, _mm_cvtepi32_ps(iy));
        alignas(16) int32_t x0[4], x1[4], y0[4], y1[4], samples[4][4];
        _mm_store_si128((__m128i*)x0, clamp(ix, limitX));
        // The sum is clamped, not the clamped index plus one: for ix = -5 both corners must land
        // on column 0.
        _mm_store_si128((__m128i*)x1, clamp(_mm_add_epi32(ix, one), limitX));
        _mm_store_si128((__m128i*)y0, clamp(iy, limitY));
        _mm_store_si128((__m128i*)y1, clamp(_mm_add_epi32(iy, one), limitY));
        for (int k = 0; k < 4; ++k)
        {
            // samples[0] to samples[3] are h00, h10, h01 and h11; a change of order must also
            // reach the line that names them below.
            samples[0][k] = heights[(size_t)x0[k] * rows + y0[k]];
            samples[1][k] = heights[(size_t)x1[k] * rows + y0[k]];
            samples[2][k] = heights[(size_t)x0[k] * rows + y1[k]];
            samples[3][k] = heights[(size_t)x1[k] * rows + y1[k]];
        }
        const auto sample = [&](int which) {
            return _mm_mul_ps(_mm_cvtepi32_ps(_mm_load_si128((const __m128i*)samples[which])), scaleFour);
        };
        const __m128 h00 = sample(0), h10 = sample(1), h01 = sample(2), h11 = sample(3);
        const __m128 upper =
            _mm_add_ps(_mm_add_ps(h00, _mm_mul_ps(tx, _mm_sub_ps(h10, h00))), _mm_mul_ps(ty, _mm_sub_ps(h11, h10)));
        const __m128 lower =
            _mm_add_ps(_mm_add_ps(h00, _mm_mul_ps(tx, _mm_sub_ps(h11, h01))), _mm_mul_ps(ty, _mm_sub_ps(h01, h00)));
        // Strictly greater, as in InterpolateHeight, so points on the diagonal take the same
        // formula in both forms.
        const __m128 takeUpper = _mm_cmpgt_ps(tx, ty);
        _mm_storeu_ps(out + i, _mm_or_ps(_mm_and_ps(takeUpper, upper), _mm_andnot_ps(takeUpper, lower)));
    }
    // Up to three points are left; they go through the same read.
    for (; i < count; ++i)
        out[i] = InterpolateHeight(u[i], v[i], read);
}

// Writes heights over kHeightmapMaxHeight, without m_Scale.y. Nothing is clamped, so the rectangle
// must lie inside the grid, and out needs width * height floats.
void Heightmap::GetHeights(int x, int y, int width, int height, float* out) const
{
    // Stored column by column, returned row by row. Read one at a time, each
    // height is a scalar division and a write a row away from the last; so
    // blocks of 4 x 4 are read four heights of a column at a time, divided
    // four at a time (the same division) and turned round in registers.
    const float maxHeight = (float)kHeightmapMaxHeight;
    const __m128 maxHeightFour = _mm_set1_ps(maxHeight);
    const auto column = [&](int i, int j) { return &m_Heights[(size_t)(x + i) * m_Height + (y + j)]; };
    const auto one = [&](int i, int j) { out[(size_t)j * width + i] = *column(i, j) / maxHeight; };
    // Rows j to j + 3 of column i.
    const auto four = [&](int i, int j) {
        // Loads 8 bytes, the four heights that follow each other along y. Both callers' loops keep
        // j + 3 inside the rectangle.
        const __m128i shorts = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(column(i, j)));
        // Doubling a short puts it in the upper half of its lane, and the arithmetic shift brings
        // it down with its sign: -2 becomes 0xFFFEFFFE and then -2 again.
        const __m128i ints = _mm_srai_epi32(_mm_unpacklo_epi16(shorts, shorts), 16);
        return _mm_div_ps(_mm_cvtepi32_ps(ints), maxHeightFour);
    };
    int j = 0;
    for (; j + 4 <= height; j += 4)
    {
        int i = 0;
        for (; i + 4 <= width; i += 4)
        {
            __m128 c0 = four(i, j), c1 = four(i + 1, j), c2 = four(i + 2, j), c3 = four(i + 3, j);
            // Before this a register holds four rows of one column; afterwards it holds four
            // columns of one row, which can be stored in one go.
            _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
            float* row = out + (size_t)j * width + i;
            _mm_storeu_ps(row, c0);
            _mm_storeu_ps(row + width, c1);
            _mm_storeu_ps(row + 2 * width, c2);
            _mm_storeu_ps(row + 3 * width, c3);
        }
        // The columns left beside the blocks, still for these four rows; the last loop takes the
        // rows left below.
        for (; i < width; ++i)
            for (int k = 0; k < 4; ++k)
                one(i, j + k);
    }
    for (; j < height; ++j)
        for (int i = 0; i < width; ++i)
            one(i, j);
}

Vector3f Heightmap::SampleNormal(int x, int y) const
{
    return SampleNormalAcrossBorders(x, y, nullptr);
}

// Reads a height that may lie past the border, in the terrain next to this one. It steps along x
// first and then along y with the links of the terrain reached, which leads to diagonal
// neighbours. Where a neighbour is absent the coordinate stays outside, and GetHeight clamps it to
// the border.
float Heightmap::HeightAcrossBorders(int x, int y, const HeightmapNeighbours* neighbours) const
{
    const Heightmap* current = this;
    const HeightmapNeighbours* links = neighbours;
    if (links != nullptr && x < 0)
    {
        if (const Heightmap* left = links->GetLeft())
        {
            // Neighbours share their border samples, so the step is one less than the width: x =
            // -1 in a grid of 513 becomes 511, not 512.
            x += left->m_Width - 1;
            links = links->GetNeighboursOf(*left);
            current = left;
        }
    }
    else if (links != nullptr && x >= current->m_Width)
    {
        if (const Heightmap* right = links->GetRight())
        {
            // Uses this grid's width and so must come before current changes: x = 513 in a grid of
            // 513 becomes 1, as column 0 is the shared one.
            x -= current->m_Width - 1;
            links = links->GetNeighboursOf(*right);
            current = right;
        }
    }
    // links may have become null in the x step; y is then clamped in the terrain already reached.
    if (links != nullptr && y < 0)
    {
        if (const Heightmap* bottom = links->GetBottom())
        {
            y += bottom->m_Height - 1;
            current = bottom;
        }
    }
    else if (links != nullptr && y >= current->m_Height)
    {
        if (const Heightmap* top = links->GetTop())
        {
            y -= current->m_Height - 1;
            current = top;
        }
    }
    return current->GetHeight(x, y);
}

template<class HeightFunction>
Vector3f Heightmap::SobelNormal(int x, int y, HeightFunction h) const
{
    // Differences of the columns at x + 1 and x - 1, with weights 1, 2, 1. On a ramp that rises
    // one unit per unit of x, sx is 8 * m_Scale.x, and the vector before normalising is (-8, 5,
    // 0).
    const float sx = (h(x + 1, y - 1) + 2.0f * h(x + 1, y) + h(x + 1, y + 1)) -
                     (h(x - 1, y - 1) + 2.0f * h(x - 1, y) + h(x - 1, y + 1));
    const float sz = (h(x - 1, y + 1) + 2.0f * h(x, y + 1) + h(x + 1, y + 1)) -
                     (h(x - 1, y - 1) + 2.0f * h(x, y - 1) + h(x + 1, y - 1));
    return NormalizeFast(Vector3f(-sx / m_Scale.x, 5.0f, -sz / m_Scale.z));
}

Vector3f Heightmap::SampleNormalAcrossBorders(int x, int y, const HeightmapNeighbours* neighbours) const
{
    // Without neighbours the reads are inline, and the repeated ones shared;
    // inside the border they need no clamping.
    if (neighbours == nullptr && x > 0 && y > 0 && x < m_Width - 1 && y < m_Height - 1 && !m_Heights.empty())
    {
        // Sobel reads reach one sample to each side, so the checks above keep these unclamped
        // reads in the array.
        const int16_t* at = &m_Heights[(size_t)x * m_Height + y];
        const ptrdiff_t row = m_Height;
        const float scale = m_Scale.y / kHeightmapMaxHeight;
        return SobelNormal(x, y, [&](int a, int b) { return at[(a - x) * row + (b - y)] * scale; });
    }
    // On the border the clamped reads repeat the edge samples, so the slope there is taken from
    // one side.
    if (neighbours == nullptr)
        return SobelNormal(x, y, [this](int a, int b) { return GetHeight(a, b); });
    return SobelNormal(x, y, [&](int a, int b) { return HeightAcrossBorders(a, b, neighbours); });
}

template<class SampleFunction>
Vector3f Heightmap::InterpolateNormalInCell(const GridCell& cell, SampleFunction sample) const
{
    const int ix = cell.x, iy = cell.y;
    const float tx = cell.tx, ty = cell.ty;
    const Vector3f n00 = sample(ix, iy), n10 = sample(ix + 1, iy);
    const Vector3f n01 = sample(ix, iy + 1), n11 = sample(ix + 1, iy + 1);
    // Blends the four corner normals over the whole cell, without the split into triangles that
    // heights use. A blend of unit vectors is shorter than 1, hence the normalisation.
    const Vector3f n = ty * (tx * n11 + (1.0f - tx) * n01) + (1.0f - ty) * (tx * n10 + (1.0f - tx) * n00);
    return NormalizeFast(n);
}

template<class SampleFunction>
Vector3f Heightmap::InterpolateNormal(float u, float v, SampleFunction sample) const
{
    return InterpolateNormalInCell(CellAt(u, v), sample);
}

Vector3f Heightmap::GetInterpolatedNormal(float u, float v) const
{
    return InterpolateNormal(u, v, [this](int x, int y) { return SampleNormal(x, y); });
}

// Works out a grid point's normal at the first request and returns the kept one after that. Points
// outside the cache's rectangle are computed afresh each time. The kept normals do not follow
// later height changes, so a cache should not outlive an edit.
Vector3f Heightmap::CachedSampleNormal(int x, int y, HeightmapNormalCache& cache) const
{
    uint8_t* known = nullptr;
    Vector3f* normal = cache.Find(x, y, known);
    if (normal == nullptr)
        return SampleNormal(x, y);
    if (!*known)
    {
        *normal = SampleNormal(x, y);
        *known = 1;
    }
    return *normal;
}

Vector3f Heightmap::GetInterpolatedNormal(float u, float v, HeightmapNormalCache& cache) const
{
    return InterpolateNormal(u, v, [&](int x, int y) { return CachedSampleNormal(x, y, cache); });
}

// The cell's four corners must have been filled by Prepare with this cache, as nothing here checks
// their range or their known flags.
__attribute__((always_inline)) inline Vector3f Heightmap::InterpolatePreparedNormal(const GridCell& cell,
                                                                               const HeightmapNormalCache& cache) const
{
    // InterpolateNormalInCell with x, y and z in the lanes of one register:
    // the same products, sums and normalisation per component (the cache
    // keeps a spare element, so each normal loads as four floats).
    const float* corner = &cache.At(cell.x, cell.y).x;
    // A distance in floats, since corner is a float pointer: three per normal.
    const ptrdiff_t row = (ptrdiff_t)cache.RowLength() * 3;
    const __m128 n00 = _mm_loadu_ps(corner), n10 = _mm_loadu_ps(corner + 3);
    const __m128 n01 = _mm_loadu_ps(corner + row), n11 = _mm_loadu_ps(corner + row + 3);
    const __m128 tx = _mm_set1_ps(cell.tx), ty = _mm_set1_ps(cell.ty);
    const __m128 sx = _mm_set1_ps(1.0f - cell.tx), sy = _mm_set1_ps(1.0f - cell.ty);
    const __m128 top = _mm_add_ps(_mm_mul_ps(tx, n11), _mm_mul_ps(sx, n01));
    const __m128 bottom = _mm_add_ps(_mm_mul_ps(tx, n10), _mm_mul_ps(sx, n00));
    const __m128 n = _mm_add_ps(_mm_mul_ps(ty, top), _mm_mul_ps(sy, bottom));
    const __m128 squares = _mm_mul_ps(n, n);
    // Adds x, y and z. The fourth lane holds a float of the next element and is dropped both here
    // and in the result.
    const __m128 sum = _mm_add_ss(_mm_add_ss(squares, _mm_shuffle_ps(squares, squares, 1)),
                                  _mm_shuffle_ps(squares, squares, 2));
    float result[4];
    _mm_storeu_ps(result, _mm_mul_ps(n, _mm_set1_ps(FastInvSqrt(_mm_cvtss_f32(sum)))));
    return Vector3f(result[0], result[1], result[2]);
}

// Works in chunks of 64 so that the cells fit on the stack and one range check serves a whole
// chunk. Prepare fills the full rectangle around a chunk's cells, so points that lie close
// together cost least. When that rectangle leaves the cache, the chunk goes point by point through
// CachedSampleNormal.
void Heightmap::GetInterpolatedNormals(const float* u, const float* v, int count, HeightmapNormalCache& cache,
                                       Vector3f* out) const
{
    const int kChunk = 64;
    for (int start = 0; start < count; start += kChunk)
    {
        const int n = std::min(kChunk, count - start);
        // The grid points under the chunk are made known first; then each
        // point reads its four without a check.
        GridCell cells[kChunk];
        int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
        for (int i = 0; i < n; ++i)
        {
            cells[i] = CellAt(u[start + i], v[start + i]);
            x0 = std::min(x0, cells[i].x);
            y0 = std::min(y0, cells[i].y);
            x1 = std::max(x1, cells[i].x);
            y1 = std::max(y1, cells[i].y);
        }
        // The corners one beyond the last cell are needed too; the INT_MAX tests keep x1 + 1 and
        // y1 + 1 from overflowing.
        if (x1 < INT_MAX && y1 < INT_MAX && cache.Prepare(*this, x0, y0, x1 + 1, y1 + 1))
            for (int i = 0; i < n; ++i)
                out[start + i] = InterpolatePreparedNormal(cells[i], cache);
        else
            for (int i = 0; i < n; ++i)
                out[start + i] = InterpolateNormalInCell(cells[i], [&](int x, int y) { return CachedSampleNormal(x, y, cache); });
    }
}


// Makes the normals from (x0, y0) to (x1, y1), both included, known, or returns false without
// computing a normal if part of that lies outside. An empty cache has width 0 and so refuses such
// a range.
bool HeightmapNormalCache::Prepare(const Heightmap& heightmap, int x0, int y0, int x1, int y1)
{
    if (x0 < m_X0 || y0 < m_Y0 || x1 >= m_X0 + m_Width || y1 >= m_Y0 + m_Height)
        return false;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            // The cache runs row by row, y first, unlike the heights; InterpolatePreparedNormal
            // relies on this.
            const size_t k = (size_t)(y - m_Y0) * m_Width + (x - m_X0);
            if (!m_Known[k])
            {
                m_Normals[k] = heightmap.SampleNormal(x, y);
                m_Known[k] = 1;
            }
        }
    return true;
}

HeightmapNormalCache::HeightmapNormalCache(const Heightmap& heightmap, float u0, float v0, float u1, float v1)
    : m_X0(0), m_Y0(0), m_Width(0), m_Height(0), m_Normals(kMemTerrainTemp), m_Known(kMemTerrainTemp)
{
    // The cells under the corners as CellAt finds them, one point beyond.
    const float w = (float)(heightmap.GetWidth() - 1), h = (float)(heightmap.GetHeight() - 1);
    // The negated form also refuses NaN. The bounds of a million keep the conversions to int below
    // in range.
    if (!(u0 <= u1 && v0 <= v1) || !(u0 * w > -1e6f && u1 * w < 1e6f && v0 * h > -1e6f && v1 * h < 1e6f))
        return;
    // Truncates to the cell and adds 1 for its far corner. With 513 samples, u from 0.25 to 0.5
    // covers columns 128 to 257, which is 130 points.
    const int x0 = (int)(u0 * w), x1 = (int)(u1 * w) + 1;
    const int y0 = (int)(v0 * h), y1 = (int)(v1 * h) + 1;
    // Too large an area leaves the cache empty; lookups then compute their normals directly.
    if ((int64_t)(x1 - x0 + 1) * (y1 - y0 + 1) > kMaxPoints)
        return;
    m_X0 = x0;
    m_Y0 = y0;
    m_Width = x1 - x0 + 1;
    m_Height = y1 - y0 + 1;
    // One spare element: the last normal also loads as four floats.
    m_Normals.resize_filled((size_t)m_Width * m_Height + 1, Vector3f(0.0f, 0.0f, 0.0f));
    m_Known.resize_filled((size_t)m_Width * m_Height, 0);
    // If an array did not reach its size, the cache is made empty, so that the range checks refuse
    // access to it.
    if (m_Normals.size() != m_Known.size() + 1 || m_Known.size() != (size_t)m_Width * m_Height)
        m_Width = m_Height = 0;
}

float Heightmap::GetSteepness(float u, float v) const
{
    // The normal is normalised with a fast inverse root and may come out slightly longer than 1;
    // without the clamp acos could return NaN.
    const float y = std::min(std::max(GetInterpolatedNormal(u, v).y, -1.0f), 1.0f);
    // Turns radians into degrees: y = 0.5 gives 60, and flat ground gives 0.
    return std::acos(y) * 0.5f / 3.14159265358979f * 360.0f;
}

int Heightmap::GetAdjustedSize(int resolution)
{
    // Matches the width SetResolution would choose: 500 / 17 is 29, which rounds up to 32 patches
    // and 513 samples.
    return (16 << LevelsForResolution(resolution)) + 1;
}

int Heightmap::GetPatchCount() const
{
    return (int)PatchCountForLevels(m_Levels);
}

int Heightmap::PatchIndex(int px, int py, int level) const
{
    // Levels follow each other from finest to coarsest, and a level runs row by row in py. With
    // two levels, patch (1, 0) of level 1 is 1 + 16 = 17, and the single patch of level 2 is 20.
    int index = px + py * (1 << (m_Levels - level));
    for (int k = 0; k < level; ++k)
        index += 1 << (2 * (m_Levels - k));
    return index;
}

// The box is in the terrain's own space. Its height comes from the stored range, which must have
// been measured since the last height change; m_Scale.y is applied here, so a new scale needs no
// new range.
AABB Heightmap::PatchBounds(int px, int py, int level) const
{
    const int s = 1 << level;
    const float x0 = 16.0f * s * px * m_Scale.x, x1 = 16.0f * s * (px + 1) * m_Scale.x;
    const float z0 = 16.0f * s * py * m_Scale.z, z1 = 16.0f * s * (py + 1) * m_Scale.z;
    const int index = PatchIndex(px, py, level);
    const float low = m_MinMaxPatchHeights[index * 2], high = m_MinMaxPatchHeights[index * 2 + 1];
    const Vector3f centre((x0 + x1) * 0.5f, (m_Scale.y * high + m_Scale.y * low) * 0.5f, (z0 + z1) * 0.5f);
    const Vector3f extent((x1 - x0) * 0.5f, (m_Scale.y * high - m_Scale.y * low) * 0.5f, (z1 - z0) * 0.5f);
    return AABB(centre, extent);
}

int Heightmap::PhysicMaterialIndex() const
{
    const PhysicMaterial* material = m_DefaultPhysicMaterial.Dereference();
    // No material and a negative index both give 0.
    if (material == nullptr)
        return 0;
    return std::max(material->GetMaterialIndex(), 0);
}

void Heightmap::GetPatchSamples(int px, int py, int level, float* samples) const
{
    const int step = 1 << level;
    // 17 samples span 16 steps, so the last sample of a patch is the first of the next one.
    // samples runs along y fastest.
    for (int i = 0; i < kHeightmapPatchSamples; ++i)
        for (int j = 0; j < kHeightmapPatchSamples; ++j)
            samples[i * kHeightmapPatchSamples + j] = GetHeight(step * (16 * px + i), step * (16 * py + j));
}

float Heightmap::BilinearPatchHeight(const float* samples, float s, float t)
{
    const int i = (int)s, j = (int)t;
    // At s = 16 the next sample would be the 18th; it is held at 16, where fs is 0 anyway.
    const int i1 = std::min(i + 1, 16), j1 = std::min(j + 1, 16);
    const float fs = s - i, ft = t - j;
    auto at = [samples](int a, int b) { return samples[a * kHeightmapPatchSamples + b]; };
    return ft * (fs * at(i1, j1) + (1.0f - fs) * at(i, j1)) + (1.0f - ft) * (fs * at(i1, j) + (1.0f - fs) * at(i, j));
}

// Finds the largest height difference between the full grid and the patch's 17 x 17 samples
// blended bilinearly. If a level 1 patch has samples 10 and 20 and the grid holds 18 between them,
// the blend gives 15 and the error is at least 3 stored units. Level 0 uses the samples of the
// grid itself, so its error is 0.
float Heightmap::MeasurePatchError(int px, int py, int level) const
{
    if (level == 0)
        return 0.0f;
    // In stored units, scaled once at the end; a patch of a consistent grid
    // lies inside it, so samples are read without clamping.
    const int step = 1 << level;
    const int x0 = 16 * step * px, y0 = 16 * step * py;
    if (x0 + 16 * step >= m_Width || y0 + 16 * step >= m_Height)
        return 0.0f;
    float samples[kHeightmapPatchVertexCount];
    for (int i = 0; i < kHeightmapPatchSamples; ++i)
        for (int j = 0; j < kHeightmapPatchSamples; ++j)
            samples[i * kHeightmapPatchSamples + j] = m_Heights[(size_t)(x0 + step * i) * m_Height + y0 + step * j];
    // step is a power of two, so the inverse and its products are exact: i = 32 at step 2 gives s
    // = 16, not a value just off it.
    const float inverseStep = 1.0f / step;
    float error = 0.0f;
    for (int i = 0; i <= 16 * step; ++i)
    {
        // i / step as a real number: the bilinear patch between its samples.
        const float s = i * inverseStep;
        const int si = (int)s, si1 = std::min(si + 1, 16);
        const float fs = s - si;
        const float* low = samples + si * kHeightmapPatchSamples;
        const float* high = samples + si1 * kHeightmapPatchSamples;
        // Heights along y lie next to each other, so the inner loop walks one column of memory.
        const int16_t* column = &m_Heights[(size_t)(x0 + i) * m_Height + y0];
        for (int j = 0; j <= 16 * step; ++j)
        {
            const float t = j * inverseStep;
            const int tj = (int)t, tj1 = std::min(tj + 1, 16);
            const float ft = t - tj;
            const float drawn = ft * (fs * high[tj1] + (1.0f - fs) * low[tj1]) +
                                (1.0f - ft) * (fs * high[tj] + (1.0f - fs) * low[tj]);
            error = std::max(error, std::fabs(column[j] - drawn));
        }
    }
    // fabs keeps the error positive under a negative height scale.
    return error * std::fabs(m_Scale.y / kHeightmapMaxHeight);
}

void Heightmap::MeasurePatchHeightRange(int px, int py, int level)
{
    // World heights over m_Scale.y are the normalised samples; reading them
    // directly keeps a zero height scale finite.
    const int step = 1 << level;
    // Starts with the range turned inside out, so that the first samples set both ends.
    int low = kHeightmapMaxHeight, high = 0;
    for (int i = 0; i < kHeightmapPatchSamples; ++i)
    {
        for (int j = 0; j < kHeightmapPatchSamples; ++j)
        {
            // Looks at the 17 x 17 samples the patch is built from, so heights that a coarse level
            // skips do not widen its range.
            const int x = std::min(step * (16 * px + i), m_Width - 1), y = std::min(step * (16 * py + j), m_Height - 1);
            const int sample = m_Heights[(size_t)x * m_Height + y];
            low = std::min(low, sample);
            high = std::max(high, sample);
        }
    }
    const int index = PatchIndex(px, py, level);
    m_MinMaxPatchHeights[index * 2] = low / (float)kHeightmapMaxHeight;
    m_MinMaxPatchHeights[index * 2 + 1] = high / (float)kHeightmapMaxHeight;
}

// --- Changes ----------------------------------------------------------------

void Heightmap::Notify(int flags)
{
    if (m_Owner != nullptr)
        m_Owner->NotifyUsers(flags);
}

// Resets the grid to flat at the size chosen for resolution; earlier heights are lost. m_Scale
// keeps the old sample spacing, so GetSize changes with the sample count until SetSize is called.
void Heightmap::SetResolution(int resolution)
{
    m_Levels = LevelsForResolution(resolution);
    m_Width = m_Height = (16 << m_Levels) + 1;
    m_Heights.clear();
    m_Heights.resize_filled((size_t)m_Width * m_Height, 0);
    m_PrecomputedError.clear();
    m_PrecomputedError.resize_filled((size_t)GetPatchCount(), 0.0f);
    m_MinMaxPatchHeights.clear();
    m_MinMaxPatchHeights.resize_filled((size_t)GetPatchCount() * 2, 0.0f);
    // The field is reloaded before the colliders, which are built on it.
    ReloadKitHeightField();
    RecreateColliders();
    Notify(kTerrainHeightmap);
}

void Heightmap::SetSize(const Vector3f& size)
{
    m_Scale.y = size.y;
    // Divides by the number of intervals, so a resolution must have been set before.
    m_Scale.x = size.x / (m_Width - 1);
    m_Scale.z = size.z / (m_Height - 1);
    // Patch errors are kept in scaled heights and go stale when m_Scale.y changes; the full
    // rectangle measures them again at once.
    RefreshPatchLod(0, 0, m_Width, m_Height, false);
    ReloadKitHeightField();
    RecreateColliders();
    Notify(kTerrainHeightmap);
}

// Packs a kit sample: height in the low 16 bits, material in bits 16 to 22 and again in 24 to 30,
// bit 23 set. Height 100 with material 3 gives 0x03830064. The cast through uint16_t keeps a
// negative height out of the upper bits, and material indices above 127 wrap.
uint32_t Heightmap::KitSample(int16_t height, int materialIndex)
{
    const uint32_t material = (uint32_t)materialIndex & 0x7F;
    return (uint32_t)(uint16_t)height | ((material | 0x80) << 16) | (material << 24);
}

// Takes normalised heights row by row and stores them column by column. The rectangle must lie
// inside the grid, as the writes are not clamped. With delay the costly patch errors are left for
// ComputeDelayedLod, while the kit field, the colliders and the height ranges are brought up to
// date at once.
void Heightmap::SetHeights(int x, int y, int width, int height, const float* values, bool delay)
{
    const int material = PhysicMaterialIndex();
    dynamic_array<uint32_t> samples(kMemTerrainTemp);
    samples.resize_uninitialized((size_t)width * height);
    for (int i = 0; i < width; ++i)
    {
        for (int j = 0; j < height; ++j)
        {
            const float value = values[j * width + i];
            // Adding 0.5 before floor rounds to the nearest unit: 99.5 is stored as 100, 99.4 as
            // 99.
            float scaled = std::floor(value * kHeightmapMaxHeight + 0.5f);
            // NaN stores 0, like any value below the range.
            if (!(scaled >= 0.0f))
                scaled = 0.0f;
            // Limited while still a float, because converting a value too large for int16_t is not
            // defined.
            const int16_t stored = (int16_t)std::min(scaled, (float)kHeightmapMaxHeight);
            m_Heights[(size_t)(x + i) * m_Height + (y + j)] = stored;
            // The kit gets its samples in the grid's order, y fastest, unlike values.
            samples[(size_t)i * height + j] = KitSample(stored, material);
        }
    }
    if (m_KitHeightField != nullptr)
    {
        // The fifth argument is the size of one column in bytes, four per sample.
        m_KitHeightField->modifySamples(x, y, width, height, height * 4, samples.data());
        RecreateColliders();
    }
    RefreshPatchLod(x, y, width, height, delay);
    Notify(delay ? kTerrainDelayedHeightmapUpdate : kTerrainHeightmap);
}

// Brings error and height range up to date for the patches of each level that touch the rectangle.
// With delay the error becomes infinity, the mark that ComputeDelayedLod looks for.
void Heightmap::RefreshPatchLod(int x, int y, int width, int height, bool delay)
{
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int patches = 1 << (m_Levels - level);
        // One step more than the 16 a patch spans, and the comparisons below let equality pass, so
        // patches that share a border sample with the rectangle are included.
        const int extent = 17 * (1 << level);
        for (int py = 0; py < patches; ++py)
        {
            for (int px = 0; px < patches; ++px)
            {
                const int x0 = 16 * (1 << level) * px, y0 = 16 * (1 << level) * py;
                if (x > x0 + extent || x + width < x0 || y > y0 + extent || y + height < y0)
                    continue;
                m_PrecomputedError[PatchIndex(px, py, level)] =
                    delay ? std::numeric_limits<float>::infinity() : MeasurePatchError(px, py, level);
                // Measured even with delay, so PatchBounds fits the new heights at once.
                MeasurePatchHeightRange(px, py, level);
            }
        }
    }
}

// Measures the patches that delayed edits marked with infinity and returns their indices, finest
// level first. The list is cleared at the start. Measuring replaces the mark, so the next call
// passes over these patches unless a new edit marks them.
void Heightmap::ComputeDelayedLod(dynamic_array<int>& patches)
{
    patches.clear();
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int count = 1 << (m_Levels - level);
        for (int py = 0; py < count; ++py)
        {
            for (int px = 0; px < count; ++px)
            {
                const int index = PatchIndex(px, py, level);
                if (m_PrecomputedError[index] != std::numeric_limits<float>::infinity())
                    continue;
                m_PrecomputedError[index] = MeasurePatchError(px, py, level);
                MeasurePatchHeightRange(px, py, level);
                patches.push_back(index);
            }
        }
    }
}

void Heightmap::BuildPatchVertices(Mesh& mesh, int px, int py, int level, const HeightmapNeighbours* neighbours) const
{
    // Adds the channels written below to those the mesh already has, so none of its channels is
    // dropped.
    const uint32_t channels =
        mesh.GetAvailableChannels() | kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskTexCoord0;
    mesh.ResizeVertices(kHeightmapPatchVertexCount, channels);
    const VertexData& data = mesh.GetVertexData();
    StrideIterator<Vector3f> positions = data.GetPositions();
    StrideIterator<Vector3f> normals = data.GetNormals();
    StrideIterator<Vector2f> uvs = data.GetUVs(0);
    const int step = 1 << level;
    const float heightScale = m_Scale.y / kHeightmapMaxHeight;
    for (int i = 0; i < kHeightmapPatchSamples; ++i)
    {
        for (int j = 0; j < kHeightmapPatchSamples; ++j)
        {
            // y runs fastest, and the shared index strips rely on this order in every patch.
            const int vertex = i * kHeightmapPatchSamples + j;
            const int gx = step * (16 * px + i), gy = step * (16 * py + j);
            // The clamp holds the height read inside the grid, while position and UV use the
            // unclamped coordinates.
            const int16_t stored = m_Heights[(size_t)std::min(gx, m_Width - 1) * m_Height + std::min(gy, m_Height - 1)];
            positions[vertex] = Vector3f(gx * m_Scale.x, stored * heightScale, gy * m_Scale.z);
            // Runs from 0 to 1 over the whole terrain, not over the patch.
            uvs[vertex] = Vector2f((float)gx / (m_Width - 1), (float)gy / (m_Height - 1));
            // Reading across borders gives the shared edge samples of two terrains matching
            // slopes, which hides the seam in the lighting.
            normals[vertex] = SampleNormalAcrossBorders(gx, gy, neighbours);
        }
    }
    mesh.SetBounds(PatchBounds(px, py, level));
    mesh.MarkChannelsChanged(mesh.GetAvailableChannels(), false);
}

void Heightmap::ApplyPatchStrip(Mesh& mesh, int mask) const
{
    int count = 0;
    bool isStrip = true;
    // Because the vertex order is the same for all patches, a strip depends on the mask alone. The
    // cache reports whether it is a strip or a list, and the flags must follow that.
    const uint16_t* indices = PatchStripCache::GetStrip(mask, &count, &isStrip);
    const int flags = kIndicesAre16Bit | kIndicesUseWholeMeshRange | (isStrip ? kIndicesAreStrip : 0);
    mesh.ReplaceSubMeshIndices(indices, (uint32_t)count, 0, flags);
}

// --- Physics kit --------------------------------------------------------------

void Heightmap::FillHeightFieldDesc(PhysicsKitHeightFieldDesc& desc, dynamic_array<uint32_t>& samples) const
{
    const int material = PhysicMaterialIndex();
    // desc.samples will point into this array, so the caller must keep it alive and unchanged
    // until the kit has taken the description.
    samples.resize_uninitialized(m_Heights.size());
    for (size_t i = 0; i < m_Heights.size(); ++i)
        samples[i] = KitSample(m_Heights[i], material);
    // The kit's rows run along x and its columns along y, which is the grid's own order, so the
    // heights are passed on without turning them.
    desc.nbRows = m_Width;
    desc.nbColumns = m_Height;
    desc.format = kHeightFieldFormatS16TM;
    desc.sampleStride = 4;
    desc.samples = samples.data();
    desc.verticalExtent = 0.0f;
    desc.thickness = 0.0f;
    desc.convexEdgeThreshold = 4.0f;
    desc.flags = 0;
}

void Heightmap::CreateKitHeightField()
{
    // A field that exists is refilled in place, so its address stays valid for the shapes built on
    // it.
    if (m_KitHeightField != nullptr)
    {
        ReloadKitHeightField();
        return;
    }
    PhysicsSDK* sdk = GetPhysicsSDK();
    // Without a physics SDK there is no field; AcquireKitHeightField then returns null, and a
    // later call tries again.
    if (sdk == nullptr)
        return;
    PhysicsKitHeightFieldDesc desc;
    dynamic_array<uint32_t> samples(kMemTerrainTemp);
    FillHeightFieldDesc(desc, samples);
    m_KitHeightField = CreateHeightField(*sdk, desc);
}

void Heightmap::ReloadKitHeightField()
{
    if (m_KitHeightField == nullptr)
        return;
    PhysicsKitHeightFieldDesc desc;
    dynamic_array<uint32_t> samples(kMemTerrainTemp);
    FillHeightFieldDesc(desc, samples);
    // The local samples end with this function, so loadFromDesc has to be done with them when it
    // returns.
    m_KitHeightField->loadFromDesc(desc);
}

PhysicsKitHeightField* Heightmap::AcquireKitHeightField()
{
    if (m_KitHeightField == nullptr)
        CreateKitHeightField();
    return m_KitHeightField;
}

void Heightmap::ReleaseKitHeightField()
{
    if (m_KitHeightField == nullptr)
        return;
    // With the SDK gone there is nothing to release the field through, and the pointer is just
    // dropped.
    if (PhysicsSDK* sdk = GetPhysicsSDK())
        ReleaseHeightField(*sdk, *m_KitHeightField);
    m_KitHeightField = nullptr;
}

void Heightmap::RecreateColliders()
{
    ListNode<Collider>* node = m_Colliders.begin().GetNode();
    ListNode<Collider>* const end = m_Colliders.end().GetNode();
    while (node != end)
    {
        // Create unlinks the collider and, with a shape, puts it at the front:
        // behind the walk.
        ListNode<Collider>* next = node->GetNext();
        node->GetData()->Create(nullptr);
        node = next;
    }
}

void Heightmap::CleanupColliders()
{
    while (!m_Colliders.empty())
    {
        ListNode<Collider>& node = m_Colliders.front();
        // Unlinked before Cleanup, so that the loop gets shorter with each pass whatever Cleanup
        // does to the list.
        node.RemoveFromList();
        // A collider must not keep a kit shape over a height field that goes.
        node.GetData()->Cleanup();
    }
}

void Heightmap::FinishLoading()
{
    // Reads the loaded arrays, so CheckConsistency belongs before this; the colliders come second
    // because they need the field.
    CreateKitHeightField();
    RecreateColliders();
}

// --- Stored form --------------------------------------------------------------

bool Heightmap::IsConsistent() const
{
    // Checked first, as the shift and the patch count below rely on a level count in range.
    if (m_Levels < 1 || m_Levels > kMaxLevels)
        return false;
    const int size = (16 << m_Levels) + 1;
    const size_t patches = (size_t)PatchCountForLevels(m_Levels);
    return m_Width == size && m_Height == size && m_Heights.size() == (size_t)size * size &&
           m_PrecomputedError.size() == patches && m_MinMaxPatchHeights.size() == 2 * patches;
}

void Heightmap::CheckConsistency()
{
    if (IsConsistent())
        return;
    // The message is put together before the fields are overwritten, so it reports the broken
    // values.
    ErrorString("Terrain data '" + (m_Owner != nullptr ? m_Owner->GetOwnerName() : std::string()) +
                "' has a broken heightmap (" + std::to_string(m_Width) + " x " + std::to_string(m_Height) +
                " samples, " + std::to_string(m_Levels) + " levels, " + std::to_string(m_Heights.size()) +
                " heights); it is replaced by a flat 33 x 33 grid.");
    // The parts are replaced together because their sizes depend on each other: one level means 33
    // samples a side and 4 + 1 = 5 patches, with two range values each. m_Scale is kept.
    m_Levels = 1;
    m_Width = m_Height = 33;
    m_Heights.clear();
    m_Heights.resize_filled(33 * 33, 0);
    m_PrecomputedError.clear();
    m_PrecomputedError.resize_filled((size_t)PatchCountForLevels(1), 0.0f);
    m_MinMaxPatchHeights.clear();
    m_MinMaxPatchHeights.resize_filled((size_t)PatchCountForLevels(1) * 2, 0.0f);
}
