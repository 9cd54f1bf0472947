#pragma once
// The "ttf" of a Font object in a description: a TrueType file (relative to
// the description, never absolute, no "..") rendered at the fields'
// m_FontSize into the Texture2D its m_Texture names, with the glyphs,
// kerning and metrics written into the font after its fields are read. A
// dynamic font (m_ConvertCase -2) takes the file's bytes and family name
// and renders nothing. "characters" (UTF-8) chooses the glyphs; codes 32 to
// 126 by default.

#include "tools/truetype-import/TrueTypeImport.h"
#include "TypeTreeJSON.h"

#include <memory>
#include <string>
#include <vector>

class Object;

struct FontImport
{
    TrueTypeFont font;
    std::vector<uint8_t> fileBytes; // kept for dynamic fonts only
    bool dynamic = false;
};

// False, with the reason in error, for a path that is absolute or leaves the
// description's folder.
bool CheckFontFilePath(const std::string& path, std::string* error);

// Characters as UTF-8; false for text that is not UTF-8 or has characters
// outside the Basic Multilingual Plane.
bool ParseFontCharacters(const std::string& utf8, std::vector<uint16_t>* characters, std::string* error);

// Reads and renders the file for a Font whose fields are given. Refused: a
// missing or non-positive m_FontSize, a missing m_Texture (both unless
// dynamic), an unreadable file, a face FreeType cannot open.
std::shared_ptr<FontImport> ImportFontFile(const std::string& path, const DataJSON* fields,
                                           const std::vector<uint16_t>& characters, std::string* error);

// The fields of the atlas texture that the import gives.
bool CheckFontAtlasFields(const DataJSON* fields, std::string* error);

// Into the built objects, after their fields are read.
void ApplyFontImport(Object& font, const FontImport& import);
bool ApplyFontAtlas(Object& texture, const FontImport& import, std::string* error);
