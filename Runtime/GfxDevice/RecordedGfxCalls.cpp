/*
 * Reads back the word log that Add fills. A reader starts at word 0, looks up the operation by the
 * index there and steps over 1 + words to reach the next call, so the operation table must outlast
 * the words that index it. Texts keeps its place between reads, and Clear rewinds it.
 */
#include "Runtime/GfxDevice/RecordedGfxCalls.h"

#include <cstdio>

namespace
{
float WordFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

// Words a value of the kind takes.
int KindWords(char kind)
{
    return kind == '4' ? 4 : kind == 'M' ? 16 : 1;
}

void AppendFloats(std::string& text, const uint32_t* words, int count)
{
    char buffer[32];
    for (int i = 0; i < count; ++i)
    {
        if (i != 0)
            text += ' ';
        std::snprintf(buffer, sizeof(buffer), "%g", double(WordFloat(words[i])));
        text += buffer;
    }
}
} // namespace

// Runs when the recent slot misses. Names and kinds are compared by address, so equal text at two
// addresses makes two operations. The slot is (address >> 3) % 64, and a colliding name may
// overwrite it, since the table still has the entry.
uint32_t RecordedGfxCalls::FindOperation(const char* name, const char* kinds, uint32_t words)
{
    uint32_t index = 0;
    while (index < m_Operations.size() && (m_Operations[index].name != name || m_Operations[index].kinds != kinds))
        ++index;
    if (index == m_Operations.size())
        m_Operations.push_back(Operation{name, kinds, words});
    m_Recent[(reinterpret_cast<uintptr_t>(name) >> 3) % kRecentOperations] = RecentOperation{name, kinds, index};
    return index;
}

int RecordedGfxCalls::Count(const char* name) const
{
    int count = 0;
    for (size_t word = 0; word < m_Words.size();)
    {
        const Operation& operation = m_Operations[m_Words[word]];
        // Compared by text, so operations that share a name but differ in kinds or address are
        // counted together.
        if (std::strcmp(operation.name, name) == 0)
            ++count;
        word += 1 + operation.words;
    }
    return count;
}

std::string RecordedGfxCalls::Names() const
{
    std::string names;
    for (size_t word = 0; word < m_Words.size();)
    {
        const Operation& operation = m_Operations[m_Words[word]];
        names += operation.name;
        names += '\n';
        word += 1 + operation.words;
    }
    return names;
}

const std::vector<RecordedGfxCall>& RecordedGfxCalls::Texts() const
{
    char buffer[32];
    while (m_TextsWord < m_Words.size())
    {
        // A call of kinds "dg" takes three words: the index, then for instance 2 and 0.5, which
        // read "2 0.5".
        const Operation& operation = m_Operations[m_Words[m_TextsWord++]];
        RecordedGfxCall text{operation.name, std::string()};
        std::string& arguments = text.arguments;
        for (const char* kind = operation.kinds; *kind != '\0'; ++kind)
        {
            if (kind != operation.kinds)
                arguments += ' ';
            const uint32_t* words = &m_Words[m_TextsWord];
            switch (*kind)
            {
            case 'd':
                std::snprintf(buffer, sizeof(buffer), "%d", int32_t(words[0]));
                arguments += buffer;
                break;
            case 'u':
                std::snprintf(buffer, sizeof(buffer), "%u", words[0]);
                arguments += buffer;
                break;
            case 's':
                arguments += m_Strings[words[0]];
                break;
            default:
                AppendFloats(arguments, words, KindWords(*kind));
                break;
            }
            m_TextsWord += KindWords(*kind);
        }
        m_Texts.push_back(std::move(text));
    }
    return m_Texts;
}

void RecordedGfxCalls::Clear()
{
    // m_Operations and m_Recent stay, so the indices cached there remain valid for later calls.
    m_Words.clear();
    m_Size = 0;
    m_Strings.clear();
    m_Texts.clear();
    m_TextsWord = 0;
}
