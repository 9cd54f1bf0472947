/*
 * Packs flags 32 to a word, with bit i in word i >> 5 at position i & 31. resize builds a new
 * array and carries the surviving bits over, while moves swap members, so one object owns each
 * array. Indexes are not checked against size(), and a pointer from words() goes stale at the next
 * resize.
 */
#pragma once
// Fixed-size bit set over 32-bit words. Word count is (bits + 31) / 32; an
// empty vector owns no storage. Words come from operator new[], so the memory
// manager accounts them under its new/delete label.

#include <cstdint>
#include <cstring>
#include <utility>

class BitVector
{
public:
    BitVector() {}
    explicit BitVector(uint32_t bitCount, bool value = false) { resize(bitCount, value); }
    ~BitVector() { delete[] m_Words; }

    BitVector(const BitVector&) = delete;
    BitVector& operator=(const BitVector&) = delete;
    BitVector(BitVector&& other) noexcept { swap(other); }
    // The old bits pass to other and are freed when it is destroyed or resized.
    BitVector& operator=(BitVector&& other) noexcept
    {
        swap(other);
        return *this;
    }

    static uint32_t WordCountFor(uint32_t bitCount) { return (bitCount + 31) / 32; }

    // Keeps the bits below the smaller of the two sizes; new bits take `value`.
    void resize(uint32_t bitCount, bool value = false)
    {
        const uint32_t wordCount = WordCountFor(bitCount);
        uint32_t* words = wordCount != 0 ? new uint32_t[wordCount] : nullptr;
        // Fills whole words, so with value true the spare bits past bitCount are set as well:
        // resize(40, true) sets all 64 bits of two words.
        if (wordCount != 0)
            std::memset(words, value ? 0xFF : 0, wordCount * sizeof(uint32_t));
        const uint32_t kept = bitCount < m_BitCount ? bitCount : m_BitCount;
        const uint32_t keptWords = kept / 32;
        if (keptWords != 0)
            std::memcpy(words, m_Words, keptWords * sizeof(uint32_t));
        // A partly kept word goes bit by bit, so that its higher bits stay at value: growing from
        // 40 to 64 copies word 0 whole and bits 32 to 39 singly.
        for (uint32_t i = keptWords * 32; i < kept; ++i)
            SetBit(words, i, Test(m_Words, i));
        delete[] m_Words;
        m_Words = words;
        m_BitCount = bitCount;
        m_WordCount = wordCount;
    }

    bool test(uint32_t index) const { return Test(m_Words, index); }
    void set(uint32_t index, bool value) { SetBit(m_Words, index, value); }
    void set(uint32_t index) { m_Words[index >> 5] |= 1u << (index & 31); }
    void clear(uint32_t index) { m_Words[index >> 5] &= ~(1u << (index & 31)); }

    uint32_t size() const { return m_BitCount; }
    uint32_t wordCount() const { return m_WordCount; }
    const uint32_t* words() const { return m_Words; }

    void swap(BitVector& other) noexcept
    {
        std::swap(m_Words, other.m_Words);
        std::swap(m_BitCount, other.m_BitCount);
        std::swap(m_WordCount, other.m_WordCount);
    }

private:
    static bool Test(const uint32_t* words, uint32_t index) { return (words[index >> 5] >> (index & 31)) & 1u; }
    static void SetBit(uint32_t* words, uint32_t index, bool value)
    {
        const uint32_t mask = 1u << (index & 31);
        if (value)
            words[index >> 5] |= mask;
        else
            words[index >> 5] &= ~mask;
    }

    uint32_t* m_Words = nullptr;
    uint32_t m_BitCount = 0;
    uint32_t m_WordCount = 0;
};
