#pragma once
// The engine's serializer over one kit bit stream: each Serialize call writes
// the value or reads it back, by the direction the stream was opened for, so
// sender and receiver share one code path.
//
// With delta compression the stream is given the state of the last exchange
// and a buffer for this one: a value travels only when it changed (behind a
// 1 bit), and the changed flag tells whether anything did. Both sides must
// agree on the mode. The state holds each value in native byte order, in
// call order (bool and char 1 byte, short 2, int and float 4, view ID 12,
// string a 32-bit length then the bytes).

#include "Runtime/Network/NetworkViewID.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class NetKitBitStream;

class NetworkBitStream
{
public:
    // No delta compression.
    NetworkBitStream(NetKitBitStream& stream, bool reading);
    // Delta compression: previousState (may be null) is the last exchange;
    // newState receives this one's values. Neither is owned.
    NetworkBitStream(NetKitBitStream& stream, std::vector<uint8_t>& newState, const uint8_t* previousState,
        size_t previousStateSize, bool reading);

    void SerializeBool(bool& value);
    void SerializeChar(char& value);
    void SerializeShort(int16_t& value);
    void SerializeInt(int32_t& value);
    // Counts as changed unless |value - previous| < maxDelta (a NaN always
    // does); an unchanged float keeps the previous value in the state, so
    // small steps add up until they pass maxDelta.
    void SerializeFloat(float& value, float maxDelta = 0.0f);
    // Writing an ID without an encoding clears the ok flag: the message
    // must not be sent.
    void SerializeViewID(NetworkViewID& value);
    // A failed decode gives the empty text (the previous one with delta
    // compression) and leaves the ok flag alone.
    void SerializeString(std::string& value);
    // Exactly byteCount raw bytes; only on streams without delta compression.
    void SerializeBytes(uint8_t* data, size_t byteCount);

    bool IsReading() const { return m_Reading; }
    bool IsWriting() const { return !m_Reading; }
    bool HasChanged() const { return m_Changed; }
    // False once a read that counts ran past the end (or a view ID could
    // not be written).
    bool IsOk() const { return m_Ok; }
    NetKitBitStream& GetKitStream() { return m_Stream; }

private:
    bool IsDelta() const { return m_NewState != nullptr; }
    // Copies the next record of the previous state (zeros when it is short)
    // and moves past it.
    void ReadPrevious(void* out, size_t size);
    std::string ReadPreviousString();
    void AppendState(const void* data, size_t size);
    void AppendStateString(const std::string& value);

    template<class T, class WriteFn, class ReadFn>
    void SerializeValue(T& value, bool changed, const T& previous, WriteFn write, ReadFn read);

    NetKitBitStream& m_Stream;
    const uint8_t* m_PreviousState = nullptr;
    size_t m_PreviousStateSize = 0;
    size_t m_PreviousPosition = 0;
    std::vector<uint8_t>* m_NewState = nullptr;
    bool m_Changed = false;
    bool m_Reading;
    bool m_Ok = true;
};
