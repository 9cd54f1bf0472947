/*
 * Turns command-line words into write options and hands them to the packer. Each option is matched
 * by name and its value checked in the same condition, so an unknown name, a missing value and a
 * bad value all end in the usage status before anything is packed.
 */
#include "WebDataPackCommand.h"

#include "tools/web-data-writer/WebDataWriter.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// A whole number in [0, limit].
bool ParseCount(const std::string& text, unsigned long limit, uint32_t* value)
{
    // Digits alone pass, because strtoul would also take leading spaces and a sign.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long parsed = std::strtoul(text.c_str(), nullptr, 10);
    if (parsed > limit)
        return false;
    *value = uint32_t(parsed);
    return true;
}

bool ParseCountList(const std::string& text, std::vector<uint32_t>* values)
{
    size_t start = 0;
    for (;;)
    {
        const size_t comma = text.find(',', start);
        uint32_t value = 0;
        // Without a further comma the length is huge and substr stops at the end: "4,12" gives 4,
        // then 12. An empty item, as in "4,", is refused.
        if (!ParseCount(text.substr(start, comma - start), UINT32_MAX, &value))
            return false;
        values->push_back(value);
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}
} // namespace

int RunPackCommand(int argc, const char* const* argv)
{
    if (argc < 2)
        return 2;
    WebDataWriteOptions options;
    for (int i = 2; i < argc; ++i)
    {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        uint32_t value = 0;
        // The index moves on to the value once the name has matched, so a mismatch consumes
        // nothing.
        if (option == "--uncompressed")
            options.compressed = false;
        else if (option == "--format-version" && hasValue && ParseCount(argv[++i], 1000, &value) && value >= 1)
            options.formatVersion = value;
        else if (option == "--levels-needed" && hasValue && ParseCount(argv[++i], 1000000, &value))
            options.levelsNeeded = int(value);
        else if (option == "--level-files" && hasValue && ParseCountList(argv[++i], &options.levelFiles))
            continue;
        else
            return 2;
    }
    std::string error;
    if (!PackWebDataFolder(argv[0], argv[1], options, &error))
    {
        std::fprintf(stderr, "orrex-data: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
