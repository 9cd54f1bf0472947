/*
 * Turns Serialize calls into kit stream traffic and, with delta compression, into records of the
 * new state. A fixed-size call takes its record from the previous state, works out whether the
 * value changed, and passes both to SerializeValue with an encoder and a decoder; bools, strings
 * and raw bytes have branches of their own. Records carry no tags, so one exchange's new state can
 * serve as the next one's previous state only if both use the same calls in the same order.
 * Failures gather in m_Ok instead of stopping the calls that follow.
 */
#include "Runtime/Network/NetworkBitStream.h"

#include "Platform/netkit/NetKitBitStream.h"

#include <cmath>
#include <cstring>
#include <type_traits>

// The class is its own 12-byte state record: prefix, number, type.
static_assert(sizeof(NetworkViewID) == 12 && std::is_standard_layout<NetworkViewID>::value
        && std::is_trivially_copyable<NetworkViewID>::value,
    "a view ID is copied into the state as prefix, number and type");

NetworkBitStream::NetworkBitStream(NetKitBitStream& stream, bool reading)
    : m_Stream(stream), m_Reading(reading)
{
}

// With a null previousState the size becomes 0, so lookups yield zeros without touching the
// pointer. A first exchange therefore compares against zeros: an int of 0 goes out as a lone 0
// bit, and the receiver fills in 0 itself.
NetworkBitStream::NetworkBitStream(NetKitBitStream& stream, std::vector<uint8_t>& newState,
    const uint8_t* previousState, size_t previousStateSize, bool reading)
    : m_Stream(stream)
    , m_PreviousState(previousState)
    , m_PreviousStateSize(previousState ? previousStateSize : 0)
    , m_NewState(&newState)
    , m_Reading(reading)
{
}

void NetworkBitStream::ReadPrevious(void* out, size_t size)
{
    // A record that does not fit whole is zeroed, not copied in part. With a 6-byte state, the int
    // at 0 is read, while the one at 4 would end at 8 and becomes 0.
    if (m_PreviousPosition + size <= m_PreviousStateSize)
        std::memcpy(out, m_PreviousState + m_PreviousPosition, size);
    else
        std::memset(out, 0, size);
    m_PreviousPosition += size;
}

std::string NetworkBitStream::ReadPreviousString()
{
    int32_t length = 0;
    ReadPrevious(&length, sizeof length);
    if (length <= 0)
        return std::string();
    // ReadPrevious moves the position even when the state is short, so it may already lie past the
    // end; the unsigned subtraction would wrap without this test.
    size_t available = m_PreviousPosition < m_PreviousStateSize ? m_PreviousStateSize - m_PreviousPosition : 0;
    if (size_t(length) > available)
    {
        // The remaining bytes cannot be split into records once a length is wrong, so the position
        // goes to the end and later lookups give zeros.
        m_PreviousPosition = m_PreviousStateSize;
        return std::string();
    }
    std::string text(reinterpret_cast<const char*>(m_PreviousState + m_PreviousPosition), size_t(length));
    m_PreviousPosition += size_t(length);
    return text;
}

void NetworkBitStream::AppendState(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_NewState->insert(m_NewState->end(), bytes, bytes + size);
}

void NetworkBitStream::AppendStateString(const std::string& value)
{
    int32_t length = int32_t(value.size());
    AppendState(&length, sizeof length);
    AppendState(value.data(), value.size());
}

// The four cases every fixed-size value shares. write(value) puts the
// encoding into the kit stream; read(value) -> bool takes it back out.
template<class T, class WriteFn, class ReadFn>
void NetworkBitStream::SerializeValue(T& value, bool changed, const T& previous, WriteFn write, ReadFn read)
{
    if (!IsDelta())
    {
        if (m_Reading)
            m_Ok &= read(value);
        else
        {
            write(value);
            m_Changed = true;
        }
        return;
    }
    if (m_Reading)
    {
        bool sent = false;
        m_Ok &= m_Stream.ReadBit(sent);
        if (sent)
            m_Ok &= read(value);
        else
            value = previous;
        // The record is appended even after a failed read, which keeps later records at their
        // expected offsets.
        AppendState(&value, sizeof value);
        return;
    }
    m_Stream.WriteBit(changed);
    if (changed)
    {
        write(value);
        AppendState(&value, sizeof value);
        m_Changed = true;
    }
    else
        AppendState(&previous, sizeof previous);
}

