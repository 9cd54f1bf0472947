/*
 * Opens the serialized files packed in an asset bundle and returns the bundle object found in
 * them. Each entry point first reduces its source, a decoded web stream or an uncompressed file on
 * disk, to a list of ArchiveEntry records. OpenArchiveFiles then registers those files with the
 * persistent manager as a group, through a callback that knows how to read the source.
 * FinishBundle finds or creates the AssetBundle, attaches the source to it and checks
 * compatibility. A failed load returns null and leaves none of its files open.
 */
#include "Runtime/Player/AssetBundleLoading.h"

#include "PlatformDependent/CommonWebPlugin/BundleFileHeader.h"
#include "PlatformDependent/CommonWebPlugin/FileStreamBlocks.h"
#include "PlatformDependent/CommonWebPlugin/OrrexWebStream.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Player/AssetBundle.h"
#include "Runtime/Player/AssetBundleCompatibility.h"
#include "Runtime/Settings/LevelFileNames.h"
#include "Runtime/Player/LevelSwitching.h"
#include "Runtime/Player/WWWCached.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/ResourceImageLoading.h"
#include "Runtime/SerializeTransfer/TransferFlags.h"
#include "Runtime/Core/Utilities/File.h"
#include "Runtime/Core/Utilities/FileContents.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <cctype>

// LoadStreamFromMemory gets the stream's block array directly, without repacking, so both sides
// have to cut the data at the same size.
static_assert(FileStreamBlocks::kBlockSize == SerializedFile::kMemoryBlockSize,
              "serialized files read the web stream's blocks as they are");

