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

int RecordedGfxCalls::Count(const char* name) const
{
    int count = 0;
    for (const Call& call : m_Calls)
        if (std::strcmp(call.name, name) == 0)
            ++count;
    return count;
}

std::string RecordedGfxCalls::Names() const
{
    std::string names;
    for (const Call& call : m_Calls)
    {
        names += call.name;
        names += '\n';
    }
    return names;
}

const std::vector<RecordedGfxCall>& RecordedGfxCalls::Texts() const
{
    char buffer[32];
    for (size_t i = m_Texts.size(); i < m_Calls.size(); ++i)
    {
        RecordedGfxCall text{m_Calls[i].name, std::string()};
        std::string& arguments = text.arguments;
        for (const char* kind = m_Calls[i].kinds; *kind != '\0'; ++kind)
        {
            if (kind != m_Calls[i].kinds)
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
    m_Calls.clear();
    m_Words.clear();
    m_Strings.clear();
    m_Texts.clear();
    m_TextsWord = 0;
}
