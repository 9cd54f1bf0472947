/*
 * Turns the "ttf" of a font description into font data in two stages. ImportFontFile reads and
 * renders the file into a FontImport without touching an engine object; ApplyFontImport and
 * ApplyFontAtlas then copy that result into a built font and texture. The dynamic flag set by the
 * import decides in both stages whether glyphs or the file's own bytes are carried. A refusal
 * comes back as false or null, with its text in error.
 */
#include "FontImportInput.h"

#include "Runtime/Fonts/Font.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Core/Utilities/FileContents.h"
#include "Runtime/Core/Utilities/UTF8.h"

#include <algorithm>
#include <cstring>

namespace
{
// Looked up in this order, so the first of them that is present is the one the message names.
const char* const kFieldsTheAtlasGives[] = {"m_Width",     "m_Height",   "m_CompleteImageSize", "m_ImageCount",
                                            "image data", "m_TextureFormat", "m_MipMap"};

bool Fail(std::string* error, const std::string& reason)
{
    *error = reason;
    return false;
}

// A field that is absent, or holds a string or a fraction, counts as not given; nothing is
// reported here.
int IntField(const DataJSON* fields, const char* name, int fallback)
{
    if (fields == nullptr || !fields->contains(name) || !(*fields)[name].is_number_integer())
        return fallback;
    return (*fields)[name].get<int>();
}
} // namespace

bool CheckFontFilePath(const std::string& path, std::string* error)
{
    if (path.empty())
        return Fail(error, "\"ttf\" must name a file");
    if (path[0] == '/')
        return Fail(error, "\"ttf\" must be relative to the description");
    size_t start = 0;
    // The <= lets an empty last segment through: for "a/" start reaches 2, the path's size, where
    // compare still accepts the position. With no slash left, end becomes the size and start
    // passes it, which ends the loop.
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        // Compares the whole segment, so "a/../b" is refused at its second segment while "a..b/c"
        // passes.
        if (path.compare(start, end - start, "..") == 0)
            return Fail(error, "\"ttf\" must not leave the description's folder (\"..\")");
        start = end + 1;
    }
    return true;
}

bool ParseFontCharacters(const std::string& utf8, std::vector<uint16_t>* characters, std::string* error)
{
    std::vector<uint16_t> units;
    if (!ConvertUTF8toUTF16(utf8, units))
        return Fail(error, "\"characters\" is not UTF-8");
    characters->clear();
    for (uint16_t unit : units)
    {
        // A character beyond U+FFFF becomes two surrogate units in UTF-16, and a glyph code here
        // is a single unit.
        if (unit >= 0xD800 && unit <= 0xDFFF)
            return Fail(error, "\"characters\" holds characters outside the Basic Multilingual Plane");
        // Repeats are dropped and the first occurrence keeps its place: "ABA" gives A, B.
        if (std::find(characters->begin(), characters->end(), unit) == characters->end())
            characters->push_back(unit);
    }
    return true;
}

std::shared_ptr<FontImport> ImportFontFile(const std::string& path, const DataJSON* fields,
                                           const std::vector<uint16_t>& characters, std::string* error)
{
    auto import = std::make_shared<FontImport>();
    import->dynamic = IntField(fields, "m_ConvertCase", 0) == Font::kDynamicFont;
    const bool sized = fields != nullptr && fields->contains("m_FontSize") && (*fields)["m_FontSize"].is_number();
    const double size = sized ? (*fields)["m_FontSize"].get<double>() : 0.0;
    // A missing or non-numeric size has become 0 by now, so one test refuses it along with zero
    // and negative sizes. The comma expression fills error first and then returns null.
    if (!import->dynamic && !(size > 0.0))
        return Fail(error, "a \"ttf\" font needs fields.m_FontSize above 0"), nullptr;
    if (!import->dynamic && (fields == nullptr || !fields->contains("m_Texture") || (*fields)["m_Texture"].is_null()))
        return Fail(error, "a \"ttf\" font needs fields.m_Texture, the texture its glyphs go into"), nullptr;

    std::string bytes;
    if (!ReadStringFromFile(&bytes, path))
        return Fail(error, "cannot read the TrueType file \"" + path + "\""), nullptr;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    std::string reason;
    if (!ImportTrueType(data, bytes.size(), int(size), characters, !import->dynamic, &import->font, &reason))
        return Fail(error, "\"" + path + "\": " + reason), nullptr;
    // The bytes are copied because the string read from the file ends with this call.
    if (import->dynamic)
        import->fileBytes.assign(data, data + bytes.size());
    return import;
}

bool CheckFontAtlasFields(const DataJSON* fields, std::string* error)
{
    for (const char* field : kFieldsTheAtlasGives)
        if (fields != nullptr && fields->contains(field))
            return Fail(error, std::string("field \"") + field + "\" is given by the font's atlas and must be left out");
    return true;
}

// The cast is unchecked: the caller must pass a Font. Its start offset must already be read from
// the fields, since the glyph indices are computed from it.
void ApplyFontImport(Object& object, const FontImport& import)
{
    Font& font = static_cast<Font&>(object);
    font.SetFontNamesField({import.font.familyName});
    if (import.dynamic)
    {
        font.GetFontData().assign(import.fileBytes.begin(), import.fileBytes.end());
        // Spacing, ascent, glyph rectangles and kerning stay as the fields left them.
        return;
    }
    font.SetGridFont(false);
    font.SetLineSpacing(import.font.lineSpacing);
    font.SetAscent(import.font.ascent);
    vector_labeled<CharacterInfo, kMemFont>& rects = font.GetCharacterRects();
    // Rectangles read from the fields would otherwise remain in front of the rendered ones.
    rects.clear();
    for (const TrueTypeGlyph& glyph : import.font.glyphs)
    {
        // Characters below the start offset have no index.
        if (int(glyph.code) < font.GetAsciiStartOffset())
            continue;
        // Each record carries its character in index: one per glyph, no gaps.
        CharacterInfo info;
        // The index counts from the start offset: with an offset of 32, "A" (65) gets 33. The skip
        // above keeps the unsigned subtraction from wrapping.
        info.index = unsigned(glyph.code) - unsigned(font.GetAsciiStartOffset());
        info.uv = glyph.uv;
        info.vert = glyph.vert;
        info.width = glyph.width;
        rects.push_back(info);
    }
    KerningValueList& kerning = font.GetKerningValues();
    kerning.clear();
    for (const auto& pair : import.font.kerning)
        kerning.insert(pair);
}

bool ApplyFontAtlas(Object& object, const FontImport& import, std::string* error)
{
    // Must come before the cast, and holds for dynamic fonts too, though their texture is then
    // left untouched.
    if (object.GetClassID() != ClassID::Texture2D)
        return Fail(error, "a \"ttf\" font's m_Texture must be a Texture2D");
    Texture2D& texture = static_cast<Texture2D&>(object);
    if (import.dynamic)
        return true;
    // The storage has to exist before the copy below, which writes straight into it.
    if (!texture.InitStorage(import.font.atlasWidth, import.font.atlasHeight, kTexFormatAlpha8, 0, 1) ||
        texture.GetRawImageData() == nullptr)
        return Fail(error, "the font's atlas does not fit a texture");
    // The length comes from the atlas, so its bytes must match the storage just made: one byte per
    // pixel in Alpha8.
    std::memcpy(texture.GetRawImageData(), import.font.atlas.data(), import.font.atlas.size());
    return true;
}
