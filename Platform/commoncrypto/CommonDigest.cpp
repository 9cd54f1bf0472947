/*
 * Computes SHA-1 and MD5 digests through OpenSSL's EVP calls. Incremental SHA-1 runs Init, then
 * Update for each piece, then Final, around an EVP context that Init allocates and Final frees.
 * CC_SHA1 runs that sequence over one buffer, while CC_MD5 needs no context of its own.
 */
#include "Platform/commoncrypto/CommonDigest.h"

#include <cstring>
#include <openssl/evp.h>

int CC_SHA1_Init(CC_SHA1_CTX* context)
{
    // Released only by CC_SHA1_Final, so even a failed Init needs its Final.
    EVP_MD_CTX* state = EVP_MD_CTX_new();
    context->state = state;
    return state != nullptr && EVP_DigestInit_ex(state, EVP_sha1(), nullptr) == 1;
}

int CC_SHA1_Update(CC_SHA1_CTX* context, const void* data, size_t length)
{
    EVP_MD_CTX* state = static_cast<EVP_MD_CTX*>(context->state);
    return state != nullptr && EVP_DigestUpdate(state, data, length) == 1;
}

int CC_SHA1_Final(uint8_t digest[CC_SHA1_DIGEST_LENGTH], CC_SHA1_CTX* context)
{
    EVP_MD_CTX* state = static_cast<EVP_MD_CTX*>(context->state);
    std::memset(digest, 0, CC_SHA1_DIGEST_LENGTH);
    unsigned int length = 0;
    bool ok = state != nullptr && EVP_DigestFinal_ex(state, digest, &length) == 1;
    EVP_MD_CTX_free(state);
    // A later Update or Final then returns 0 instead of using the freed context.
    context->state = nullptr;
    return ok && length == CC_SHA1_DIGEST_LENGTH;
}

uint8_t* CC_SHA1(const void* data, size_t length, uint8_t digest[CC_SHA1_DIGEST_LENGTH])
{
    CC_SHA1_CTX context;
    CC_SHA1_Init(&context);
    CC_SHA1_Update(&context, data, length);
    CC_SHA1_Final(digest, &context);
    return digest;
}

uint8_t* CC_MD5(const void* data, size_t length, uint8_t digest[CC_MD5_DIGEST_LENGTH])
{
    std::memset(digest, 0, CC_MD5_DIGEST_LENGTH);
    unsigned int written = 0;
    if (EVP_Digest(data, length, digest, &written, EVP_md5(), nullptr) != 1)
        std::memset(digest, 0, CC_MD5_DIGEST_LENGTH);
    return digest;
}
