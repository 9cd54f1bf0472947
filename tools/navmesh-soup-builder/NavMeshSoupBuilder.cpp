/*
 * Turns a JSON description of walkable polygons and off-mesh links into a binary navigation
 * tile-set blob. ReadSoup validates the input and sorts polygons and links into grid cells;
 * BuildTile makes one tile's records from each cell, TileBytes flattens them, and BuildNavMeshBlob
 * joins the tiles behind their headers. BuildNavMeshBlobFromText and BuildNavMeshFile wrap this
 * with text and file handling. The first failure stops the work and leaves its message in the
 * caller's error string. Origin and tile size must be known before any polygon or link is read,
 * because they decide its cell.
 */
#include "NavMeshSoupBuilder.h"

#include "External/Detour/Include/NavMeshGeometry.h"
#include "External/Detour/Include/NavMeshTileData.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/Core/Utilities/FileContents.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

namespace
{
typedef nlohmann::ordered_json Json;

// Positions closer than this weld, and vertices this close to a cell border
// lie on it.
const float kWeldTolerance = 1e-4f;
const int kMaxBorderMatches = 4;

// Coordinates are x, y, z with y as the height; the cell grid lies over x and z.
struct Point
{
    float v[3];
};

// One validated polygon. Its vertices may run in the reverse of the soup's order, while
// detailTriangles keep the soup's numbering, so BuildTile has to translate them through
// detailIndexMap.
struct SoupPolygon
{
    int index; // in the soup, for errors
    std::vector<Point> vertices; // in the winding the inside test expects
    std::vector<int> detailIndexMap; // soup vertex index -> index above
    std::vector<Point> detailVertices;
    std::vector<std::array<int, 3>> detailTriangles; // soup indices
    bool hasDetail = false;
    int area = 0;
    uint32_t flags = 1;
};

struct SoupLink
{
    int index;
    Point start, end;
    float radius;
    bool bidirectional;
    int area;
    uint32_t flags;
    uint16_t kind;
    float cost;
    int side; // of the start's cell holding the end, kNavInsideTile for the same cell
};

// What one tile is built from. A cell comes into being on first use, so it may hold links and no
// polygons, or nothing but a count of links that end in it.
struct Cell
{
    std::vector<SoupPolygon> polygons;
    std::vector<SoupLink> links;
    // Links that start in another cell and end here. They are stored with their start, but this
    // tile still needs a link slot for each.
    int incomingLinks = 0;
};

struct Soup
{
    float origin[3] = {0, 0, 0};
    float tileWidth = 0, tileDepth = 0;
    float agentHeight = 2, agentRadius = 0.5f, agentClimb = 0.4f;
    bool heightMesh = false;
    std::map<std::pair<int, int>, Cell> cells; // keyed by (y, x): rows in order
};

// Typed checks over parsed JSON. Each returns false after storing a message that starts with
// where, so callers can pass the false straight up and the message names the faulty element. The
// error string belongs to the caller and must outlive the reader.
class Reader
{
public:
    explicit Reader(std::string* error) : m_Error(error) {}

