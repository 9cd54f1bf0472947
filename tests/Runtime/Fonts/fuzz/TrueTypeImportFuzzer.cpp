// libFuzzer target: the data tool's TrueType import on arbitrary bytes, at
// the size the sample's fonts use, with the default characters.

#include "tools/truetype-import/TrueTypeImport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<uint16_t> characters = DefaultTrueTypeCharacters();
    TrueTypeFont font;
    std::string error;
    ImportTrueType(data, size, 16, characters, true, &font, &error);
    ImportTrueType(data, size, 0, characters, false, &font, &error);
    return 0;
}
