// The bindings of OrrexEngine.TerrainData that do more than forward (the
// forwards are rows of InternalCalls.tsv): creation from a script, the
// height, alpha and detail blocks as [y, x] and [y, x, layer] arrays, and
// the prototype and tree arrays. Every block is checked against its map
// before anything is read or written, so a script cannot reach past it.
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingForwards.h"
#include "Runtime/Mono/BindingRaise.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TerrainData.h"

#include <cstdint>
#include <vector>

namespace
{
// These are passed as the argument of a "%s" format, so their text is never read as a format
// itself.
const char kHeightsOutside[] = "Trying to access out-of-bounds terrain height information.";
const char kAlphamapsOutside[] = "Trying to access out-of-bounds terrain alphamap information.";
const char kDetailsOutside[] = "Trying to access out-of-bounds terrain detail information.";

// In 64 bits, so that a huge width cannot wrap past the test.
bool IsBlockInside(int x, int y, int width, int height, int mapWidth, int mapHeight)
{
    // The end may equal the map's size: on a map 513 wide, x = 500 with width 13 passes and width
    // 14 does not. At x = 1 a width of 2147483647 sums to 2147483648 and is refused. An empty
    // block passes, even at the far edge.
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 && int64_t(x) + width <= mapWidth &&
           int64_t(y) + height <= mapHeight;
}

// Compares the total number of values, not the shape: for a block of 16, a 4 by 4 array and a 2 by
// 8 array both pass. The null test comes first because the length is read from the array.
void RequireElements(MonoArray* array, size_t needed)
{
    if (array == nullptr)
        RaiseNullException("(null)");
    if (GetMonoArrayLength(array) < needed)
        RaiseArgumentException("The array holds %zu values, fewer than the %zu of the block it describes.",
                               GetMonoArrayLength(array), needed);
}

// The manager comes as a reference, so the callers have no null case to handle.
const CommonScriptingClasses& Classes()
{
    return GetMonoManager().GetCommonClasses();
}

// The prototype records are classes: their fields are reached by name.
MonoClassField* FieldOf(MonoObject* object, const char* name)
{
    // The search starts at the object's own class. The name must match the managed field exactly;
    // if none does, the result is null and the helpers below test for it.
    return mono_class_get_field_from_name(mono_object_get_class(object), name);
}

// A field that is not found reads as zero or null without an error. T must be as wide as the
// managed field, because the runtime copies the field's bytes into value.
template<class T>
T ReadField(MonoObject* object, const char* name)
{
    T value{};
    if (MonoClassField* field = FieldOf(object, name))
        mono_field_get_value(object, field, &value);
    return value;
}

// For a value field the runtime takes a pointer to the value and copies as many bytes as the field
// has, so T must have the field's width. An unknown name is skipped.
template<class T>
void WriteField(MonoObject* object, const char* name, T value)
{
    if (MonoClassField* field = FieldOf(object, name))
        mono_field_set_value(object, field, &value);
}

// A reference field takes the object itself (through the write barrier).
void WriteReference(MonoObject* object, const char* name, MonoObject* reference)
{
    // The object pointer is passed, not its address as in WriteField; the address of the local
    // would be stored as if it were an object.
    if (MonoClassField* field = FieldOf(object, name))
        mono_field_set_value(object, field, reference);
}

// The managed field holds a wrapper, which is converted to the native object before the PPtr is
// made from it.
template<class T>
PPtr<T> ReadObjectField(MonoObject* object, const char* name)
{
    return PPtr<T>(ConvertWrapper<T>(ReadField<MonoObject*>(object, name)));
}

// Null arrays and null elements raise before anything changes.
template<class Record, class Convert>
std::vector<Record> RecordsIn(MonoArray* array, Convert convert)
{
    if (array == nullptr)
        RaiseNullException("(null)");
    const size_t count = GetMonoArrayLength(array);
    // A pass of its own, so that a null at index 5 raises before index 0 has been converted.
    for (size_t i = 0; i < count; ++i)
        if (mono_array_get(array, MonoObject*, i) == nullptr)
            RaiseNullException("(null)");
    // Every record is default-constructed first, so a member that convert leaves alone keeps its
    // native default.
    std::vector<Record> records(count);
    for (size_t i = 0; i < count; ++i)
        convert(mono_array_get(array, MonoObject*, i), records[i]);
    return records;
}

// A new managed object per native record.
template<class Record, class Convert>
MonoArray* RecordsOut(MonoClass* klass, const std::vector<Record>& records, Convert convert)
{
    if (klass == nullptr)
        return nullptr;
    MonoArray* array = mono_array_new(mono_domain_get(), klass, records.size());
    for (size_t i = 0; i < records.size(); ++i)
    {
        // No constructor runs: the element starts zeroed and holds only what convert writes into
        // it.
        MonoObject* element = mono_object_new(mono_domain_get(), klass);
        convert(records[i], element);
        // Stores the reference through the write barrier, which a plain assignment into the array
        // would skip.
        mono_array_setref(array, i, element);
    }
    return array;
}
} // namespace