    bool Fail(const std::string& message)
    {
        *m_Error = message;
        return false;
    }
    // Refuses a misspelt key instead of silently falling back to a default. It also proves the
    // value is an object, which the callers' lookups by key rely on.
    bool OnlyKeys(const Json& object, std::initializer_list<const char*> keys, const std::string& where)
    {
        if (!object.is_object())
            return Fail(where + ": not an object");
        for (auto it = object.begin(); it != object.end(); ++it)
        {
            bool known = false;
            for (const char* key : keys)
                known = known || it.key() == key;
            if (!known)
                return Fail(where + ": unknown key \"" + it.key() + "\"");
        }
        return true;
    }
    bool Number(const Json& value, float* out, const std::string& where)
    {
        if (!value.is_number())
            return Fail(where + ": not a number");
        *out = value.get<float>();
        // Tested after the narrowing to float, so a number such as 1e39, finite as a double but
        // beyond float range, is refused as well.
        if (!std::isfinite(*out))
            return Fail(where + ": not a finite number");
        return true;
    }
    bool Integer(const Json& value, int64_t lo, int64_t hi, int64_t* out, const std::string& where)
    {
        // Accepts a whole number written as a float, so 3.0 reads as 3 while 3.5 is refused.
        if (!value.is_number_integer() && !(value.is_number_float() && value.get<double>() == std::floor(value.get<double>())))
            return Fail(where + ": not an integer");
        // The range is tested on the double, before the cast, so a huge value cannot overflow
        // int64_t. The bounds used in these readers are at most 32 bits wide and exact as doubles.
        const double d = value.get<double>();
        if (d < double(lo) || d > double(hi))
            return Fail(where + ": out of range");
        *out = int64_t(d);
        return true;
    }
    // A missing key leaves out as it is.
    template<class T>
    bool OptionalInteger(const Json& object, const char* key, int64_t lo, int64_t hi, T* out, const std::string& where)
    {
        // Held at 64 bits until the range check has passed; each caller's hi fits its T, so the
        // cast below loses nothing.
        int64_t value = 0;
        if (!object.contains(key))
            return true;
        if (!Integer(object[key], lo, hi, &value, where + " " + key))
            return false;
        *out = T(value);
        return true;
    }
    // The length must match exactly. Elements are written as they are read, so a failure part way
    // leaves the earlier ones in out.
    bool Vector(const Json& value, int count, float* out, const std::string& where)
    {
        if (!value.is_array() || int(value.size()) != count)
            return Fail(where + ": not an array of " + std::to_string(count) + " numbers");
        for (int i = 0; i < count; ++i)
            if (!Number(value[i], &out[i], where))
                return false;
        return true;
    }
    bool Bool(const Json& value, bool* out, const std::string& where)
    {
        if (!value.is_boolean())
            return Fail(where + ": not true or false");
        *out = value.get<bool>();
        return true;
    }

private:
    std::string* m_Error;
};

// Floors instead of truncating, so cells continue evenly below the origin: with origin 0 and size
// 10, -0.5 falls in cell -1, not 0. A value exactly on a border, such as 10, belongs to the higher
// cell. Saturation keeps far-off coordinates within int range.
int FloorCell(float value, float origin, float size)
{
    return FloatToInt32Saturated(std::floor((value - origin) / size));
}

// Sums the signed areas of the triangle fan around vertex 0. The sign tells the winding, which
// ReadPolygon uses to decide whether to reverse the vertices.
float PolygonArea(const std::vector<Point>& vertices)
{
    float area = 0;
    for (size_t i = 2; i < vertices.size(); ++i)
        area += SignedArea2D(vertices[0].v, vertices[i - 1].v, vertices[i].v);
    return area;
}

// Checks and normalises one polygon, then files it under its cell. Winding is settled before the
// convexity test, which relies on a known turning direction, and the polygon is stored only after
// the last check, so a refused one leaves no trace in the soup.
bool ReadPolygon(Reader& reader, const Json& json, int index, Soup* soup)
{
    const std::string where = "polygon " + std::to_string(index);
    if (!reader.OnlyKeys(json, {"vertices", "area", "flags", "detail"}, where))
        return false;
    if (!json.contains("vertices") || !json["vertices"].is_array())
        return reader.Fail(where + ": \"vertices\" is missing");
    const Json& vertices = json["vertices"];
    const int count = int(vertices.size());
    // The upper limit also keeps the copy into the tile's fixed vertex and neighbour arrays within
    // bounds.
    if (count < 3 || count > kNavMaxPolygonVertices)
        return reader.Fail(where + ": has " + std::to_string(count) + " vertices, not 3 to 6");
    SoupPolygon polygon;
    polygon.index = index;
    polygon.vertices.resize(count);
    for (int i = 0; i < count; ++i)
        if (!reader.Vector(vertices[i], 3, polygon.vertices[i].v, where + " vertex " + std::to_string(i)))
            return false;
    if (!reader.OptionalInteger(json, "area", 0, 31, &polygon.area, where) ||
        !reader.OptionalInteger(json, "flags", 0, 0xFFFFFFFFLL, &polygon.flags, where))
        return false;
    int64_t value = 0;

    // Reorder to the winding whose inside lies to the right of each edge.
    polygon.detailIndexMap.resize(count);
    for (int i = 0; i < count; ++i)
        polygon.detailIndexMap[i] = i;
    const float area = PolygonArea(polygon.vertices);
    // Vertices on one line have no winding to read from the sign, so they are refused before that
    // sign is used.
    if (std::fabs(area) < 1e-8f)
        return reader.Fail(where + ": has no area");
    if (area < 0)
    {
        std::reverse(polygon.vertices.begin(), polygon.vertices.end());
        // Records where each soup vertex went: in a reversed quad, soup vertices 0, 1, 2, 3 are
        // now at 3, 2, 1, 0.
        for (int i = 0; i < count; ++i)
            polygon.detailIndexMap[i] = count - 1 - i;
    }
    for (int i = 0; i < count; ++i)
    {
        // With the winding fixed, each corner must turn the same way. The small negative allowance
        // admits vertices lying along a straight edge, which give an area near zero.
        if (SignedArea2D(polygon.vertices[i].v, polygon.vertices[(i + 1) % count].v, polygon.vertices[(i + 2) % count].v) < -1e-6f)
            return reader.Fail(where + ": is not convex");
    }

    if (json.contains("detail"))
    {
        const Json& detail = json["detail"];
        if (!reader.OnlyKeys(detail, {"vertices", "triangles"}, where + " detail"))
            return false;
        polygon.hasDetail = true;
        if (detail.contains("vertices"))
        {
            if (!detail["vertices"].is_array())
                return reader.Fail(where + " detail: \"vertices\" is not an array");
            for (size_t i = 0; i < detail["vertices"].size(); ++i)
            {
                Point p;
                if (!reader.Vector(detail["vertices"][i], 3, p.v, where + " detail vertex " + std::to_string(i)))
                    return false;
                polygon.detailVertices.push_back(p);
            }
        }
        if (!detail.contains("triangles") || !detail["triangles"].is_array() || detail["triangles"].empty())
            return reader.Fail(where + " detail: \"triangles\" is missing");
        // Detail triangles number the polygon's own vertices first and the extra detail vertices
        // after them. A quad with 2 detail vertices accepts indices 0 to 5.
        const int64_t limit = count + int64_t(polygon.detailVertices.size()) - 1;
        for (size_t i = 0; i < detail["triangles"].size(); ++i)
        {
            const Json& triangle = detail["triangles"][i];
            const std::string name = where + " detail triangle " + std::to_string(i);
            if (!triangle.is_array() || triangle.size() != 3)
                return reader.Fail(name + ": not three indices");
            std::array<int, 3> indices;
            for (int k = 0; k < 3; ++k)
            {
                if (!reader.Integer(triangle[k], 0, limit, &value, name))
                    return false;
                indices[k] = int(value);
            }
            polygon.detailTriangles.push_back(indices);
        }
    }

    // The centroid picks the cell, since a vertex on a border would be ambiguous. With cells 10
    // wide from 0, a polygon spanning x 0 to 10 has its centroid at 5 and goes to cell 0, although
    // its vertex at 10 would floor to cell 1.
    float centroid[3] = {0, 0, 0};
    for (const Point& p : polygon.vertices)
        NavVAdd(centroid, centroid, p.v);
    NavVScale(centroid, centroid, 1.0f / count);
    const int cx = FloorCell(centroid[0], soup->origin[0], soup->tileWidth);
    const int cy = FloorCell(centroid[2], soup->origin[2], soup->tileDepth);
    const float x0 = soup->origin[0] + cx * soup->tileWidth;
    const float z0 = soup->origin[2] + cy * soup->tileDepth;
    // Polygons are not clipped, so one reaching over a border has to be split in the soup
    // beforehand. Touching the border, give or take the weld tolerance, is allowed.
    for (const Point& p : polygon.vertices)
    {
        if (p.v[0] < x0 - kWeldTolerance || p.v[0] > x0 + soup->tileWidth + kWeldTolerance || p.v[2] < z0 - kWeldTolerance ||
            p.v[2] > z0 + soup->tileDepth + kWeldTolerance)
            return reader.Fail(where + ": crosses the border of its cell (" + std::to_string(cx) + ", " + std::to_string(cy) + ")");
    }
    soup->cells[{cy, cx}].polygons.push_back(polygon);
    return true;
}

// Reads one off-mesh link and stores it with the cell of its start. Defaults are set first and
// overwritten by the keys present; the default radius is the agent's, so the agent block must have
// been read by then.
bool ReadLink(Reader& reader, const Json& json, int index, Soup* soup)
{
    const std::string where = "off-mesh link " + std::to_string(index);
    if (!reader.OnlyKeys(json, {"start", "end", "radius", "bidirectional", "area", "flags", "kind", "cost"}, where))
        return false;
    SoupLink link;
    link.index = index;
    link.radius = soup->agentRadius;
    link.bidirectional = true;
    link.area = 0;
    link.flags = 1;
    link.kind = 0;
    link.cost = -1;
    if (!json.contains("start") || !json.contains("end"))
        return reader.Fail(where + ": needs \"start\" and \"end\"");
    if (!reader.Vector(json["start"], 3, link.start.v, where + " start") || !reader.Vector(json["end"], 3, link.end.v, where + " end"))
        return false;
    if (json.contains("radius") && !reader.Number(json["radius"], &link.radius, where + " radius"))
        return false;
    if (json.contains("bidirectional") && !reader.Bool(json["bidirectional"], &link.bidirectional, where + " bidirectional"))
        return false;
    if (!reader.OptionalInteger(json, "area", 0, 31, &link.area, where) ||
        !reader.OptionalInteger(json, "flags", 0, 0xFFFFFFFFLL, &link.flags, where) ||
        !reader.OptionalInteger(json, "kind", 0, 0xFFFF, &link.kind, where))
        return false;
    if (json.contains("cost") && !reader.Number(json["cost"], &link.cost, where + " cost"))
        return false;
    // Every negative cost becomes -1, meaning no override. Zero is a real override, because
    // BuildTile tests for cost >= 0.
    if (link.cost < 0)
        link.cost = -1;

    const int sx = FloorCell(link.start.v[0], soup->origin[0], soup->tileWidth);
    const int sy = FloorCell(link.start.v[2], soup->origin[2], soup->tileDepth);
    const int ex = FloorCell(link.end.v[0], soup->origin[0], soup->tileWidth);
    const int ey = FloorCell(link.end.v[2], soup->origin[2], soup->tileDepth);
    // Widened before subtracting, because FloorCell can saturate to the ends of the int range,
    // where an int difference would overflow.
    const int64_t dx = int64_t(ex) - sx;
    const int64_t dy = int64_t(ey) - sy;
    // Numbers the eight neighbours in a circle starting from +x: dx 1, dy 0 gives 0, dx 1, dy 1
    // gives 1, and dx 0, dy 1 gives 2. The even numbers match the sides BorderSide returns. The -1
    // in the middle is never picked, since the same cell is handled apart.
    static const int kSides[3][3] = {{5, 6, 7}, {4, -1, 0}, {3, 2, 1}}; // [dy + 1][dx + 1]
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1)
        return reader.Fail(where + ": ends beyond the cells next to its start");
    link.side = dx == 0 && dy == 0 ? kNavInsideTile : kSides[dy + 1][dx + 1];
    soup->cells[{sy, sx}].links.push_back(link);
    // The end's cell learns only that a link lands there. Indexing the map creates that cell if
    // nothing else has, so it becomes a tile of its own.
    if (link.side != kNavInsideTile)
        soup->cells[{ey, ex}].incomingLinks += 1;
    return true;
}

