#pragma once
// TextAsset (class 49): an asset holding a text, the base of script assets,
// shader sources and program variants. Stored as "m_Script" (the text) and
// "m_PathName", each aligned to 4 bytes.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Utilities/UTF8.h"

#include <string>

class TextAsset : public NamedObject
{
public:
    DECLARE_OBJECT_CLASS(TextAsset, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

    TextAsset(MemLabelId label, ObjectCreationMode mode);

    void PostLoad(int mode) override;

    // Stores the text. Unless raw, a text the managed runtime could not turn
    // into a string (not valid UTF-8) is kept without its bytes above 126.
    virtual void SetScriptText(const std::string& text, bool raw);
    // SetScriptText(text, false); true. Shaders parse the new source.
    virtual bool SetScript(const std::string& text);
    // "" for a plain text asset; scripts, shaders and programs have their own.
    virtual const std::string& GetDeclaredName() const;

    const std::string& GetScript() const { return m_Script; }
    const std::string& GetPathName() const { return m_PathName; }
    void SetPathName(const std::string& pathName) { m_PathName = pathName; }

protected:
    ~TextAsset() override;

private:
    std::string m_Script;
    std::string m_PathName;
};

template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Each string transfer aligns after its characters.
    transfer.Transfer(m_Script, "m_Script", 1);
    transfer.Transfer(m_PathName, "m_PathName", 1);
}