// Makes the native terrain data for a managed object under construction. If creation fails, self
// is left without a native object.
void OrrexEngine_TerrainData__ctor(MonoObject* self)
{
    Object* made = Object::CreateByClassID(ClassID::TerrainData, 0, kMemTerrain, kCreateObjectDefault);
    if (made == nullptr)
        return;
    TerrainData& data = *static_cast<TerrainData*>(made);
    // Reset comes first so that the heightmap's resolution of 0 is not overwritten by defaults.
    // The wrapper is attached before PostLoad, which therefore runs on an object already tied to
    // its managed side.
    data.Reset();
    data.GetHeightmap().SetResolution(0);
    AttachManagedWrapper(self, made);
    data.PostLoad(4);
}

// ---- Heights ---------------------------------------------------------------

MonoArray* OrrexEngine_TerrainData_GetHeights(MonoObject* self, int xBase, int yBase, int width, int height)
{
    const TerrainData& data = ResolveInstance<TerrainData>(self);
    const Heightmap& heightmap = data.GetHeightmap();
    if (!IsBlockInside(xBase, yBase, width, height, heightmap.GetWidth(), heightmap.GetHeight()))
        RaiseOrrexException("%s", kHeightsOutside);
    // Rows come first: a block 3 wide and 2 high becomes a [2, 3] array, in which [1, 0] is value
    // 1 * 3 + 0 = 3 of the flat memory that the heightmap fills.
    MonoArray* heights = NewManagedArray2D(Classes().single, size_t(height), size_t(width));
    data.GetHeightsChecked(xBase, yBase, width, height, ArrayElements<float>(heights), GetMonoArrayLength(heights));
    return heights;
}

// Shared by both height setters. The block is tested before the array, so a block outside the map
// is reported even when the array is null.
static void SetHeightBlock(MonoObject* self, int xBase, int yBase, int width, int height, MonoArray* heights,
                           bool delay)
{
    TerrainData& data = ResolveInstance<TerrainData>(self);
    const Heightmap& heightmap = data.GetHeightmap();
    if (!IsBlockInside(xBase, yBase, width, height, heightmap.GetWidth(), heightmap.GetHeight()))
        RaiseOrrexException("%s", kHeightsOutside);
    // Width and height are known not to be negative by now, so the casts cannot turn them into
    // huge counts.
    RequireElements(heights, size_t(width) * size_t(height));
    data.SetHeightsChecked(xBase, yBase, width, height, ArrayElements<float>(heights), GetMonoArrayLength(heights),
                           delay);
}

void OrrexEngine_TerrainData_Internal_SetHeights(MonoObject* self, int xBase, int yBase, int width, int height,
                                                 MonoArray* heights)
{
    SetHeightBlock(self, xBase, yBase, width, height, heights, false);
}

// Same checks and same copy as Internal_SetHeights; only the delay flag handed to the terrain data
// differs.
void OrrexEngine_TerrainData_Internal_SetHeightsDelayLOD(MonoObject* self, int xBase, int yBase, int width,
                                                         int height, MonoArray* heights)
{
    SetHeightBlock(self, xBase, yBase, width, height, heights, true);
}