// Fills the soup in an order the later steps depend on: origin and tile size before anything is
// assigned to a cell, and the agent before links, which borrow its radius. Only tileSize is
// required; without polygons and links the cell map simply stays empty.
bool ReadSoup(const Json& json, Soup* soup, std::string* error)
{
    Reader reader(error);
    if (!reader.OnlyKeys(json, {"origin", "tileSize", "agent", "heightMesh", "polygons", "offMeshLinks"}, "soup"))
        return false;
    if (json.contains("origin") && !reader.Vector(json["origin"], 3, soup->origin, "origin"))
        return false;
    float size[2];
    // When the key is present, Vector has already stored a precise message, so Fail is called only
    // for a missing one.
    if (!json.contains("tileSize") || !reader.Vector(json["tileSize"], 2, size, "tileSize"))
        return json.contains("tileSize") ? false : reader.Fail("soup: \"tileSize\" is missing");
    // FloorCell divides by both sizes, and BuildTile derives its scale from them.
    if (!(size[0] > 0 && size[1] > 0))
        return reader.Fail("tileSize: must be positive");
    soup->tileWidth = size[0];
    soup->tileDepth = size[1];
    if (json.contains("agent"))
    {
        const Json& agent = json["agent"];
        if (!reader.OnlyKeys(agent, {"height", "radius", "climb"}, "agent"))
            return false;
        if ((agent.contains("height") && !reader.Number(agent["height"], &soup->agentHeight, "agent height")) ||
            (agent.contains("radius") && !reader.Number(agent["radius"], &soup->agentRadius, "agent radius")) ||
            (agent.contains("climb") && !reader.Number(agent["climb"], &soup->agentClimb, "agent climb")))
            return false;
    }
    if (json.contains("heightMesh") && !reader.Bool(json["heightMesh"], &soup->heightMesh, "heightMesh"))
        return false;
    if (json.contains("polygons"))
    {
        if (!json["polygons"].is_array())
            return reader.Fail("polygons: not an array");
        for (size_t i = 0; i < json["polygons"].size(); ++i)
            if (!ReadPolygon(reader, json["polygons"][i], int(i), soup))
                return false;
    }
    if (json.contains("offMeshLinks"))
    {
        if (!json["offMeshLinks"].is_array())
            return reader.Fail("offMeshLinks: not an array");
        for (size_t i = 0; i < json["offMeshLinks"].size(); ++i)
            if (!ReadLink(reader, json["offMeshLinks"][i], int(i), soup))
                return false;
    }
    return true;
}

