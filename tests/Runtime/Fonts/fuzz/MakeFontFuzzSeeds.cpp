// Writes the seed corpus of the font read fuzz target:
//   MakeFontFuzzSeeds SEEDS WORK_DIR
// a grid, a rectangle and a dynamic font written by the engine's own write
// transfer, each behind a short text. Both folders are emptied first; the
// work folder is where the fuzzer keeps what it finds.

#include "FuzzFonts.h"

#include "Runtime/Serialize/TransferObjectBytes.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
void WriteSeed(const std::string& folder, const std::string& name, Font& font, const std::string& text)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToBytes(font, 0, bytes);
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.put(char(text.size()));
    out << text;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || InitializeFontFuzzing() != 0)
        return 2;
    for (int i = 1; i < argc; ++i)
    {
        std::filesystem::remove_all(argv[i]);
        std::filesystem::create_directories(argv[i]);
    }
    Font* grid = NewFuzzFont();
    grid->Reset();
    grid->SetName("Grid");
    grid->GetPerCharacterKerning() = {{65, 0.5f}, {66, 2.0f}};
    WriteSeed(argv[1], "grid", *grid, "AB\tC\nab");
    DeleteObject(grid);

    Font* rectangles = NewFuzzFont();
    rectangles->Reset();
    rectangles->SetName("Rectangles");
    rectangles->SetGridFont(false);
    rectangles->SetFontSize(16);
    rectangles->SetAsciiStartOffset(32);
    for (int code = 32; code < 40; ++code)
    {
        CharacterInfo info;
        info.index = unsigned(code - 32);
        info.width = float(code % 7);
        info.vert = Rectf(0, 0, 6, -10);
        info.uv = Rectf(0.1f, 0.2f, 0.05f, 0.05f);
        rectangles->GetCharacterRects().push_back(info);
    }
    rectangles->GetKerningValues().insert({{'"', '#'}, -1.0f});
    WriteSeed(argv[1], "rectangle", *rectangles, "\"#$ %&\n'\xC3\xA9");
    DeleteObject(rectangles);

    Font* dynamic = NewFuzzFont();
    dynamic->Reset();
    dynamic->SetName("Dynamic");
    dynamic->SetGridFont(false);
    dynamic->SetConvertCase(Font::kDynamicFont);
    dynamic->SetFontNamesField({"Arial", "Helvetica"});
    WriteSeed(argv[1], "dynamic", *dynamic, "Hello");
    DeleteObject(dynamic);
    return 0;
}