// The number of values is known only after the heightmap has filled the local list, so the managed
// array is made afterwards from that list.
MonoArray* OrrexEngine_TerrainData_ComputeDelayedLod(MonoObject* self)
{
    TerrainData& data = ResolveInstance<TerrainData>(self);
    dynamic_array<int> patches;
    data.GetHeightmap().ComputeDelayedLod(patches);
    return NewValueArray(Classes().int32, patches.data(), patches.size(), sizeof(int));
}

// ---- Splat maps --------------------------------------------------------------

MonoObject* OrrexEngine_TerrainData_GetAlphamapTexture(MonoObject* self, int index)
{
    TerrainData& data = ResolveInstance<TerrainData>(self);
    return ObjectResult(data.GetSplatDatabase().GetAlphamapTexture(index));
}

MonoArray* OrrexEngine_TerrainData_GetAlphamaps(MonoObject* self, int x, int y, int width, int height)
{
    TerrainData& data = ResolveInstance<TerrainData>(self);
    const SplatDatabase& splats = data.GetSplatDatabase();
    // The alphamap is square, so this one number bounds both x and y.
    const int resolution = splats.GetAlphamapResolution();
    if (!IsBlockInside(x, y, width, height, resolution, resolution))
        RaiseOrrexException("%s", kAlphamapsOutside);
    // The layer varies fastest. With a width of 8 and 4 layers, [1, 2, 3] is value (1 * 8 + 2) * 4
    // + 3 = 43. The layer count is the database's, not the script's.
    MonoArray* map = NewManagedArray3D(Classes().single, size_t(height), size_t(width), size_t(splats.SplatCount()));
    splats.GetAlphamaps(x, y, width, height, ArrayElements<float>(map), GetMonoArrayLength(map));
    return map;
}

void OrrexEngine_TerrainData_Internal_SetAlphamaps(MonoObject* self, int x, int y, int width, int height,
                                                   MonoArray* map)
{
    TerrainData& data = ResolveInstance<TerrainData>(self);
    SplatDatabase& splats = data.GetSplatDatabase();
    const int resolution = splats.GetAlphamapResolution();
    if (!IsBlockInside(x, y, width, height, resolution, resolution))
        RaiseOrrexException("%s", kAlphamapsOutside);
    // A 16 by 16 block with 4 splats needs 1024 values. Without splats the product is 0, and any
    // array that is not null is long enough.
    RequireElements(map, size_t(width) * size_t(height) * size_t(splats.SplatCount()));
    splats.SetAlphamaps(x, y, width, height, ArrayElements<float>(map), GetMonoArrayLength(map));
}

// The objects returned are copies. A script that changes one has to assign the array back before
// the terrain sees it.
MonoArray* OrrexEngine_TerrainData_get_splatPrototypes(MonoObject* self)
{
    TerrainData& data = ResolveInstance<TerrainData>(self);
    return RecordsOut(Classes().splatPrototype, data.GetSplatDatabase().GetSplatPrototypes(),
                      [](const SplatPrototype& record, MonoObject* element) {
                          WriteReference(element, "m_Texture", ObjectResult(record.texture));
                          WriteField(element, "m_TileSize", record.tileSize);
                          WriteField(element, "m_TileOffset", record.tileOffset);
                      });
}

// The instance is resolved before the array is checked. The database gets the list only once every
// element has been converted, so a null element leaves the old prototypes in place.
void OrrexEngine_TerrainData_set_splatPrototypes(MonoObject* self, MonoArray* value)
{
    TerrainData& data = ResolveInstance<TerrainData>(self);
    std::vector<SplatPrototype> records = RecordsIn<SplatPrototype>(value, [](MonoObject* element, SplatPrototype& record) {
        record.texture = ReadObjectField<Texture2D>(element, "m_Texture");
        record.tileSize = ReadField<Vector2f>(element, "m_TileSize");
        record.tileOffset = ReadField<Vector2f>(element, "m_TileOffset");
    });
    data.GetSplatDatabase().SetSplatPrototypes(records);
}

// ---- Details -----------------------------------------------------------------