// One tile's records, laid out as the engine reads them.
struct TileRecords
{
    NavMeshTileHeader header;
    std::vector<float> vertices;
    std::vector<NavMeshPolygon> polygons;
    // Only a count, because the slots themselves hold no data until load.
    int linkSlots = 0;
    std::vector<NavMeshDetailSubMesh> detailMeshes;
    std::vector<float> detailVertices;
    std::vector<NavMeshDetailTriangle> detailTriangles;
    std::vector<NavMeshBoundsNode> nodes;
    std::vector<NavOffMeshRecord> records;
};

// A position rounded to whole steps of the weld tolerance. Integers give the map an exact
// ordering, which comparing floats with a tolerance would not.
struct WeldKey
{
    int64_t x, y, z;
    bool operator<(const WeldKey& o) const { return std::tie(x, y, z) < std::tie(o.x, o.y, o.z); }
};

// Returns the index of a vertex, adding it when its key is new. Positions weld when all three
// rounded coordinates agree: x 1.00000 and 1.00004 both round to 10000 steps, while 1.00006 rounds
// to 10001. The first position seen is the one stored. The map lives for one tile, so nothing
// welds across tiles.
uint16_t WeldVertex(const Point& p, std::map<WeldKey, uint16_t>* welded, std::vector<float>* vertices)
{
    const WeldKey key = {std::llround(p.v[0] / kWeldTolerance), std::llround(p.v[1] / kWeldTolerance),
                         std::llround(p.v[2] / kWeldTolerance)};
    auto found = welded->find(key);
    if (found != welded->end())
        return found->second;
    // The cast wraps once a tile holds more than 65536 vertices; BuildNavMeshBlob checks the true
    // count afterwards and refuses such a tile.
    const uint16_t index = uint16_t(vertices->size() / 3);
    vertices->insert(vertices->end(), p.v, p.v + 3);
    welded->emplace(key, index);
    return index;
}

// A polygon's box in quantised tile units, with the polygon's index for the leaf made from it.
struct BoundsItem
{
    uint16_t bmin[3], bmax[3];
    int polygon;
};

