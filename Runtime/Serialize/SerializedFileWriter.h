#pragma once
// Writes serialized files in the layout SerializedFile reads (version 9:
// header, metadata, then the object data), with each object's bytes made by
// its own binary write transfer. The player never writes these files; the
// data tools, tests and benchmarks do.

#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <string>
#include <vector>

class Object;

class SerializedFileWriter
{
public:
    SerializedFileWriter();

    void SetEngineVersion(const std::string& version) { m_EngineVersion = version; }
    void SetTargetPlatform(int32_t platform) { m_TargetPlatform = platform; }
    void SetBigEndianMetadata(bool bigEndian) { m_BigEndian = bigEndian; }
    // 64-bit local IDs in the object table.
    void SetBigIDs(bool bigIDs) { m_BigIDs = bigIDs; }

    // The object's fields now, through its write transfer with file-relative
    // pointers (converted by the installed PersistentIDConverter). Bytes that
    // stream (an `m_Stream` 2 clip's) go to the "resS" companion.
    void AddObject(int localID, Object& object);
    // Bytes written elsewhere, stored as they are.
    void AddObjectData(int localID, int classID, const uint8_t* data, size_t size);
    // Persistent pointers name it by its position + 1.
    void AddExternal(const FileIdentifier& file) { m_Externals.push_back(file); }
    size_t GetObjectCount() const { return m_Entries.size(); }

    // Objects come out in ascending local-ID order. False (logged) when two
    // objects share a local ID.
    bool WriteToMemory(dynamic_array<uint8_t>& file) const;
    // Also writes "<path>.resS" when an object put bytes there.
    bool WriteToFile(const std::string& path) const;
    // The "resS" companion's bytes; empty when no object streams.
    const dynamic_array<uint8_t>& GetStreamedResource() const { return m_StreamedResource; }

private:
    struct Entry
    {
        int localID;
        int classID;
        size_t offset; // in m_Data
        size_t size;
    };

    std::string m_EngineVersion;
    int32_t m_TargetPlatform;
    bool m_BigEndian;
    bool m_BigIDs;
    std::vector<Entry> m_Entries;
    std::vector<FileIdentifier> m_Externals;
    dynamic_array<uint8_t> m_Data;
    dynamic_array<uint8_t> m_StreamedResource;
};