namespace
{
const int kFirstAssetBundleLocalID = 1;
const int kSecondAssetBundleLocalID = 2;
const char* const kResourceImageSuffixes[kResourceImageGroupCount] = {".resG", ".res", ".resS"};

// One file of the archive: where its bytes are, in the stream's blocks or in
// the bundle file.
struct ArchiveEntry
{
    std::string name;
    uint32_t offset;
    uint32_t size;
};
typedef vector_labeled<ArchiveEntry, kMemFile> ArchiveEntries;

bool HasDigitsOnly(const std::string& text, size_t begin, size_t end)
{
    // An empty range fails, so a bare "level" with no number after it is not taken for a level
    // file.
    if (begin >= end)
        return false;
    for (size_t i = begin; i < end; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

bool StartsWithIgnoringCase(const std::string& text, const char* prefix)
{
    const size_t length = std::char_traits<char>::length(prefix);
    return text.size() >= length && StrICmp(text.substr(0, length), prefix) == 0;
}

// The companions of the serialized file among the entries; null entries for
// the missing ones. Every image holds its bytes, which read(entry, out)
// copies out of the archive.
template<class ReadEntry>
bool CollectResourceImages(const ArchiveEntries& entries, const std::string& file, ReadEntry read,
                           ResourceImage* images[kResourceImageGroupCount])
{
    // All slots are cleared before any image is made, because the failure path below walks the
    // whole array and must not meet uninitialized pointers.
    for (int group = 0; group < kResourceImageGroupCount; ++group)
        images[group] = nullptr;
    for (int group = 0; group < kResourceImageGroupCount; ++group)
    {
        const std::string name = file + kResourceImageSuffixes[group];
        for (const ArchiveEntry& entry : entries)
        {
            if (StrICmp(entry.name, name) != 0)
                continue;
            ResourceImage* image = ORREX_NEW(ResourceImage, kMemResource)();
            image->size = entry.size;
            image->path = entry.name;
            // An empty companion still gets an image, with size 0 and no data; the read is skipped
            // for it below and it does not count as a failure.
            image->data = entry.size != 0 ? static_cast<uint8_t*>(ORREX_MALLOC_ALIGNED(kMemResource, entry.size, 16))
                                          : nullptr;
            // Stored before the read, so that the cleanup also destroys the image whose allocation
            // or read failed.
            images[group] = image;
            if (entry.size != 0 && (image->data == nullptr || !read(entry, image->data)))
            {
                for (int made = 0; made < kResourceImageGroupCount; ++made)
                {
                    DestroyResourceImage(images[made]);
                    images[made] = nullptr;
                }
                return false;
            }
            // The first entry with a matching name wins; later duplicates are ignored.
            break;
        }
    }
    return true;
}

// Checks B.3/B.4 of every file and, under the persistent manager's lock,
// opens them; on any failure closes what it opened. open opens one entry
// (with its resource images).
template<class OpenFunction>
bool OpenArchiveFiles(const ArchiveEntries& entries, const std::string& bundleName, OpenFunction open)
{
    // Only the first entry has to carry a bundle name. Rejecting an empty list here is also what
    // lets the callers use entries.front() after success.
    if (entries.empty() || !IsAssetBundleMainFileName(entries.front().name))
    {
        ErrorString("The orrex3d file is not a valid asset bundle.");
        return false;
    }
    PersistentManager& persistent = *GetPersistentManager();
    // The lock is held from the name checks through the last open, so no other thread can claim
    // one of these names in between. Each way out unlocks before it logs or returns.
    persistent.Lock();
    // All names are checked before any file is opened, so a clash on the last entry leaves nothing
    // to undo.
    for (const ArchiveEntry& entry : entries)
    {
        if (IsResourceImageEntryName(entry.name))
            continue;
        // A bundle never stands in for a file of the application.
        if (persistent.IsStreamLoaded(entry.name) || IsReservedBundleFileName(entry.name) ||
            persistent.HasFileForStream(entry.name))
        {
            persistent.Unlock();
            ErrorString(FormatString("The asset bundle '%s' can't be loaded because another asset bundle with the "
                                     "same files are already loaded",
                                     bundleName.c_str()));
            return false;
        }
    }
    vector_labeled<std::string> opened;
    for (const ArchiveEntry& entry : entries)
    {
        if (IsResourceImageEntryName(entry.name))
            continue;
        // The entry that fails is not yet in opened, so the rollback touches only files that this
        // call opened itself.
        if (!open(entry))
        {
            // A fixed bundle must load on a later try.
            for (const std::string& name : opened)
                persistent.UnloadStream(name);
            persistent.Unlock();
            ErrorString(FormatString("The asset bundle '%s' can't be loaded because it was not built with the right "
                                     "version or build target.",
                                     bundleName.c_str()));
            return false;
        }
        opened.push_back(entry.name);
    }
    persistent.Unlock();
    return true;
}

// Once the files are open: the bundle's object, checked against the player
// (a rejected one is unloaded with everything loaded from it), or an empty
// bundle when the files hold none. attach(bundle) gives it its source (its
// stream, or its file entries) first.
template<class Attach>
AssetBundle* FinishBundle(const std::string& firstFile, const std::string& bundleName, Attach attach)
{
    AssetBundle* bundle = FindAssetBundleObject(firstFile);
    if (bundle == nullptr)
    {
        bundle = static_cast<AssetBundle*>(
            Object::CreateByClassID(ClassID::AssetBundle, 0, kMemBaseObject, kCreateObjectDefault));
        // This bundle was not read from a file, so its set-up is done by hand. The source is
        // attached here too, so that Unload can later name the files to close.
        bundle->Reset();
        attach(*bundle);
        bundle->PostLoad(4);
        KeepAcrossLevelLoadsWhilePlaying(bundle);
        return bundle;
    }
    // Attached before the checks, because the Unload of a rejected bundle takes its file names
    // from the source. Without it the opened files would not be passed on for closing.
    attach(*bundle);
    // Both results are computed before either is tested; joining the calls with && would skip the
    // script check, and its messages, after a class mismatch.
    const bool classesMatch = CheckClassCompatibility(bundle->m_ClassCompatibility);
    const bool scriptsMatch = CheckScriptCompatibility(bundle->m_ScriptCompatibility);
    if (!classesMatch)
        ErrorString(FormatString("The asset bundle '%s' couldn't be loaded because it contains run-time classes of "
                                 "incompatible version. Rebuild the AssetBundle to fix this error.",
                                 bundleName.c_str()));
    if (!scriptsMatch)
        ErrorString(FormatString("The asset bundle '%s' couldn't be loaded because it references scripts that are "
                                 "not compatible with the currently loaded ones. Rebuild the AssetBundle to fix this "
                                 "error.",
                                 bundleName.c_str()));
    if (classesMatch && scriptsMatch)
    {
        KeepAcrossLevelLoadsWhilePlaying(bundle);
        return bundle;
    }
    bundle->Unload(true);
    return nullptr;
}

ArchiveEntries StreamDirectory(FileStream& files)
{
    ArchiveEntries entries;
    // The stream records start and end, the archive list offset and size: a file from 100 to 350
    // becomes offset 100, size 250. Copying the names lets the caller go on after releasing the
    // mutex.
    for (const FileStreamEntry& entry : files.GetDirectory())
        entries.push_back({entry.name, entry.start, entry.end - entry.start});
    return entries;
}

// The bytes of [offset, offset + size) of the file; false when it cannot
// supply them all.
bool ReadFileRange(File& file, int64_t fileLength, uint64_t offset, uint32_t size, vector_labeled<uint8_t>& out)
{
    // Tested before the resize, so a size claimed by a damaged header can't cause a large
    // allocation. The 64-bit offset makes the sum 64-bit as well: with a 100-byte file, offset 90
    // and size 20 give 110 and fail.
    if (offset + size > uint64_t(fileLength))
        return false;
    out.resize(size);
    return size == 0 || file.Read(int64_t(offset), out.data(), size) == size;
}
} // namespace

bool IsAssetBundleMainFileName(const std::string& name)
{
    // rfind with position 0 can match only at the start, which makes it a prefix test. It is
    // case-sensitive, unlike the other name tests here.
    return name.rfind("BuildPlayer-", 0) == 0 || name.rfind("CustomAssetBundle", 0) == 0;
}

bool IsReservedBundleFileName(const std::string& name)
{
    if (StrICmp(name, kMainDataFileName) == 0 || StrICmp(name, kBuiltinResourcesPath) == 0)
        return true;
    // The digits start at index 5, right after "level": "Level12" is reserved, "level12b" is not.
    if (StartsWithIgnoringCase(name, "level") && HasDigitsOnly(name, 5, name.size()))
        return true;
    // The size is unsigned, so a name shorter than the seven characters of ".assets" would wrap
    // around without this guard; the line runs before the length test below.
    const size_t suffix = name.size() >= 7 ? name.size() - 7 : 0;
    // The prefix takes 12 characters and the ending 7, so more than 19 leaves room for at least
    // one digit. "sharedassets12.assets" has 21 characters, puts suffix at 14 and tests the digits
    // at 12 and 13.
    return StartsWithIgnoringCase(name, "sharedassets") && name.size() > 19 &&
           StrICmp(name.substr(suffix), ".assets") == 0 && HasDigitsOnly(name, 12, suffix);
}

AssetBundle* FindAssetBundleObject(const std::string& firstFileName)
{
    PersistentManager& persistent = *GetPersistentManager();
    int localID = kFirstAssetBundleLocalID;
    // The bundle object is looked for under local ID 1, then 2. The class is compared before the
    // ID is resolved, so an object recorded as another class is not resolved here.
    if (persistent.GetClassIDForPathAndFileID(firstFileName, localID) != ClassID::AssetBundle)
    {
        localID = kSecondAssetBundleLocalID;
        if (persistent.GetClassIDForPathAndFileID(firstFileName, localID) != ClassID::AssetBundle)
            return nullptr;
    }
    Object* object = ResolveInstanceID(persistent.GetInstanceIDFromPathAndFileID(firstFileName, localID));
    return DynamicObjectCast<AssetBundle>(object);
}

AssetBundle* LoadAssetBundleFromStream(OrrexWebStream* stream, const std::string& name)
{
    FileStream* files = stream != nullptr ? stream->GetFileStream() : nullptr;
    if (files == nullptr || stream->HasError() || !IsMemoryFileStreamKind(files->GetKind()))
    {
        ErrorString("Failed to load asset bundle");
        return nullptr;
    }
    ArchiveEntries entries;
    {
        // The stream decodes on its own thread, so the directory is parsed and copied under the
        // web stream mutex. The code below works from the copy.
        MutexAutoLock lock(GetWebStreamMutex());
        // Everything is decoded: list every file, whatever the level table said.
        if (stream->IsProcessingFinished())
            ParseFileStreamDirectory(*files, false);
        entries = StreamDirectory(*files);
    }

    // A stream that has already produced a bundle returns that one while it is alive; opening the
    // files again would fail in OpenArchiveFiles, which refuses names already loaded. If the old
    // bundle is gone, the load goes ahead.
    if (!entries.empty() && stream->GetAssetBundleID() != 0)
    {
        AssetBundle* earlier = DynamicObjectCast<AssetBundle>(ResolveInstanceID(stream->GetAssetBundleID()));
        if (earlier != nullptr)
            return earlier;
    }

    const FileStreamBlocks& blocks = *GetFileStreamBlocks(*files);
    PersistentManager& persistent = *GetPersistentManager();
    const bool opened = OpenArchiveFiles(entries, name, [&](const ArchiveEntry& entry) {
        ResourceImage* images[kResourceImageGroupCount];
        auto readBlocks = [&blocks](const ArchiveEntry& image, uint8_t* out) {
            blocks.Read(image.offset, out, image.size);
            return true;
        };
        if (!CollectResourceImages(entries, entry.name, readBlocks, images))
            return false;
        // The length argument is the end position in the blocks, not the file's own size: an entry
        // at offset 100 with 250 bytes passes 350 and 100.
        return persistent.LoadStreamFromMemory(entry.name, blocks.GetBlocks(), size_t(entry.offset) + entry.size,
                                               entry.offset, images);
    });
    if (!opened)
        return nullptr;

    // The bundle takes a reference on the stream through this call. The opened files read the
    // stream's blocks in place, so the stream has to outlive the caller's use of it.
    return FinishBundle(entries.front().name, name, [stream](AssetBundle& bundle) { bundle.SetSourceStream(stream); });
}

AssetBundle* LoadAssetBundleFromWWW(WWW* download)
{
    // An unfinished download gives null without logging an error, so callers can't tell from the
    // log that they asked too early.
    if (!download->IsDone())
        return nullptr;
    // A cached download makes its bundle itself, so none of the stream steps apply. The kind test
    // is what permits the static_cast.
    if (download->GetKind() == WWW::kCachedDownload)
        return static_cast<WWWCached*>(download)->GetAssetBundle();
    OrrexWebStream* stream = download->GetWebStream();
    // Decoding may lag behind the finished download, so it is waited for before the directory is
    // read. A null stream is passed on and reported by the call below.
    if (stream != nullptr)
        stream->WaitAndUpdate();
    return LoadAssetBundleFromStream(stream, download->GetUrl());
}

AssetBundle* LoadAssetBundleFromFile(const std::string& path)
{
    File file;
    if (!file.Open(path, kReadPermission, kSilentReturnOnOpenFail))
        return nullptr;
    const int64_t fileLength = GetFileLength(path);

    vector_labeled<uint8_t> header;
    // The header is read in two steps: the fixed-size prefix tells how long the whole header is,
    // and the second read fetches all of it from offset 0 again.
    if (!ReadFileRange(file, fileLength, 0, uint32_t(kBundleFilePrefixSize), header))
    {
        ErrorString("Error while reading asset bundle header!");
        return nullptr;
    }
    BundleFilePrefix prefix;
    const BundleFilePrefixResult read = ReadBundleFilePrefix(header.data(), &prefix);
    if (read == kBundleFileNotUncompressed)
    {
        ErrorString(FormatString("This asset bundle was not created with UncompressedAssetBundle flag, expected id "
                                 "'OrrexRaw', got '%s'",
                                 prefix.signature.c_str()));
        return nullptr;
    }
    if (read != kBundleFilePrefixRead)
        return nullptr;
    // Neither the header nor the directory may claim more than the file has.
    if (!ReadFileRange(file, fileLength, 0, prefix.headerSize, header))
    {
        ErrorString("Error while reading asset bundle header!");
        return nullptr;
    }
    uint32_t directoryLength = 0;
    if (!ReadBundleFileDirectoryLength(header.data(), header.size(), prefix.levelCount, &directoryLength))
        return nullptr;
    vector_labeled<uint8_t> directory;
    // The directory follows the header directly, so headerSize is both the place it is read from
    // and the base passed to the parser.
    if (!ReadFileRange(file, fileLength, prefix.headerSize, directoryLength, directory))
    {
        ErrorString("Error while reading asset bundle header!");
        return nullptr;
    }
    // Owned by this function until SetFileEntries passes it to the bundle, so each failure return
    // from here on has to delete it.
    BundleFileEntries* bundleEntries = ORREX_NEW(BundleFileEntries, kMemFile)();
    if (!ParseBundleFileDirectory(directory.data(), directory.size(), prefix.headerSize, bundleEntries))
    {
        ORREX_DELETE(bundleEntries, kMemFile);
        ErrorString("Failed to parsed asset bundle header");
        return nullptr;
    }

    ArchiveEntries entries;
    for (const BundleFileEntry& entry : *bundleEntries)
        entries.push_back({entry.name, entry.offset, entry.size});
    PersistentManager& persistent = *GetPersistentManager();
    const bool opened = OpenArchiveFiles(entries, path, [&](const ArchiveEntry& entry) {
        ResourceImage* images[kResourceImageGroupCount];
        auto readFile = [&file, fileLength](const ArchiveEntry& image, uint8_t* out) {
            return uint64_t(image.offset) + image.size <= uint64_t(fileLength) &&
                   file.Read(image.offset, out, image.size) == image.size;
        };
        // Widened to 64 bits before adding: offset 4294967000 plus size 1000 would wrap to 704 in
        // 32 bits and pass the test.
        if (uint64_t(entry.offset) + entry.size > uint64_t(fileLength) ||
            !CollectResourceImages(entries, entry.name, readFile, images))
            return false;
        // The serialized file is opened by path and offset, independently of the local handle,
        // while its images already hold their bytes.
        return persistent.LoadExternalStream(entry.name, path, kSerializedFileOption, entry.offset, images);
    });
    // Closed only now, because readFile uses this handle while OpenArchiveFiles runs.
    file.Close();
    // The bundle keeps its serialized files only.
    bundleEntries->erase(std::remove_if(bundleEntries->begin(), bundleEntries->end(),
                                        [](const BundleFileEntry& entry) { return IsResourceImageEntryName(entry.name); }),
                         bundleEntries->end());
    if (!opened)
    {
        ORREX_DELETE(bundleEntries, kMemFile);
        return nullptr;
    }

    // The first name comes from entries, which still has the full list and passed the main-file
    // check. A bundle rejected in FinishBundle already owns bundleEntries and frees them when it
    // is destroyed, so nothing is deleted here.
    return FinishBundle(entries.front().name, path,
                        [bundleEntries](AssetBundle& bundle) { bundle.SetFileEntries(bundleEntries); });
}
