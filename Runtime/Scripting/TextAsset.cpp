/*
 * Holds a text as a named, serialized object and makes sure that text set without the raw flag is
 * valid UTF-8. SetScript always takes the checked path through SetScriptText, which asks
 * IsValidUTF8 and either stores the bytes unchanged or keeps only the plain ASCII ones. The
 * validator works on any byte range and does not depend on the class.
 */
#include "Runtime/Scripting/TextAsset.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Serialize/TransferKinds.h"

IMPLEMENT_CLASS(TextAsset)
IMPLEMENT_OBJECT_SERIALIZE(TextAsset)

TextAsset::TextAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

TextAsset::~TextAsset()
{
}

void TextAsset::PostLoad(int)
{
}

void TextAsset::SetScriptText(const std::string& text, bool raw)
{
    if (raw || IsValidUTF8(text.data(), text.size()))
    {
        m_Script = text;
        return;
    }
    // Bytes above 0x7E are dropped, not converted: "caf" followed by 0xE9 becomes "caf".
    m_Script.clear();
    for (char c : text)
        if (static_cast<unsigned char>(c) <= 0x7E)
            m_Script.push_back(c);
}

bool TextAsset::SetScript(const std::string& text)
{
    SetScriptText(text, false);
    return true;
}

const std::string& TextAsset::GetDeclaredName() const
{
    // Static because the function returns a reference, which must outlive the call.
    static const std::string empty;
    return empty;
}

bool IsValidUTF8(const char* bytes, size_t length)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* end = p + length;
    while (p < end)
    {
        const unsigned lead = *p++;
        if (lead < 0x80)
            continue;
        int continuation;
        unsigned codePoint;
        // 0xC0 and 0xC1 could only start overlong forms, so two-byte sequences need no length
        // check later.
        if (lead >= 0xC2 && lead <= 0xDF)
        {
            continuation = 1;
            codePoint = lead & 0x1F;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            continuation = 2;
            codePoint = lead & 0x0F;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            continuation = 3;
            codePoint = lead & 0x07;
        }
        else
        {
            return false;
        }
        // A sequence cut off by the end is invalid; this also keeps the loop below within the
        // buffer.
        if (end - p < continuation)
            return false;
        for (int i = 0; i < continuation; ++i)
        {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            // For E2 82 AC the value grows from 0x2 to 0x82 to 0x20AC.
            codePoint = (codePoint << 6) | (p[i] & 0x3F);
        }
        p += continuation;
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((continuation == 2 && codePoint < 0x800) || (continuation == 3 && codePoint < 0x10000) ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
            return false;
    }
    return true;
}