// Builds the bounds tree for items [begin, end), which must not be empty, and appends it parent
// first, then the left and the right subtree. A leaf's index is its polygon; an inner node's index
// is minus the size of its subtree, the distance to skip when its box is missed. Three items give
// five nodes: the root holds -5 and the inner node over the last two items holds -3. In general n
// items make 2n - 1 nodes.
void Subdivide(std::vector<BoundsItem>& items, int begin, int end, std::vector<NavMeshBoundsNode>* nodes)
{
    const int nodeIndex = int(nodes->size());
    // Reserves the parent's place ahead of its children. The finished node is written back by
    // index, because the recursion grows the vector and may move its storage.
    nodes->push_back(NavMeshBoundsNode());
    NavMeshBoundsNode node = {};
    if (end - begin == 1)
    {
        std::memcpy(node.boundsMin, items[begin].bmin, sizeof(node.boundsMin));
        std::memcpy(node.boundsMax, items[begin].bmax, sizeof(node.boundsMax));
        node.index = items[begin].polygon;
        (*nodes)[nodeIndex] = node;
        return;
    }
    std::memcpy(node.boundsMin, items[begin].bmin, sizeof(node.boundsMin));
    std::memcpy(node.boundsMax, items[begin].bmax, sizeof(node.boundsMax));
    for (int i = begin + 1; i < end; ++i)
        for (int k = 0; k < 3; ++k)
        {
            node.boundsMin[k] = std::min(node.boundsMin[k], items[i].bmin[k]);
            node.boundsMax[k] = std::max(node.boundsMax[k], items[i].bmax[k]);
        }
    // Splits along the longest side of the box; on a tie the earlier axis is kept.
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (node.boundsMax[k] - node.boundsMin[k] > node.boundsMax[axis] - node.boundsMin[axis])
            axis = k;
    // A stable sort leaves items with equal minimums in their existing order, so the same soup
    // yields the same tree.
    std::stable_sort(items.begin() + begin, items.begin() + end,
                     [axis](const BoundsItem& a, const BoundsItem& b) { return a.bmin[axis] < b.bmin[axis]; });
    // Halving by count leaves at least one item on each side for any range of two or more, so the
    // recursion always reaches leaves.
    const int split = begin + (end - begin) / 2;
    Subdivide(items, begin, split, nodes);
    Subdivide(items, split, end, nodes);
    node.index = -int(nodes->size() - nodeIndex);
    (*nodes)[nodeIndex] = node;
}

// Minimums round down and maximums round up, so the quantised box never cuts into the real one:
// 12.3 becomes 12 as a minimum and 13 as a maximum. The clamp catches vertices that the weld
// tolerance lets lie slightly below the cell's border.
uint16_t Quantise(float value, bool roundUp)
{
    const float q = roundUp ? std::ceil(value) : std::floor(value);
    return uint16_t(std::min(std::max(q, 0.0f), 65535.0f));
}

// Names the cell border an edge lies along, or -1 for none. Both ends must be on the same line: in
// a cell from 0 to 10, the edge (10, 2) to (10, 5) in x and z is on side 0, while an edge that
// only touches the border at one end is not.
int BorderSide(const float* a, const float* b, float x0, float x1, float z0, float z1)
{
    auto on = [](float v, float line) { return std::fabs(v - line) <= kWeldTolerance; };
    if (on(a[0], x1) && on(b[0], x1))
        return 0;
    if (on(a[2], z1) && on(b[2], z1))
        return 2;
    if (on(a[0], x0) && on(b[0], x0))
        return 4;
    if (on(a[2], z0) && on(b[2], z0))
        return 6;
    return -1;
}

