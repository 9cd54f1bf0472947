#pragma once
// Integer IDs of shader property names. User names count up from 0 in order
// of first use and are never reused; names of the built-in parameters carry a
// tag in the top two bits (vector, matrix, texture) and their table index in
// the low 30 bits. -1 stands for no name.
//
// Any thread may turn names into IDs (the name map has a lock); everything
// that uses the IDs for drawing runs on the main thread.

#include <atomic>
#include <cstdint>
#include <string>

enum FastPropertyNameTag : uint32_t
{
    kFastPropertyTagVector = 0x40000000u,
    kFastPropertyTagMatrix = 0x80000000u,
    kFastPropertyTagTexEnv = 0xC0000000u,
    kFastPropertyTagMask = 0xC0000000u,
    kFastPropertyIndexMask = 0x3FFFFFFFu,
};

class FastPropertyName
{
public:
    int32_t index;

    FastPropertyName() : index(-1) {}
    explicit FastPropertyName(int32_t id) : index(id) {}
    // Init of the text.
    explicit FastPropertyName(const char* name) : index(-1) { Init(name); }

    // Turns the text into its ID, stores it and returns it.
    int32_t Init(const char* name);
    // "<noninit>" for -1 and for user IDs no name was given. The text stays
    // valid until Cleanup.
    const char* GetName() const;

    bool IsValid() const { return index != -1; }
    bool IsBuiltin() const { return index != -1 && (uint32_t)index > kFastPropertyIndexMask; }
    bool IsBuiltinVector() const { return IsBuiltin() && ((uint32_t)index & kFastPropertyTagMask) == kFastPropertyTagVector; }
    bool IsBuiltinMatrix() const { return IsBuiltin() && ((uint32_t)index & kFastPropertyTagMask) == kFastPropertyTagMatrix; }
    bool IsBuiltinTexEnv() const { return IsBuiltin() && ((uint32_t)index & kFastPropertyTagMask) == kFastPropertyTagTexEnv; }
    // Table index of a built-in ID.
    int BuiltinIndex() const { return (int)((uint32_t)index & kFastPropertyIndexMask); }

    bool operator==(const FastPropertyName& o) const { return index == o.index; }
    bool operator!=(const FastPropertyName& o) const { return index != o.index; }
    // Signed ID order, the order of every property map.
    bool operator<(const FastPropertyName& o) const { return index < o.index; }

    // Frees the stored names, the map and the built-in tables (shader
    // runtime shutdown). IDs handed out before are not handed out again.
    static void Cleanup();
    // Counts the Cleanups, so that a cache of IDs knows when a name may get
    // another one. Inline, as the caches read it on every look-up.
    static uint32_t GetGeneration();

    // Serialized as the text only; reading turns it back into an ID.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "FastPropertyName"; }
};

namespace FastPropertyNameDetail
{
extern std::atomic<uint32_t> gGeneration;
} // namespace FastPropertyNameDetail

inline uint32_t FastPropertyName::GetGeneration()
{
    return FastPropertyNameDetail::gGeneration.load(std::memory_order_acquire);
}

template<class TransferFunction>
void FastPropertyName::Transfer(TransferFunction& transfer)
{
    std::string name = GetName();
    transfer.Transfer(name, "name");
    transfer.Align();
    if (transfer.IsReading())
        Init(name.c_str());
}
