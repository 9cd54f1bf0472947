#pragma once
// SHA-1 and MD5 digests, on OpenSSL's libcrypto. The incremental SHA-1 calls
// keep the names the cache's entry naming uses; MD5 is one call over a buffer.
// Any thread; a context belongs to one caller at a time.

#include <cstddef>
#include <cstdint>

const int CC_SHA1_DIGEST_LENGTH = 20;
const int CC_MD5_DIGEST_LENGTH = 16;

struct CC_SHA1_CTX
{
    void* state; // the libcrypto digest context; owned until CC_SHA1_Final
};

// Each returns 1 on success, 0 when libcrypto fails (the context is then
// unusable; Final still frees it and leaves the digest zeroed).
int CC_SHA1_Init(CC_SHA1_CTX* context);
int CC_SHA1_Update(CC_SHA1_CTX* context, const void* data, size_t length);
int CC_SHA1_Final(uint8_t digest[CC_SHA1_DIGEST_LENGTH], CC_SHA1_CTX* context);

// One-shot digests of a buffer; return digest.
uint8_t* CC_SHA1(const void* data, size_t length, uint8_t digest[CC_SHA1_DIGEST_LENGTH]);
uint8_t* CC_MD5(const void* data, size_t length, uint8_t digest[CC_MD5_DIGEST_LENGTH]);