// Builds the tile in passes that rely on each other. All ground polygons are welded before
// neighbours are looked up, since a neighbour may come later in the list. Bounds and tree are made
// while the tile holds only ground polygons, so off-mesh links, appended next, neither stretch the
// box nor enter the tree. The header's counts are filled in last.
TileRecords BuildTile(const Soup& soup, int x, int y, const Cell& cell)
{
    TileRecords tile;
    NavMeshTileHeader& header = tile.header;
    // Clears the whole header, as TileBytes copies its raw bytes into the blob.
    std::memset(&header, 0, sizeof(header));
    header.magic = kNavTileMagic;
    header.version = kNavTileVersion;
    header.x = x;
    header.y = y;
    header.layer = 0;
    header.flags = soup.heightMesh ? kNavTileHeightMesh : 0;
    header.agentHeight = soup.agentHeight;
    header.agentRadius = soup.agentRadius;
    header.agentClimb = soup.agentClimb;

    const float x0 = soup.origin[0] + x * soup.tileWidth;
    const float z0 = soup.origin[2] + y * soup.tileDepth;
    const float x1 = x0 + soup.tileWidth;
    const float z1 = z0 + soup.tileDepth;

    std::map<WeldKey, uint16_t> welded;
    std::map<std::pair<uint16_t, uint16_t>, std::pair<int, int>> edges; // (from, to) -> (polygon, edge)
    for (size_t i = 0; i < cell.polygons.size(); ++i)
    {
        const SoupPolygon& source = cell.polygons[i];
        NavMeshPolygon polygon = {};
        polygon.firstLink = kNavNullLink;
        polygon.vertexCount = uint8_t(source.vertices.size());
        // The area, limited to 31 on reading, stays in the low six bits, with the type above it.
        polygon.areaAndType = uint8_t(source.area | (kNavPolygonGround << 6));
        polygon.flags = source.flags;
        for (size_t j = 0; j < source.vertices.size(); ++j)
            polygon.vertices[j] = WeldVertex(source.vertices[j], &welded, &tile.vertices);
        // Edges are stored with their direction. If two polygons claim the same directed edge,
        // emplace keeps the first.
        for (int j = 0; j < polygon.vertexCount; ++j)
            edges.emplace(std::make_pair(polygon.vertices[j], polygon.vertices[(j + 1) % polygon.vertexCount]),
                          std::make_pair(int(i), j));
        tile.polygons.push_back(polygon);
    }

    int internalLinks = 0, borderEdges = 0;
    for (NavMeshPolygon& polygon : tile.polygons)
    {
        for (int j = 0; j < polygon.vertexCount; ++j)
        {
            const uint16_t a = polygon.vertices[j];
            const uint16_t b = polygon.vertices[(j + 1) % polygon.vertexCount];
            // Polygons share one winding, so neighbours run along their common edge in opposite
            // directions: the partner of (3, 7) is listed as (7, 3). Both vertices must be the
            // same, so edges that overlap only in part do not join.
            auto shared = edges.find(std::make_pair(b, a));
            if (shared != edges.end())
            {
                // Stored plus one, as zero stands for no neighbour: an edge shared with polygon 0
                // holds 1. Each shared edge is counted once from either side, so it adds two
                // internal links.
                polygon.neighbours[j] = uint16_t(shared->second.first + 1);
                ++internalLinks;
                continue;
            }
            // Only edges without a partner in this tile are tested. One that is not on a border
            // either keeps the zero it was initialised with.
            const int side = BorderSide(&tile.vertices[a * 3], &tile.vertices[b * 3], x0, x1, z0, z1);
            if (side >= 0)
            {
                polygon.neighbours[j] = uint16_t(kNavBorderEdge | side);
                ++borderEdges;
            }
        }
    }

    // Detail meshes: as given, or the polygon's own fan.
    for (size_t i = 0; i < cell.polygons.size(); ++i)
    {
        const SoupPolygon& source = cell.polygons[i];
        const int count = int(source.vertices.size());
        NavMeshDetailSubMesh mesh = {};
        mesh.vertexBase = uint32_t(tile.detailVertices.size() / 3);
        mesh.triangleBase = uint32_t(tile.detailTriangles.size());
        if (source.hasDetail)
        {
            // Only the extra vertices are stored; the polygon's own corners are not repeated, and
            // triangle indices below count refer to them.
            for (const Point& p : source.detailVertices)
                tile.detailVertices.insert(tile.detailVertices.end(), p.v, p.v + 3);
            for (const std::array<int, 3>& triangle : source.detailTriangles)
            {
                NavMeshDetailTriangle out = {};
                // Corner indices follow the reversal, while detail indices keep their value. In a
                // reversed quad, triangle (0, 1, 4) becomes (3, 2, 4).
                for (int k = 0; k < 3; ++k)
                    out.vertices[k] = uint16_t(triangle[k] < count ? source.detailIndexMap[triangle[k]] : triangle[k]);
                tile.detailTriangles.push_back(out);
            }
        }
        else
        {
            // A fan around vertex 0 gives count - 2 triangles: for a quad, (0, 1, 2) and (0, 2,
            // 3).
            for (int k = 2; k < count; ++k)
            {
                NavMeshDetailTriangle out = {};
                out.vertices[0] = 0;
                out.vertices[1] = uint16_t(k - 1);
                out.vertices[2] = uint16_t(k);
                tile.detailTriangles.push_back(out);
            }
        }
        mesh.vertexCount = uint16_t(source.detailVertices.size());
        mesh.triangleCount = uint16_t(tile.detailTriangles.size() - mesh.triangleBase);
        tile.detailMeshes.push_back(mesh);
    }

    // Bounds: the cell in x/z, the surface's heights in y.
    float ymin = 0, ymax = 0;
    // The first vertex replaces the initial zeros; otherwise a floor at height 50 would get bounds
    // reaching down to 0. A tile without ground vertices keeps both heights at 0.
    bool any = false;
    auto include = [&](const float* v) {
        ymin = any ? std::min(ymin, v[1]) : v[1];
        ymax = any ? std::max(ymax, v[1]) : v[1];
        any = true;
    };
    for (size_t i = 0; i < tile.vertices.size(); i += 3)
        include(&tile.vertices[i]);
    for (size_t i = 0; i < tile.detailVertices.size(); i += 3)
        include(&tile.detailVertices[i]);
    NavVSet(header.boundsMin, x0, ymin, z0);
    NavVSet(header.boundsMax, x1, ymax, z1);
    // The largest power of two that keeps the tile within 15 bits.
    const float extent = std::max(std::max(x1 - x0, z1 - z0), ymax - ymin);
    // For a cell 10 wide and deep with less height, 32767 / 10 is 3276.7, which rounds down to the
    // power 2048, and the far side quantises to 20480. The extent cannot be zero, because tile
    // sizes are positive.
    header.boundsQuantFactor = std::exp2(std::floor(std::log2(32767.0f / extent)));

    std::vector<BoundsItem> items;
    for (size_t i = 0; i < tile.polygons.size(); ++i)
    {
        const NavMeshPolygon& polygon = tile.polygons[i];
        float lo[3], hi[3];
        NavVCopy(lo, &tile.vertices[polygon.vertices[0] * 3]);
        NavVCopy(hi, lo);
        for (int j = 1; j < polygon.vertexCount; ++j)
        {
            NavVMin(lo, &tile.vertices[polygon.vertices[j] * 3]);
            NavVMax(hi, &tile.vertices[polygon.vertices[j] * 3]);
        }
        BoundsItem item;
        for (int k = 0; k < 3; ++k)
        {
            item.bmin[k] = Quantise((lo[k] - header.boundsMin[k]) * header.boundsQuantFactor, false);
            item.bmax[k] = Quantise((hi[k] - header.boundsMin[k]) * header.boundsQuantFactor, true);
        }
        item.polygon = int(i);
        items.push_back(item);
    }
    // Subdivide needs at least one item, and a cell with only links has none.
    if (!items.empty())
        Subdivide(items, 0, int(items.size()), &tile.nodes);

    // Off-mesh connections after the ground polygons, each with its own two
    // vertices: linking moves them onto the polygons they land on.
    const int groundCount = int(tile.polygons.size());
    for (size_t k = 0; k < cell.links.size(); ++k)
    {
        const SoupLink& link = cell.links[k];
        NavMeshPolygon polygon = {};
        polygon.firstLink = kNavNullLink;
        polygon.vertexCount = 2;
        polygon.areaAndType = uint8_t(link.area | (kNavPolygonOffMesh << 6));
        polygon.flags = link.flags;
        polygon.vertices[0] = uint16_t(tile.vertices.size() / 3);
        tile.vertices.insert(tile.vertices.end(), link.start.v, link.start.v + 3);
        polygon.vertices[1] = uint16_t(tile.vertices.size() / 3);
        tile.vertices.insert(tile.vertices.end(), link.end.v, link.end.v + 3);
        // A connection uses just the first two vertex entries, so the fifth and sixth carry its
        // flags and its kind.
        polygon.vertices[4] = uint16_t(kNavOffMeshActivated | (link.cost >= 0 ? kNavOffMeshCostOverride : 0));
        polygon.vertices[5] = link.kind;
        tile.polygons.push_back(polygon);

        NavOffMeshRecord record = {};
        NavVCopy(record.start, link.start.v);
        NavVCopy(record.end, link.end.v);
        record.radius = link.radius;
        record.costOverride = link.cost;
        // Points the record at the polygon just added: with 12 ground polygons, the first
        // connection is polygon 12, which is also the offMeshBase stored in the header.
        record.polygon = uint16_t(groundCount + int(k));
        record.flags = link.bidirectional ? kNavOffMeshBidirectional : 0;
        record.side = uint8_t(link.side);
        tile.records.push_back(record);
    }

    // Room for every link linking can make: internal edges, up to four
    // neighbours per border edge, both ends and their back links per
    // connection, and one back link per connection landing from outside.
    tile.linkSlots = internalLinks + kMaxBorderMatches * borderEdges + 4 * int(cell.links.size()) + cell.incomingLinks;

    // Polygon and vertex counts include the off-mesh entries, whereas detail meshes exist for
    // ground polygons only.
    header.polygonCount = int32_t(tile.polygons.size());
    header.vertexCount = int32_t(tile.vertices.size() / 3);
    header.linkSlotCount = tile.linkSlots;
    header.detailMeshCount = int32_t(tile.detailMeshes.size());
    header.detailVertexCount = int32_t(tile.detailVertices.size() / 3);
    header.detailTriangleCount = int32_t(tile.detailTriangles.size());
    header.boundsNodeCount = int32_t(tile.nodes.size());
    header.offMeshConnectionCount = int32_t(tile.records.size());
    header.offMeshBase = groundCount;
    return tile;
}

