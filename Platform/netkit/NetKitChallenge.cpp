/*
 * Makes and checks the datagrams of the connection challenge. The server side derives a digest
 * from address, port and time slot with WriteChallenge, and VerifyEcho computes it again from the
 * echo's own slot, so nothing has to be stored between the two. The connecting side uses WriteEcho
 * to put the challenge's slot and digest in front of a copy of its pending ENet CONNECT. The one
 * shared state is the process key, drawn on first use and constant afterwards.
 */
#include "Platform/netkit/NetKitChallenge.h"

#include <enet/protocol.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace
{
const uint8_t kChallengeTag[4] = { 'O', 'R', 'X', 'C' };
const uint8_t kEchoTag[4] = { 'O', 'R', 'X', 'E' };
const size_t kSlotBytes = 4;
const size_t kDigestBytes = kNetKitChallengeBytes - 4 - kSlotBytes;
// A connection request as ENet sends it: the header with its sent time, then
// the CONNECT command.
const size_t kRequestBytes = sizeof(ENetProtocolHeader) + sizeof(ENetProtocolConnect);

// Drawn once per process; never leaves it.
struct ChallengeKey
{
    uint8_t bytes[32] = {};
    bool drawn = false;

    ChallengeKey()
    {
        size_t got = 0;
        // getrandom may be interrupted by a signal or give fewer bytes than asked, so the loop
        // goes on until all 32 are there. Any other failure leaves drawn false, and Digest then
        // refuses to work with the partly filled key.
        while (got < sizeof bytes)
        {
            ssize_t read = getrandom(bytes + got, sizeof bytes - got, 0);
            if (read < 0 && errno == EINTR)
                continue;
            if (read <= 0)
                return;
            got += size_t(read);
        }
        drawn = true;
    }
};

const ChallengeKey& Key()
{
    static const ChallengeKey key;
    return key;
}

// HMAC-SHA256 over ten bytes: the address as it lies in memory, then port and slot, high byte
// first. The 32-byte result is cut to its first 16. Making and checking a challenge both come
// through here, so a change to the message layout affects them alike.
bool Digest(uint32_t ip, uint16_t port, uint32_t slot, uint8_t digest[kDigestBytes])
{
    const ChallengeKey& key = Key();
    if (!key.drawn)
        return false;
    uint8_t message[4 + 2 + kSlotBytes];
    std::memcpy(message, &ip, 4);
    message[4] = uint8_t(port >> 8);
    message[5] = uint8_t(port);
    for (size_t i = 0; i < kSlotBytes; ++i)
        message[6 + i] = uint8_t(slot >> (24 - 8 * i));
    uint8_t full[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), key.bytes, int(sizeof key.bytes), message, sizeof message, full, &length) == nullptr
        || length < kDigestBytes)
        return false;
    std::memcpy(digest, full, kDigestBytes);
    return true;
}

uint32_t ReadSlot(const uint8_t* data)
{
    return uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | data[3];
}
} // namespace

bool IsChallengeDatagram(const uint8_t* data, size_t length)
{
    return length == kNetKitChallengeBytes && std::memcmp(data, kChallengeTag, 4) == 0;
}

bool IsEchoDatagram(const uint8_t* data, size_t length)
{
    return length >= kNetKitEchoPrefixBytes + 2 && std::memcmp(data, kEchoTag, 4) == 0;
}

bool IsConnectionRequest(const uint8_t* data, size_t length)
{
    if (length < 2)
        return false;
    // The field is ENet's peer ID with flag and session bits on top. 0x8FFF, a request with a sent
    // time, masks to 0x0FFF and matches; the tags' first two letters, 0x4F52, mask to 0x0F52 and
    // do not.
    const uint16_t field = uint16_t(data[0] << 8 | data[1]);
    return (field & ~uint16_t(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK))
        == ENET_PROTOCOL_MAXIMUM_PEER_ID;
}

uint32_t ChallengeSlot(uint64_t timeMS, uint32_t slotMS)
{
    // With slots of 10000 ms, a time of 25000 ms falls in slot 2.
    return uint32_t(timeMS / slotMS);
}

bool WriteChallenge(uint32_t ip, uint16_t port, uint32_t slot, uint8_t challenge[kNetKitChallengeBytes])
{
    std::memcpy(challenge, kChallengeTag, 4);
    for (size_t i = 0; i < kSlotBytes; ++i)
        challenge[4 + i] = uint8_t(slot >> (24 - 8 * i));
    // On false the tag and slot are already written but the digest is not, so the buffer must not
    // be sent.
    return Digest(ip, port, slot, challenge + 4 + kSlotBytes);
}

bool VerifyEcho(const uint8_t* echo, size_t length, uint32_t ip, uint16_t port, uint32_t slotNow)
{
    if (length < kNetKitEchoPrefixBytes || std::memcmp(echo, kEchoTag, 4) != 0)
        return false;
    const uint32_t slot = ReadSlot(echo + 4);
    // Accepting the previous slot keeps an echo good across a slot change. The unsigned addition
    // also holds when the slot number wraps from 0xFFFFFFFF to 0. A stale slot is turned away
    // before any HMAC is computed.
    if (slot != slotNow && slot + 1 != slotNow)
        return false;
    uint8_t expected[kDigestBytes];
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    return Digest(ip, port, slot, expected) && CRYPTO_memcmp(expected, echo + 4 + kSlotBytes, kDigestBytes) == 0;
}

// Takes the challenge without its length: the caller must have made sure that it has
// kNetKitChallengeBytes bytes, as IsChallengeDatagram does.
bool WriteEcho(const uint8_t* challenge, const ENetPeer& connecting, uint32_t serviceTime, std::vector<uint8_t>& echo)
{
    if (connecting.state != ENET_PEER_STATE_CONNECTING)
        return false;
    // Waiting to go, or sent and waiting for its acknowledgement.
    const ENetOutgoingCommand* request = nullptr;
    for (const ENetList* list : { &connecting.outgoingCommands, &connecting.sentReliableCommands })
    {
        // ENet's list macros yield non-const iterators; the lists are only read here.
        ENetList& commands = const_cast<ENetList&>(*list);
        for (ENetListIterator it = enet_list_begin(&commands); request == nullptr && it != enet_list_end(&commands);
             it = enet_list_next(it))
        {
            // ENet keeps the list node as the first member of a command, which is what makes this
            // cast valid. The mask below strips the flag bits that share the byte with the command
            // number.
            const ENetOutgoingCommand* command = reinterpret_cast<const ENetOutgoingCommand*>(it);
            if ((command->command.header.command & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT)
                request = command;
        }
    }
    if (request == nullptr)
        return false;
    ENetProtocolHeader header;
    header.peerID = htons(uint16_t(ENET_PROTOCOL_MAXIMUM_PEER_ID | ENET_PROTOCOL_HEADER_FLAG_SENT_TIME));
    // ENet sends the low 16 bits of its clock: 70000 ms goes out as 4464.
    header.sentTime = htons(uint16_t(serviceTime & 0xFFFF));
    echo.resize(kNetKitEchoPrefixBytes + kRequestBytes);
    std::memcpy(echo.data(), kEchoTag, 4);
    std::memcpy(echo.data() + 4, challenge + 4, kNetKitChallengeBytes - 4);
    std::memcpy(echo.data() + kNetKitEchoPrefixBytes, &header, sizeof header);
    // The queued command already has its fields in network order, so it is copied as it is.
    std::memcpy(echo.data() + kNetKitEchoPrefixBytes + sizeof header, &request->command.connect,
        sizeof(ENetProtocolConnect));
    return true;
}
