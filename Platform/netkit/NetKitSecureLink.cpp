/*
 * Gives one link its encryption on top of libcrypto. Generate makes a key pair, Agree mixes it
 * with the other side's public key into a send key and a receive key, and Seal and Open then run
 * packets through one shared cipher helper. The calls must come in that order, and the two sides
 * must pass opposite initiator values so that one's send key is the other's receive key.
 */
#include "Platform/netkit/NetKitSecureLink.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <cstring>

namespace
{
const size_t kCounterBytes = 8;
const size_t kTagBytes = 16;
const char kKeyInfo[] = "orrex netkit link keys v1";

EVP_PKEY* AsKey(void* key)
{
    return static_cast<EVP_PKEY*>(key);
}

// Four zero bytes, then the counter big-endian: 258 puts 1 in byte 10 and 2 in byte 11. A nonce
// must not repeat under one key, so the counter has to differ for each packet sealed.
void MakeNonce(uint64_t counter, uint8_t nonce[12])
{
    std::memset(nonce, 0, 12);
    for (int i = 11; i >= 4; --i, counter >>= 8)
        nonce[i] = uint8_t(counter);
}

bool Derive(EVP_PKEY* ours, const uint8_t* theirPublicKey, uint8_t secret[32])
{
    EVP_PKEY* theirs = EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, theirPublicKey,
        NetKitSecureLink::kPublicKeyBytes);
    if (theirs == nullptr)
        return false;
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(ours, nullptr);
    size_t length = 32;
    bool ok = context != nullptr && EVP_PKEY_derive_init(context) == 1 && EVP_PKEY_derive_set_peer(context, theirs) == 1
        && EVP_PKEY_derive(context, secret, &length) == 1 && length == 32;
    EVP_PKEY_CTX_free(context);
    EVP_PKEY_free(theirs);
    return ok;
}

// 64 bytes of key material from the secret, salted with both public keys
// (the initiator's first) so each link's keys are its own.
bool Expand(const uint8_t secret[32], const uint8_t* salt, size_t saltLength, uint8_t out[64])
{
    // The info string goes in without its terminating zero. Both sides need the same string and
    // salt, or their keys will not match.
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
    size_t length = 64;
    bool ok = context != nullptr && EVP_PKEY_derive_init(context) == 1
        && EVP_PKEY_CTX_set_hkdf_md(context, EVP_sha256()) == 1
        && EVP_PKEY_CTX_set1_hkdf_salt(context, salt, int(saltLength)) == 1
        && EVP_PKEY_CTX_set1_hkdf_key(context, secret, 32) == 1
        && EVP_PKEY_CTX_add1_hkdf_info(context, reinterpret_cast<const unsigned char*>(kKeyInfo),
               int(sizeof kKeyInfo - 1)) == 1
        && EVP_PKEY_derive(context, out, &length) == 1 && length == 64;
    EVP_PKEY_CTX_free(context);
    return ok;
}

// One ChaCha20-Poly1305 pass; the tag is written (encrypt) or checked.
bool Crypt(bool encrypt, const uint8_t key[32], const uint8_t nonce[12], const uint8_t* in, size_t length, uint8_t* out,
    uint8_t tag[kTagBytes])
{
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (context == nullptr)
        return false;
    int written = 0, finalBytes = 0;
    // An empty vector may hand over a null pointer; this gives the final step a real address, and
    // nothing is written to it.
    uint8_t spare[1];
    if (out == nullptr)
        out = spare;
    bool ok = EVP_CipherInit_ex(context, EVP_chacha20_poly1305(), nullptr, nullptr, nullptr, encrypt ? 1 : 0) == 1
        && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_AEAD_SET_IVLEN, 12, nullptr) == 1
        && EVP_CipherInit_ex(context, nullptr, nullptr, key, nonce, encrypt ? 1 : 0) == 1;
    // Decrypting needs the expected tag in place before the final step, which compares it.
    // Encrypting has a tag only after that step, so it is fetched further down.
    if (ok && !encrypt)
        ok = EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_AEAD_SET_TAG, int(kTagBytes), tag) == 1;
    if (ok && length > 0)
        ok = EVP_CipherUpdate(context, out, &written, in, int(length)) == 1;
    if (ok)
        ok = EVP_CipherFinal_ex(context, out + written, &finalBytes) == 1;
    if (ok && encrypt)
        ok = EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_AEAD_GET_TAG, int(kTagBytes), tag) == 1;
    EVP_CIPHER_CTX_free(context);
    return ok;
}
} // namespace