// Copies the objects' memory as it stands, so T must be plain data and the blob takes on this
// machine's byte order and struct layout. A count of zero adds nothing.
template<class T>
void Append(std::vector<uint8_t>* out, const T* data, size_t count)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + sizeof(T) * count);
}

// The sections carry no tags or lengths of their own: their fixed order here and the counts in the
// tile header are all that locates them. Moving or adding one changes the format.
std::vector<uint8_t> TileBytes(const TileRecords& tile)
{
    std::vector<uint8_t> bytes;
    Append(&bytes, &tile.header, 1);
    Append(&bytes, tile.vertices.data(), tile.vertices.size());
    Append(&bytes, tile.polygons.data(), tile.polygons.size());
    // Link slots are rebuilt at load; they are stored zeroed.
    bytes.insert(bytes.end(), sizeof(NavMeshPolygonLink) * size_t(tile.linkSlots), 0);
    Append(&bytes, tile.detailMeshes.data(), tile.detailMeshes.size());
    Append(&bytes, tile.detailVertices.data(), tile.detailVertices.size());
    Append(&bytes, tile.detailTriangles.data(), tile.detailTriangles.size());
    Append(&bytes, tile.nodes.data(), tile.nodes.size());
    Append(&bytes, tile.records.data(), tile.records.size());
    return bytes;
}
} // namespace

