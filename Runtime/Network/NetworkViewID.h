#pragma once
// The name every peer uses for a network view. Scene IDs are fixed in the
// scene and stamped with the level prefix at load; allocated IDs come from
// the server's numbered batches (ViewIDBatchAllocator).

#include <cstdint>
#include <string>

class NetKitBitStream;

class NetworkViewID
{
public:
    enum Type : uint32_t
    {
        kAllocated = 0,
        kScene = 1,
    };

    // Limits of the bit encoding: an ID past them has no encoding.
    static const uint32_t kMaxAllocatedNumber = (1u << 29) - 1;
    static const uint32_t kMaxSceneNumber = (1u << 14) - 1;
    static const uint32_t kMaxLevelPrefix = (1u << 15) - 1;

    NetworkViewID() = default;
    NetworkViewID(uint32_t levelPrefix, uint32_t id, uint32_t type)
        : m_LevelPrefix(levelPrefix), m_ID(id), m_Type(type)
    {
    }
    static NetworkViewID Allocated(uint32_t id) { return NetworkViewID(0, id, kAllocated); }
    static NetworkViewID Scene(uint32_t id, uint32_t levelPrefix = 0) { return NetworkViewID(levelPrefix, id, kScene); }
    // The unassigned ID: allocated number 0.
    static NetworkViewID Unassigned() { return NetworkViewID(); }

    uint32_t GetLevelPrefix() const { return m_LevelPrefix; }
    uint32_t GetIDNumber() const { return m_ID; }
    uint32_t GetType() const { return m_Type; }
    bool IsSceneID() const { return m_Type == kScene; }
    bool IsUnassigned() const { return *this == Unassigned(); }
    void SetLevelPrefix(uint32_t prefix) { m_LevelPrefix = prefix; }

    bool operator==(const NetworkViewID& o) const
    {
        return m_LevelPrefix == o.m_LevelPrefix && m_ID == o.m_ID && m_Type == o.m_Type;
    }
    bool operator!=(const NetworkViewID& o) const { return !(*this == o); }

    // "SceneID: %lu Level Prefix: %lu" or "AllocatedID: %ld".
    std::string ToString() const;

    // True when the ID has one of the four encodings.
    bool HasEncoding() const;
    // Writes nothing and answers false for an ID without an encoding, so the
    // caller can drop the whole message.
    bool Write(NetKitBitStream& stream) const;
    // On failure the ID is the unassigned one.
    bool Read(NetKitBitStream& stream);

    static const char* GetTypeString() { return "NetworkViewID"; }
    // The level prefix is not stored.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_Type, "m_Type");
    }

private:
    uint32_t m_LevelPrefix = 0;
    uint32_t m_ID = 0;
    uint32_t m_Type = kAllocated;
};

// The managed NetworkViewID as scripts hold it: level prefix, number, type.
struct ScriptViewID
{
    uint32_t levelPrefix;
    uint32_t id;
    uint32_t type;
};

inline NetworkViewID FromScriptViewID(const ScriptViewID& id)
{
    return NetworkViewID(id.levelPrefix, id.id, id.type);
}

inline ScriptViewID ToScriptViewID(const NetworkViewID& id)
{
    return ScriptViewID { id.GetLevelPrefix(), id.GetIDNumber(), id.GetType() };
}