MonoArray* OrrexEngine_TerrainData_GetDetailLayer(MonoObject* self, int xBase, int yBase, int width, int height,
                                                  int layer)
{
    TerrainData& data = ResolveInstance<TerrainData>(self);
    const DetailDatabase& details = data.GetDetailDatabase();
    const int resolution = details.GetResolution();
    if (!IsBlockInside(xBase, yBase, width, height, resolution, resolution))
        RaiseOrrexException("%s", kDetailsOutside);
    // The values are 32-bit integers, in the same row-first order as the heights; layer selects
    // which detail map they come from.
    MonoArray* counts = NewManagedArray2D(Classes().int32, size_t(height), size_t(width));
    details.GetDetailLayer(xBase, yBase, width, height, layer, ArrayElements<int>(counts), GetMonoArrayLength(counts));
    return counts;
}

// Follows the height setter's order: block first, then the array's null test and length, then the
// write. detailIndex goes to the database as given.
void OrrexEngine_TerrainData_Internal_SetDetailLayer(MonoObject* self, int xBase, int yBase, int totalWidth,
                                                     int totalHeight, int detailIndex, MonoArray* data)
{
    TerrainData& terrain = ResolveInstance<TerrainData>(self);
    DetailDatabase& details = terrain.GetDetailDatabase();
    const int resolution = details.GetResolution();
    if (!IsBlockInside(xBase, yBase, totalWidth, totalHeight, resolution, resolution))
        RaiseOrrexException("%s", kDetailsOutside);
    RequireElements(data, size_t(totalWidth) * size_t(totalHeight));
    details.SetDetailLayer(xBase, yBase, totalWidth, totalHeight, detailIndex, ArrayElements<int>(data),
                           GetMonoArrayLength(data));
}

MonoArray* OrrexEngine_TerrainData_GetSupportedLayers(MonoObject* self, int xBase, int yBase, int totalWidth,
                                                      int totalHeight)
{
    TerrainData& data = ResolveInstance<TerrainData>(self);
    const DetailDatabase& details = data.GetDetailDatabase();
    // The first call passes no buffer and only asks for the count; the second fills an array of
    // that length. Both must get the same block, or the count would not fit the answer.
    const int count = details.GetSupportedLayers(xBase, yBase, totalWidth, totalHeight, nullptr, 0);
    // A negative count is treated as 0, since the cast to size_t would otherwise ask for an
    // enormous array.
    MonoArray* layers = NewValueArray(Classes().int32, nullptr, size_t(count < 0 ? 0 : count), sizeof(int));
    if (count > 0)
        details.GetSupportedLayers(xBase, yBase, totalWidth, totalHeight, ArrayElements<int>(layers), size_t(count));
    return layers;
}

// Each native prototype becomes a fresh managed object, so editing one has no effect until the
// array is set again.
MonoArray* OrrexEngine_TerrainData_get_detailPrototypes(MonoObject* self)
{
    TerrainData& data = ResolveInstance<TerrainData>(self);
    return RecordsOut(Classes().detailPrototype, data.GetDetailDatabase().GetDetailPrototypes(),
                      [](const DetailPrototype& record, MonoObject* element) {
                          WriteReference(element, "m_Prototype", ObjectResult(record.prototype));
                          WriteReference(element, "m_PrototypeTexture", ObjectResult(record.prototypeTexture));
                          WriteField(element, "m_HealthyColor", record.healthyColor);
                          WriteField(element, "m_DryColor", record.dryColor);
                          WriteField(element, "m_MinWidth", record.minWidth);
                          WriteField(element, "m_MaxWidth", record.maxWidth);
                          WriteField(element, "m_MinHeight", record.minHeight);
                          WriteField(element, "m_MaxHeight", record.maxHeight);
                          WriteField(element, "m_NoiseSpread", record.noiseSpread);
                          WriteField(element, "m_BendFactor", record.bendFactor);
                          // These casts fix the width of what is written: four bytes for the mode
                          // and one for the flag, which also becomes exactly 0 or 1.
                          WriteField(element, "m_RenderMode", int32_t(record.renderMode));
                          WriteField(element, "m_UsePrototypeMesh", uint8_t(record.usePrototypeMesh != 0));
                      });
}