// Builds the whole blob in memory from parsed JSON. The output is cleared and written only after
// the last check, so on failure blob keeps its earlier contents and error says why.
bool BuildNavMeshBlob(const nlohmann::ordered_json& json, std::vector<uint8_t>* blob, std::string* error)
{
    Soup soup;
    if (!ReadSoup(json, &soup, error))
        return false;

    std::vector<TileRecords> tiles;
    // Starts at 1 so that a set without polygons still declares a usable capacity, as maxTiles
    // does below.
    int maxPolygons = 1;
    for (const auto& entry : soup.cells)
    {
        // The map is keyed by row first, so the pair is swapped back to x, y here.
        TileRecords tile = BuildTile(soup, entry.first.second, entry.first.first, entry.second);
        if (tile.header.polygonCount > 0x7FFF || tile.header.vertexCount > 0xFFFF)
        {
            *error = "cell (" + std::to_string(entry.first.second) + ", " + std::to_string(entry.first.first) +
                     ") holds too many polygons or vertices for one tile";
            return false;
        }
        maxPolygons = std::max(maxPolygons, tile.header.polygonCount);
        tiles.push_back(tile);
    }

    NavMeshTileSetBlobHeader header = {};
    header.magic = kNavTileSetMagic;
    header.version = kNavTileSetVersion;
    header.tileCount = int32_t(tiles.size());
    NavVCopy(header.params.origin, soup.origin);
    header.params.tileWidth = soup.tileWidth;
    header.params.tileDepth = soup.tileDepth;
    header.params.maxTiles = int32_t(std::max<size_t>(tiles.size(), 1));
    header.params.maxPolygons = maxPolygons;
    // A reference packs tile and polygon indices into as few bits as they need. With 5 tiles,
    // rounded up to 8, and at most 100 polygons, rounded up to 128, that is 3 + 7 = 10 bits; the
    // limit of 22 leaves at least ten for the field above them.
    const uint32_t tileBits = IntegerLog2(NextPowerOfTwo(uint32_t(header.params.maxTiles)));
    const uint32_t polygonBits = IntegerLog2(NextPowerOfTwo(uint32_t(maxPolygons)));
    if (tileBits + polygonBits > 22)
    {
        *error = "too many tiles or polygons per tile for 32-bit polygon references";
        return false;
    }

    blob->clear();
    Append(blob, &header, 1);
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        const std::vector<uint8_t> bytes = TileBytes(tiles[i]);
        NavMeshTileEntryHeader entry;
        // The top field is 1, so even the tile in slot 0 has a reference other than zero. With 3
        // tile bits and 7 polygon bits, tile 3 gets 1024 + 384 = 1408; the polygon bits stay zero.
        entry.tileRef = (1u << (tileBits + polygonBits)) | (uint32_t(i) << polygonBits);
        // Counts the tile's bytes without this entry header.
        entry.dataSize = int32_t(bytes.size());
        Append(blob, &entry, 1);
        blob->insert(blob->end(), bytes.begin(), bytes.end());
    }
    return true;
}

bool BuildNavMeshBlobFromText(const std::string& text, const std::string& soupName, std::vector<uint8_t>* blob, std::string* error)
{
    // With exceptions switched off, a syntax error comes back as a discarded value, which is
    // tested next.
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (json.is_discarded())
    {
        *error = soupName + ": not JSON";
        return false;
    }
    // Errors from the builder name only the element, such as "polygon 4: is not convex"; the
    // soup's name is put in front here.
    if (!BuildNavMeshBlob(json, blob, error))
    {
        *error = soupName + ": " + *error;
        return false;
    }
    return true;
}

bool BuildNavMeshFile(const std::string& soupPath, const std::string& outPath, std::string* error)
{
    std::string text;
    if (!ReadStringFromFile(&text, soupPath))
    {
        *error = "cannot read '" + soupPath + "'";
        return false;
    }
    std::vector<uint8_t> blob;
    if (!BuildNavMeshBlobFromText(text, soupPath, &blob, error))
        return false;
    // The blob goes to a neighbouring file first and takes the final name only once fully written,
    // so a failed write does not leave a partial file under outPath. Staying in the same directory
    // lets a plain rename do the move.
    const std::string temporary = outPath + ".tmp";
    if (!WriteBytesToFile(blob.data(), blob.size(), temporary) || std::rename(temporary.c_str(), outPath.c_str()) != 0)
    {
        // Runs after a failed write as well as a failed rename, so a leftover temporary is cleared
        // in both cases.
        std::remove(temporary.c_str());
        *error = "cannot write '" + outPath + "'";
        return false;
    }
    return true;
}
