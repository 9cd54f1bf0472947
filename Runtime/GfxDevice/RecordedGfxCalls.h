#pragma once
// The recording device's log of calls. Each call is a run of 32-bit words:
// the index of its operation (the name and the kinds of its values), then
// the values in binary. The text ("%d", "%u" or "%g" of each value, space
// separated) is made only when the log is read. Formatting every argument
// as it came in was most of a recorded frame (DrawingBindingsBench GLVertex:
// 100x an empty internal call; about 1x with this log). Main thread.

#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// One call in text form, as readers see it.
struct RecordedGfxCall
{
    std::string name;      // the operation, e.g. "Clear"
    std::string arguments; // its arguments, space separated
};

// N floats read from the caller's array (colours, material values, matrices).
template<int N>
struct RecordedFloats
{
    const float* values;
};

// The letter of each kind of value a call may record and the 32-bit words it
// takes; any other type is a compile error, so that every value is cast to
// what its text means.
template<class T>
struct RecordedValueKind;
template<>
struct RecordedValueKind<int32_t>
{
    static constexpr char kLetter = 'd';
    static constexpr size_t kWords = 1;
};
template<>
struct RecordedValueKind<uint32_t>
{
    static constexpr char kLetter = 'u';
    static constexpr size_t kWords = 1;
};
template<>
struct RecordedValueKind<float>
{
    static constexpr char kLetter = 'g';
    static constexpr size_t kWords = 1;
};
template<>
struct RecordedValueKind<RecordedFloats<4>>
{
    static constexpr char kLetter = '4';
    static constexpr size_t kWords = 4;
};
template<>
struct RecordedValueKind<RecordedFloats<16>>
{
    static constexpr char kLetter = 'M';
    static constexpr size_t kWords = 16;
};
// Text made by the caller, copied as it is.
template<>
struct RecordedValueKind<std::string>
{
    static constexpr char kLetter = 's';
    static constexpr size_t kWords = 1;
};
template<>
struct RecordedValueKind<const char*> : RecordedValueKind<std::string>
{
};
template<size_t N>
struct RecordedValueKind<char[N]> : RecordedValueKind<std::string>
{
};

class RecordedGfxCalls
{
public:
    RecordedGfxCalls() : m_Words(kMemRenderer) {}

    // name: a string that outlives the log (a literal).
    template<class... Values>
    void Add(const char* name, const Values&... values)
    {
        static constexpr char kKinds[] = {RecordedValueKind<Values>::kLetter..., '\0'};
        constexpr size_t kWords = 1 + (RecordedValueKind<Values>::kWords + ... + 0);
        const size_t first = m_Words.size();
        m_Words.resize_uninitialized(first + kWords, true);
        if (m_Words.size() != first + kWords)
            return; // out of memory (the allocator reported it): the call is dropped
        uint32_t* words = m_Words.data() + first;
        *words++ = OperationIndex(name, kKinds, uint32_t(kWords - 1));
        (Put(words, values), ...);
        ++m_Size;
    }

    size_t Size() const { return m_Size; }
    // How many calls of the operation were recorded.
    int Count(const char* name) const;
    // The operation names in order, one per line.
    std::string Names() const;
    // Every call in text form, in order. Calls recorded since the last read
    // are formatted now; the reference stays valid until Clear.
    const std::vector<RecordedGfxCall>& Texts() const;
    // Keeps the storage, so that a loop that clears each frame allocates
    // nothing after its first.
    void Clear();

private:
    // A name with the kinds of its values; a call's first word is its index.
    struct Operation
    {
        const char* name;
        const char* kinds; // one RecordedValueKind letter per value
        uint32_t words;    // the values' words
    };
    struct RecentOperation
    {
        const char* name = nullptr;
        const char* kinds = nullptr;
        uint32_t index = 0;
    };
    static const size_t kRecentOperations = 64;

    uint32_t OperationIndex(const char* name, const char* kinds, uint32_t words)
    {
        const RecentOperation& recent = m_Recent[(reinterpret_cast<uintptr_t>(name) >> 3) % kRecentOperations];
        if (recent.name == name && recent.kinds == kinds)
            return recent.index;
        return FindOperation(name, kinds, words);
    }
    uint32_t FindOperation(const char* name, const char* kinds, uint32_t words);

    // Each writes the value's words at words and moves past them.
    static void Put(uint32_t*& words, int32_t value) { *words++ = uint32_t(value); }
    static void Put(uint32_t*& words, uint32_t value) { *words++ = value; }
    static void Put(uint32_t*& words, float value)
    {
        std::memcpy(words, &value, sizeof(value));
        ++words;
    }
    template<int N>
    static void Put(uint32_t*& words, RecordedFloats<N> floats)
    {
        std::memcpy(words, floats.values, N * sizeof(float));
        words += N;
    }
    void Put(uint32_t*& words, const std::string& text)
    {
        *words++ = uint32_t(m_Strings.size());
        m_Strings.push_back(text);
    }
    void Put(uint32_t*& words, const char* text)
    {
        *words++ = uint32_t(m_Strings.size());
        m_Strings.emplace_back(text);
    }

    // Each call: its operation's index, then its values.
    dynamic_array<uint32_t> m_Words;
    size_t m_Size = 0;
    std::vector<Operation> m_Operations;
    RecentOperation m_Recent[kRecentOperations];
    std::vector<std::string> m_Strings;
    // The text form of the first calls, and the word where the next starts.
    mutable std::vector<RecordedGfxCall> m_Texts;
    mutable size_t m_TextsWord = 0;
};
