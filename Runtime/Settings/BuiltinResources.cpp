/*
 * Finds built-in assets by class and name in a fixed table. Build turns the rows into entries with
 * class and instance IDs, sorts them, then compares their classes with those in the opened
 * resources file. GetResource searches the sorted entries and resolves the instance ID it finds,
 * so an object is loaded when it is asked for, not by Build. The shared state is one
 * DefaultResourceStore, whose m_Path must be set before rows are registered, as instance IDs are
 * derived from it.
 */
#include "Runtime/Settings/BuiltinResources.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/SerializeTransfer/CacheReaderBase.h"
#include "Runtime/Core/Utilities/StringOperations.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

const char* const kDefaultResourcesPath = "Library/orrex default resources";

namespace
{
// Local file ID, name, registered class name. Every shader row is a "Shader".
const BuiltinResourceRow kBuiltinResourceRows[] = {
    {6, "Normal-VertexLit.shader", "Shader"},
    {1, "Normal-DiffuseFast.shader", "Shader"},
    {7, "Normal-Diffuse.shader", "Shader"},
    {2, "Normal-Bumped.shader", "Shader"},
    {3, "Normal-Glossy.shader", "Shader"},
    {4, "Normal-BumpSpec.shader", "Shader"},
    {5, "Normal-DiffuseDetail.shader", "Shader"},
    {14, "Illumin-VertexLit.shader", "Shader"},
    {10, "Illumin-Diffuse.shader", "Shader"},
    {11, "Illumin-Bumped.shader", "Shader"},
    {12, "Illumin-Glossy.shader", "Shader"},
    {13, "Illumin-BumpSpec.shader", "Shader"},
    {24, "Reflect-VertexLit.shader", "Shader"},
    {25, "Reflect-BumpNolight.shader", "Shader"},
    {20, "Reflect-Diffuse.shader", "Shader"},
    {21, "Reflect-Bumped.shader", "Shader"},
    {26, "Reflect-BumpVertexLit.shader", "Shader"},
    {22, "Reflect-Glossy.shader", "Shader"},
    {23, "Reflect-BumpSpec.shader", "Shader"},
    {34, "Alpha-VertexLit.shader", "Shader"},
    {30, "Alpha-Diffuse.shader", "Shader"},
    {31, "Alpha-Bumped.shader", "Shader"},
    {32, "Alpha-Glossy.shader", "Shader"},
    {33, "Alpha-BumpSpec.shader", "Shader"},
    {50, "AlphaTest-VertexLit.shader", "Shader"},
    {51, "AlphaTest-Diffuse.shader", "Shader"},
    {52, "AlphaTest-Bumped.shader", "Shader"},
    {53, "AlphaTest-Glossy.shader", "Shader"},
    {54, "AlphaTest-BumpSpec.shader", "Shader"},
    {8, "Normal-Parallax.shader", "Shader"},
    {9, "Normal-ParallaxSpec.shader", "Shader"},
    {15, "Illumin-Parallax.shader", "Shader"},
    {16, "Illumin-ParallaxSpec.shader", "Shader"},
    {27, "Reflect-Parallax.shader", "Shader"},
    {28, "Reflect-ParallaxSpec.shader", "Shader"},
    {35, "Alpha-Parallax.shader", "Shader"},
    {36, "Alpha-ParallaxSpec.shader", "Shader"},
    {60, "Shadow-ScreenBlur.shader", "Shader"},
    {61, "Camera-DepthTexture.shader", "Shader"},
    {62, "Camera-DepthNormalTexture.shader", "Shader"},
    {63, "Internal-PrePassLighting.shader", "Shader"},
    {64, "Internal-PrePassCollectShadows.shader", "Shader"},
    {65, "Internal-CombineDepthNormals.shader", "Shader"},
    {66, "Internal-BlitCopy.shader", "Shader"},
    {67, "Shadow-ScreenBlurRotated.shader", "Shader"},
    {100, "Decal.shader", "Shader"},
    {101, "Flare.shader", "Shader"},
    {102, "Internal-Flare.shader", "Shader"},
    {103, "skybox cubed.shader", "Shader"},
    {104, "skybox.shader", "Shader"},
    {105, "Internal-Halo.shader", "Shader"},
    {200, "Particle Add.shader", "Shader"},
    {201, "Particle AddMultiply.shader", "Shader"},
    {202, "Particle AddSmooth.shader", "Shader"},
    {203, "Particle Alpha Blend.shader", "Shader"},
    {205, "Particle Multiply.shader", "Shader"},
    {206, "Particle MultiplyDouble.shader", "Shader"},
    {207, "Particle Premultiply Blend.shader", "Shader"},
    {208, "Particle VertexLit Blended.shader", "Shader"},
    {9000, "Internal-GUITextureClip.shader", "Shader"},
    {9001, "Internal-GUITextureClipText.shader", "Shader"},
    {9002, "Internal-GUITexture.shader", "Shader"},
    {9003, "Internal-GUITextureBlit.shader", "Shader"},
    {10101, "Font.shader", "Shader"},
    {10001, "Soft.psd", "Texture2D"},
    {10103, "Arial.ttf", "Texture2D"},
    {10300, "Default-Particle.psd", "Texture2D"},
    {10401, "EscToExit_back.png", "Texture2D"},
    {10402, "EscToExit_text.png", "Texture2D"},
    {10411, "WarningSign.psd", "Texture2D"},
    {11001, "GameSkin/box.png", "Texture2D"},
    {11002, "GameSkin/button active.png", "Texture2D"},
    {11003, "GameSkin/button hover.png", "Texture2D"},
    {11004, "GameSkin/button on hover.png", "Texture2D"},
    {11005, "GameSkin/button on.png", "Texture2D"},
    {11006, "GameSkin/button.png", "Texture2D"},
    {11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D"},
    {11008, "GameSkin/horizontal scrollbar.png", "Texture2D"},
    {11009, "GameSkin/horizontalslider.png", "Texture2D"},
    {11010, "GameSkin/slider thumb active.png", "Texture2D"},
    {11011, "GameSkin/slider thumb.png", "Texture2D"},
    {11012, "GameSkin/slidert humb hover.png", "Texture2D"},
    {11013, "GameSkin/toggle active.png", "Texture2D"},
    {11014, "GameSkin/toggle hover.png", "Texture2D"},
    {11015, "GameSkin/toggle on hover.png", "Texture2D"},
    {11016, "GameSkin/toggle on.png", "Texture2D"},
    {11017, "GameSkin/toggle on active.png", "Texture2D"},
    {11018, "GameSkin/toggle.png", "Texture2D"},
    {11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D"},
    {11020, "GameSkin/vertical scrollbar.png", "Texture2D"},
    {11021, "GameSkin/verticalslider.png", "Texture2D"},
    {11022, "GameSkin/window on.png", "Texture2D"},
    {11023, "GameSkin/window.png", "Texture2D"},
    {11024, "GameSkin/textfield.png", "Texture2D"},
    {11025, "GameSkin/textfield on.png", "Texture2D"},
    {11026, "GameSkin/textfield hover.png", "Texture2D"},
    {10100, "Arial.ttf", "Material"},
    {10301, "Default-Particle.mat", "Material"},
    {10302, "Default-Diffuse.mat", "Material"},
    {10102, "Arial.ttf", "Font"},
    {10202, "Cube.fbx", "Mesh"},
    {10206, "New-Cylinder.fbx", "Mesh"},
    {10207, "New-Sphere.fbx", "Mesh"},
    {10208, "New-Capsule.fbx", "Mesh"},
    {10209, "New-Plane.fbx", "Mesh"},
    {10200, "Sphere.fbx", "Mesh"},
    {10203, "Cylinder.fbx", "Mesh"},
    {10204, "Plane.fbx", "Mesh"},
    {10205, "Capsule.fbx", "Mesh"},
    {11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour"},
    {11999, "UserAuthorizationDialog", "MonoScript"},
    {12000, "Terrain", "MonoScript"},
    {12001, "GUISkin", "MonoScript"},
};

// Orders by name and then by class ID. The second key is needed because a name can stand for
// several assets: "Arial.ttf" is in the table as a Texture2D, a Material and a Font, and the class
// tells them apart. Build's sort and GetResource's search must both use this order.
bool LessEntry(const BuiltinResourceEntry& a, const BuiltinResourceEntry& b)
{
    const int byName = std::strcmp(a.name, b.name);
    if (byName != 0)
        return byName < 0;
    return a.classID < b.classID;
}
} // namespace

// The count comes from the array's own size, so adding or removing a row needs no other change
// here. The rows are static data, and the caller doesn't free them.
const BuiltinResourceRow* GetBuiltinResourceRows(size_t* count)
{
    *count = sizeof(kBuiltinResourceRows) / sizeof(kBuiltinResourceRows[0]);
    return kBuiltinResourceRows;
}

DefaultResourceStore& GetDefaultResourceStore()
{
    static DefaultResourceStore store;
    return store;
}

void DefaultResourceStore::Build()
{
    // Set before the loop, since Register passes m_Path to the persistent manager for each
    // instance ID.
    m_Path = kDefaultResourcesPath;
    m_Ready = true;
    // Lets Build run again without doubling the entries, taking new instance IDs from the manager
    // then in place.
    m_Entries.clear();
    size_t count = 0;
    const BuiltinResourceRow* rows = GetBuiltinResourceRows(&count);
    m_Entries.reserve(count);
    for (size_t i = 0; i < count; ++i)
        Register(rows[i].fileID, rows[i].name, rows[i].className);
    // Register appends in table order, so the sort has to follow the last row.
    std::sort(m_Entries.begin(), m_Entries.end(), &LessEntry);
    CheckFileAgainstTable();
}

// Reads only the object table of the file start-up opened: nothing is
// loaded. A file that could not be opened was named by its reader, and is
// not opened again here to say it twice.
void DefaultResourceStore::CheckFileAgainstTable() const
{
    PersistentManager* persistent = GetPersistentManager();
    if (persistent == nullptr || !persistent->IsStreamLoaded(m_Path))
        return;
    // Held while the object table is read and the path is copied, then released before the message
    // is built and the damage noted.
    persistent->Lock();
    SerializedFile* file = persistent->GetSerializedFile(m_Path);
    const BuiltinResourceEntry* first = nullptr;
    int firstClassID = -1;
    int disagreeing = 0;
    int held = 0;
    for (const BuiltinResourceEntry& entry : m_Entries)
    {
        // Rows whose class isn't registered and rows the file lacks are passed over here. They
        // count neither as held nor as disagreeing, so a missing object goes unreported until
        // GetResource is asked for it.
        if (file == nullptr || entry.classID < 0 || !file->IsAvailable(entry.fileID))
            continue;
        ++held;
        const int classID = file->GetClassID(entry.fileID);
        if (Object::IsDerivedFromClassID(classID, entry.classID))
            continue;
        ++disagreeing;
        // The entries are in name order, so the lowest file ID has to be searched for. If
        // "Cube.fbx" (10202) and "Normal-VertexLit.shader" (6) both disagree, the cube is met
        // first and then replaced, and the message names local ID 6.
        if (first == nullptr || entry.fileID < first->fileID)
        {
            first = &entry;
            firstClassID = classID;
        }
    }
    const std::string path = file != nullptr ? file->GetDataSource()->GetPathName() : m_Path;
    persistent->Unlock();
    if (first == nullptr)
        return;
    // The class the file holds may be unknown to this program, hence the "?" in the message. The
    // table's class needs no such fallback, since rows with a class ID below 0 were skipped.
    const char* heldClass = Object::GetClassNameByID(firstClassID);
    ErrorString(FormatString("The built-in resources file '%s' is not the built-in resources: local ID %d is a %s, "
                             "where the built-in table has the %s \"%s\" (%d of the %d table objects it holds "
                             "disagree); those are not used.",
                             path.c_str(), first->fileID, heldClass != nullptr ? heldClass : "?",
                             Object::GetClassNameByID(first->classID), first->name, disagreeing, held));
    persistent->NoteDamagedFile();
}

// Appends without sorting; GetResource can rely on the entry only after a sort by LessEntry. The
// name pointer is kept as it is, so the text must live as long as the entry.
void DefaultResourceStore::Register(int fileID, const char* name, const char* className)
{
    PersistentManager* persistent = GetPersistentManager();
    BuiltinResourceEntry entry;
    entry.name = name;
    entry.classID = Object::GetClassIDByName(className);
    entry.fileID = fileID;
    // With no persistent manager the instance ID is 0 and the entry is still added, so its name
    // and class remain listed.
    entry.instanceID = persistent != nullptr ? persistent->GetInstanceIDFromPathAndFileID(m_Path, fileID) : 0;
    m_Entries.push_back(entry);
}

Object* DefaultResourceStore::GetResource(int classID, const std::string& name)
{
    // Two shaders may be asked for while the store is still being set up.
    if (!m_Ready && name != "Internal-Halo.shader" && name != "Internal-GUITexture.shader")
        return nullptr;
    // Borrows the text of name for the search only. The file ID and instance ID are 0 because
    // LessEntry doesn't read them.
    BuiltinResourceEntry key = {name.c_str(), classID, 0, 0};
    auto found = std::lower_bound(m_Entries.begin(), m_Entries.end(), key, &LessEntry);
    // The search gives the first entry not below the key, which may be a neighbour. Asking for
    // "Cube.fbx" as a Shader lands on the Mesh of that name or on the entry after it, and either
    // fails this test. Upper and lower case count as different.
    if (found == m_Entries.end() || found->classID != classID || name != found->name)
        return nullptr;
    Object* object = ResolveInstanceID(found->instanceID);
    // Checked because the file may hold another class under this ID, and GetBuiltinResource casts
    // the result to T without a test of its own.
    if (object != nullptr && object->IsDerivedFrom(classID))
        return object;
    ErrorString("The resource " + name + " could not be loaded from the resource file!");
    return nullptr;
}
