#pragma once
// Tag and layer names. The process-wide tables hold the built-in tags (IDs 0
// to 7, 0 "Untagged") and layers (0 to 7), filled at start-up, and the
// project's user tags (IDs 20000 and up) and user layers (8 to 31), which
// TagManager (class 78, manager slot 2) reads from "mainData". TagManager has
// no data of its own: its transfer reads and writes the tables. Main thread only.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

#include <string>

enum BuiltinTag
{
    kUntaggedTag = 0,
    kRespawnTag = 1,
    kFinishTag = 2,
    kEditorOnlyTag = 3,
    kMainCameraTag = 5,
    kPlayerTag = 6,
    kGameControllerTag = 7,
    kFirstUserTag = 20000,
    kLastUserTag = 30000,
};

enum
{
    kLayerCount = 32,
    kFirstUserLayer = 8,
};

// Empties the tables, then registers the built-in tags and layers.
void RegisterDefaultTagsAndLayers();
// The first registration of a name or ID wins; a repeat logs and is ignored.
void RegisterTag(int tag, const std::string& name);
void RegisterLayer(int layer, const std::string& name);
// "" for an ID without a name.
std::string TagToString(int tag);
// -1 for a name that is not registered.
int StringToTag(const std::string& name);
// The layer's name, possibly ""; 32 and above log an error and give "".
std::string LayerToString(unsigned layer);
int StringToLayer(const std::string& name);
inline int GetDefaultLayer()
{
    return 0;
}

class TagManager : public GlobalGameManager
{
public:
    DECLARE_OBJECT_CLASS(TagManager, GlobalGameManager)

    TagManager(MemLabelId label, ObjectCreationMode mode);

    // "tags" (user tag names by ascending ID, one empty name last), then the
    // 32 layer names as "Builtin Layer %d" and "User Layer %d". A read
    // registers the defaults again, then the read tags and user layers.
    DECLARE_OBJECT_SERIALIZE()

protected:
    ~TagManager() override;

private:
    typedef vector_labeled<std::string> NameList;
    // The write side: the tables as they will be stored.
    static void CollectStoredNames(NameList& tags, std::string* layers);
    // The read side.
    static void RegisterStoredNames(const NameList& tags, const std::string* layers);
    static const char* LayerFieldName(int layer);
};

template<class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    NameList tags;
    std::string layers[kLayerCount];
    if (!transfer.IsReading())
        CollectStoredNames(tags, layers);
    transfer.Transfer(tags, "tags", 0x800);
    for (int layer = 0; layer < kLayerCount; ++layer)
        transfer.Transfer(layers[layer], LayerFieldName(layer), layer < kFirstUserLayer ? 0x10 : 0);
    if (transfer.IsReading())
        RegisterStoredNames(tags, layers);
}
