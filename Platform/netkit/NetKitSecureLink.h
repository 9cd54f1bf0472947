#pragma once
// The keys of one secure link: an X25519 key pair made for the link, the
// agreed secret stretched by HKDF-SHA256 into one key per direction, and
// ChaCha20-Poly1305 sealing with a counter nonce. A sealed packet is the
// 8-byte counter (big-endian), the cipher text and the 16-byte tag.

#include <cstddef>
#include <cstdint>
#include <vector>

class NetKitSecureLink
{
public:
    static const size_t kPublicKeyBytes = 32;
    static const size_t kOverheadBytes = 8 + 16;

    NetKitSecureLink();
    ~NetKitSecureLink();
    NetKitSecureLink(const NetKitSecureLink&) = delete;
    NetKitSecureLink& operator=(const NetKitSecureLink&) = delete;

    // A fresh key pair; false when libcrypto cannot make one.
    bool Generate();
    const uint8_t* GetPublicKey() const { return m_PublicKey; }
    // Derives both directions' keys from the other side's public key.
    // initiator: the connecting side (the two sides must disagree). False for
    // a key that gives no secret (a low-order point) or a libcrypto failure.
    bool Agree(const uint8_t* theirPublicKey, bool initiator);
    bool IsAgreed() const { return m_Agreed; }

    void Seal(const uint8_t* data, size_t length, std::vector<uint8_t>& sealed);
    // False (out untouched) for a packet that was not sealed by the other
    // side with this link's key, or was changed on the way.
    bool Open(const uint8_t* data, size_t length, std::vector<uint8_t>& opened) const;

private:
    void* m_KeyPair = nullptr; // EVP_PKEY
    uint8_t m_PublicKey[kPublicKeyBytes] = {};
    uint8_t m_SendKey[32] = {};
    uint8_t m_ReceiveKey[32] = {};
    uint64_t m_SendCounter = 0;
    bool m_Agreed = false;
};