void NetworkBitStream::SerializeBool(bool& value)
{
    uint8_t previous = 0;
    if (IsDelta())
        ReadPrevious(&previous, 1);
    if (m_Reading)
    {
        bool bit = false;
        if (m_Stream.ReadBit(bit))
            value = bit;
        else
            m_Ok = false;
    }
    else
    {
        m_Stream.WriteBit(value);
        // The bit travels whether or not the value changed, as a separate changed bit would cost
        // as much as the value. The previous record serves only to set the changed flag.
        if (!IsDelta() || value != (previous != 0))
            m_Changed = true;
    }
    if (IsDelta())
    {
        uint8_t record = value ? 1 : 0;
        AppendState(&record, 1);
    }
}

void NetworkBitStream::SerializeChar(char& value)
{
    char previous = 0;
    if (IsDelta())
        ReadPrevious(&previous, sizeof previous);
    SerializeValue(value, value != previous, previous,
        [this](char v) { m_Stream.WriteUInt8(uint8_t(v)); },
        [this](char& v) {
            // Decoding into a local leaves v untouched when the read fails.
            uint8_t byte;
            if (!m_Stream.ReadUInt8(byte))
                return false;
            v = char(byte);
            return true;
        });
}

void NetworkBitStream::SerializeShort(int16_t& value)
{
    int16_t previous = 0;
    if (IsDelta())
        ReadPrevious(&previous, sizeof previous);
    SerializeValue(value, value != previous, previous,
        [this](int16_t v) { m_Stream.WriteUInt16(uint16_t(v)); },
        [this](int16_t& v) {
            uint16_t bits;
            if (!m_Stream.ReadUInt16(bits))
                return false;
            v = int16_t(bits);
            return true;
        });
}

void NetworkBitStream::SerializeInt(int32_t& value)
{
    int32_t previous = 0;
    if (IsDelta())
        ReadPrevious(&previous, sizeof previous);
    SerializeValue(value, value != previous, previous,
        [this](int32_t v) { m_Stream.WriteUInt32(uint32_t(v)); },
        [this](int32_t& v) {
            uint32_t bits;
            if (!m_Stream.ReadUInt32(bits))
                return false;
            v = int32_t(bits);
            return true;
        });
}

void NetworkBitStream::SerializeFloat(float& value, float maxDelta)
{
    float previous = 0.0f;
    if (IsDelta())
        ReadPrevious(&previous, sizeof previous);
    // With maxDelta 0.5 and 1.0 in the state, 1.3 counts as unchanged and the state stays at 1.0;
    // a later 1.6 differs by 0.6 and is sent. With the default of 0 the comparison cannot succeed,
    // so even an equal value is sent.
    bool changed = !(std::fabs(value - previous) < maxDelta);
    SerializeValue(value, changed, previous,
        [this](float v) { m_Stream.WriteFloat(v); },
        [this](float& v) { return m_Stream.ReadFloat(v); });
}

void NetworkBitStream::SerializeViewID(NetworkViewID& value)
{
    NetworkViewID previous;
    if (IsDelta())
        ReadPrevious(&previous, sizeof previous);
    SerializeValue(value, value != previous, previous,
        [this](const NetworkViewID& v) {
            if (!v.Write(m_Stream))
                m_Ok = false;
        },
        [this](NetworkViewID& v) { return v.Read(m_Stream); });
}

void NetworkBitStream::SerializeString(std::string& value)
{
    if (!IsDelta())
    {
        if (m_Reading)
        {
            if (!m_Stream.ReadString(value))
                value.clear();
        }
        else
        {
            m_Stream.WriteString(value);
            m_Changed = true;
        }
        return;
    }
    std::string previous = ReadPreviousString();
    if (m_Reading)
    {
        bool sent = false;
        m_Ok &= m_Stream.ReadBit(sent);
        if (!sent || !m_Stream.ReadString(value))
            value = previous;
        AppendStateString(value);
        return;
    }
    // The state keeps what the receiver will hold: the text as the kit cuts it.
    std::string sentText = value.substr(0, NetKitBitStream::StringCutLength(value));
    // Comparing the cut text matters for long strings: the full text would differ from the stored
    // one in each exchange and be sent again without need.
    bool changed = sentText != previous;
    m_Stream.WriteBit(changed);
    if (changed)
    {
        m_Stream.WriteString(sentText);
        m_Changed = true;
    }
    AppendStateString(changed ? sentText : previous);
}

void NetworkBitStream::SerializeBytes(uint8_t* data, size_t byteCount)
{
    if (m_Reading)
        m_Ok &= m_Stream.ReadBytes(data, byteCount);
    else
    {
        m_Stream.WriteBytes(data, byteCount);
        m_Changed = true;
    }
}