NetKitSecureLink::NetKitSecureLink() = default;

NetKitSecureLink::~NetKitSecureLink()
{
    EVP_PKEY_free(AsKey(m_KeyPair));
    OPENSSL_cleanse(m_SendKey, sizeof m_SendKey);
    OPENSSL_cleanse(m_ReceiveKey, sizeof m_ReceiveKey);
}

// Drops the old pair and agreement first, so after a failure Agree refuses until a later call
// succeeds.
bool NetKitSecureLink::Generate()
{
    EVP_PKEY_free(AsKey(m_KeyPair));
    m_KeyPair = nullptr;
    m_Agreed = false;
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr);
    EVP_PKEY* key = nullptr;
    bool ok = context != nullptr && EVP_PKEY_keygen_init(context) == 1 && EVP_PKEY_keygen(context, &key) == 1;
    EVP_PKEY_CTX_free(context);
    size_t length = kPublicKeyBytes;
    if (ok)
        ok = EVP_PKEY_get_raw_public_key(key, m_PublicKey, &length) == 1 && length == kPublicKeyBytes;
    if (!ok)
    {
        EVP_PKEY_free(key);
        return false;
    }
    m_KeyPair = key;
    return true;
}

// Succeeds once per key pair; a failure leaves the pair in place for another try.
bool NetKitSecureLink::Agree(const uint8_t* theirPublicKey, bool initiator)
{
    if (m_KeyPair == nullptr || m_Agreed)
        return false;
    uint8_t secret[32];
    if (!Derive(AsKey(m_KeyPair), theirPublicKey, secret))
        return false;
    // An all-zero secret means the other key was a low-order point.
    uint8_t any = 0;
    for (uint8_t byte : secret)
        any |= byte;
    uint8_t salt[2 * kPublicKeyBytes];
    // Both sides must build the same salt, so the order follows the role: the acceptor puts the
    // received key first.
    std::memcpy(salt, initiator ? m_PublicKey : theirPublicKey, kPublicKeyBytes);
    std::memcpy(salt + kPublicKeyBytes, initiator ? theirPublicKey : m_PublicKey, kPublicKeyBytes);
    uint8_t keys[64];
    bool ok = any != 0 && Expand(secret, salt, sizeof salt, keys);
    if (ok)
    {
        // The initiator sends with the first key, the acceptor with the second.
        std::memcpy(m_SendKey, keys + (initiator ? 0 : 32), 32);
        std::memcpy(m_ReceiveKey, keys + (initiator ? 32 : 0), 32);
        m_Agreed = true;
    }
    OPENSSL_cleanse(secret, sizeof secret);
    OPENSSL_cleanse(keys, sizeof keys);
    return ok;
}

// Ten bytes become 34: counter in 0 to 7, cipher text in 8 to 17, tag in 18 to 33. The counter
// value is used up even if encryption fails, and sealed is then left empty.
void NetKitSecureLink::Seal(const uint8_t* data, size_t length, std::vector<uint8_t>& sealed)
{
    uint64_t counter = m_SendCounter++;
    sealed.assign(kCounterBytes + length + kTagBytes, 0);
    for (int i = 7; i >= 0; --i)
        sealed[size_t(i)] = uint8_t(counter >> (8 * (7 - i)));
    uint8_t nonce[12];
    MakeNonce(counter, nonce);
    if (!Crypt(true, m_SendKey, nonce, data, length, sealed.data() + kCounterBytes, sealed.data() + kCounterBytes + length))
        sealed.clear();
}

// The shortest packet accepted is 24 bytes and opens to no data. The nonce is rebuilt from the
// packet's own counter, so a changed counter also fails the tag check.
bool NetKitSecureLink::Open(const uint8_t* data, size_t length, std::vector<uint8_t>& opened) const
{
    if (!m_Agreed || length < kOverheadBytes)
        return false;
    uint64_t counter = 0;
    for (size_t i = 0; i < kCounterBytes; ++i)
        counter = (counter << 8) | data[i];
    uint8_t nonce[12];
    MakeNonce(counter, nonce);
    size_t plainLength = length - kOverheadBytes;
    uint8_t tag[kTagBytes];
    std::memcpy(tag, data + kCounterBytes + plainLength, kTagBytes);
    // Plain bytes come out before the tag is checked, so they stay in a local vector until it has
    // matched.
    std::vector<uint8_t> plain(plainLength);
    if (!Crypt(false, m_ReceiveKey, nonce, data + kCounterBytes, plainLength, plain.data(), tag))
        return false;
    opened.swap(plain);
    return true;
}