// Each record starts from the native defaults, so lightmapFactor is 1.
void OrrexEngine_TerrainData_set_detailPrototypes(MonoObject* self, MonoArray* value)
{
    TerrainData& data = ResolveInstance<TerrainData>(self);
    std::vector<DetailPrototype> records =
        RecordsIn<DetailPrototype>(value, [](MonoObject* element, DetailPrototype& record) {
            record.prototype = ReadObjectField<Orrex::GameObject>(element, "m_Prototype");
            record.prototypeTexture = ReadObjectField<Texture2D>(element, "m_PrototypeTexture");
            record.healthyColor = ReadField<ColorRGBAf>(element, "m_HealthyColor");
            record.dryColor = ReadField<ColorRGBAf>(element, "m_DryColor");
            record.minWidth = ReadField<float>(element, "m_MinWidth");
            record.maxWidth = ReadField<float>(element, "m_MaxWidth");
            record.minHeight = ReadField<float>(element, "m_MinHeight");
            record.maxHeight = ReadField<float>(element, "m_MaxHeight");
            record.noiseSpread = ReadField<float>(element, "m_NoiseSpread");
            record.bendFactor = ReadField<float>(element, "m_BendFactor");
            record.renderMode = ReadField<int32_t>(element, "m_RenderMode");
            // Read as a single byte to match the managed bool; whatever is not zero is stored as
            // 1.
            record.usePrototypeMesh = ReadField<uint8_t>(element, "m_UsePrototypeMesh") != 0 ? 1 : 0;
        });
    // The whole list is handed over in one call, after every element has been read.
    data.GetDetailDatabase().SetDetailPrototypes(records);
}

// ---- Trees -------------------------------------------------------------------

MonoArray* OrrexEngine_TerrainData_get_treeInstances(MonoObject* self)
{
    TerrainData& data = ResolveInstance<TerrainData>(self);
    const std::vector<TreeInstance>& instances = data.GetTreeDatabase().GetInstances();
    return NewValueArray(Classes().treeInstance, instances.data(), instances.size(), sizeof(TreeInstance));
}

// The null check comes before the instance is resolved.
void OrrexEngine_TerrainData_set_treeInstances(MonoObject* self, MonoArray* value)
{
    if (value == nullptr)
        RaiseNullException("(null)");
    TerrainData& data = ResolveInstance<TerrainData>(self);
    const TreeInstance* first = ArrayElements<TreeInstance>(value);
    // The elements are copied into a native vector, so the database is not handed a pointer into
    // managed memory. An empty array gives an empty list.
    data.GetTreeDatabase().SetTreeInstances(std::vector<TreeInstance>(first, first + GetMonoArrayLength(value)));
}

// Only the prefab and the bend factor cross over; the prefab is written as a reference and the
// factor as a plain value.
MonoArray* OrrexEngine_TerrainData_get_treePrototypes(MonoObject* self)
{
    TerrainData& data = ResolveInstance<TerrainData>(self);
    return RecordsOut(Classes().treePrototype, data.GetTreeDatabase().GetTreePrototypes(),
                      [](const TreePrototype& record, MonoObject* element) {
                          WriteReference(element, "m_Prefab", ObjectResult(record.prefab));
                          WriteField(element, "m_BendFactor", record.bendFactor);
                      });
}

// A null array or element raises inside RecordsIn, before SetTreePrototypes is reached, so the
// current prototypes stay as they were.
void OrrexEngine_TerrainData_set_treePrototypes(MonoObject* self, MonoArray* value)
{
    TerrainData& data = ResolveInstance<TerrainData>(self);
    std::vector<TreePrototype> records = RecordsIn<TreePrototype>(value, [](MonoObject* element, TreePrototype& record) {
        record.prefab = ReadObjectField<Orrex::GameObject>(element, "m_Prefab");
        record.bendFactor = ReadField<float>(element, "m_BendFactor");
    });
    data.GetTreeDatabase().SetTreePrototypes(records);
}
