/*
 * Stores an asset's text, reducing it to plain ASCII when it is neither raw nor valid UTF-8.
 */
#include "Runtime/TextAssets/TextAsset.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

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
    m_Script.clear();
    // The cast matters where char is signed: byte 0xC3 would be negative and pass the test. Bytes
    // C3 28 leave "(".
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
    // Static because the caller gets a reference that must outlive the call.
    static const std::string empty;
    return empty;
}
