/*
 * Turns the command line into one run of a data tool. RunDataToolCommand reads the command name,
 * strips the options that take a value from a private copy of the arguments, then picks a branch
 * by name and by how many arguments remain. A branch either finishes with its own status or falls
 * through to the usage text and status 2. Results go to the caller's stream, while messages go to
 * standard error.
 */
#include "DataToolCommand.h"

#include "DataBuilder.h"
#include "DescriptionReference.h"
#include "tools/navmesh-soup-builder/NavMeshInfo.h"
#include "SerializedFileDump.h"
#include "ShaderParseJSON.h"
#include "WebDataDump.h"
#include "WebDataPackCommand.h"

#include "Runtime/Core/Utilities/NearestNames.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const char* const kUsage = "usage: orrex-data build DESCRIPTION.json OUT_DIR [--max-string-bytes N] [--managed DIR]\n"
                           "       orrex-data dump FILE [--objects] [--managed DIR]\n"
                           "       orrex-data shader FILE [--platform N]\n"
                           "       orrex-data navmesh SOUP.json OUT.bin\n"
                           "       orrex-data navmesh-info BLOB [--path SX,SY,SZ EX,EY,EZ]\n"
                           "       orrex-data pack FOLDER OUT_FILE [--uncompressed] [--format-version N]\n"
                           "                       [--levels-needed N] [--level-files K,...]\n"
                           "       orrex-data reference\n"
                           "       orrex-data --help\n";

// Takes "--managed DIR" off the end of the arguments; false when it is
// there without a folder.
bool TakeManagedOption(int* argc, const char* const* argv, std::string* managedDir)
{
    // The option has to be the last pair: for "dump FILE --objects --managed DIR" argc is 6 and i
    // is 4, so 4 + 2 matches and argc drops to 4. Cutting argc also ends the loop.
    for (int i = 2; i < *argc; ++i)
    {
        if (std::strcmp(argv[i], "--managed") != 0)
            continue;
        if (i + 2 != *argc || argv[i + 1][0] == '\0')
            return false;
        *managedDir = argv[i + 1];
        *argc = i;
    }
    return true;
}

// Takes "--max-string-bytes N" (N from 1) out of build's arguments; false
// when it is there without a number.
bool TakeStringLimitOption(int* argc, const char** argv, size_t* limit)
{
    // Starts past the description and output folder, so neither can be taken for the option.
    for (int i = 4; i < *argc; ++i)
    {
        if (std::strcmp(argv[i], "--max-string-bytes") != 0)
            continue;
        if (i + 1 >= *argc)
            return false;
        char* end = nullptr;
        // strtoull reports overflow only through errno and doesn't clear it on success, so an
        // older error would otherwise reject a good number.
        errno = 0;
        const unsigned long long value = std::strtoull(argv[i + 1], &end, 10);
        // The minus check is needed because strtoull accepts "-1" and wraps it to a huge value.
        if (errno != 0 || end == argv[i + 1] || *end != '\0' || value == 0 || argv[i + 1][0] == '-')
            return false;
        *limit = size_t(value);
        // Closes the gap so later options survive: with "--max-string-bytes 64 --managed DIR" at 4
        // to 7, the last two move to 4 and 5 and argc goes from 8 to 6.
        for (int j = i + 2; j < *argc; ++j)
            argv[j - 2] = argv[j];
        *argc -= 2;
        return true;
    }
    return true;
}

// Each line of text on standard error after the tool's name.
void PrintLines(const std::string& text)
{
    // Empty text prints nothing, and a final newline adds no blank line, since start then equals
    // the size.
    for (size_t start = 0; start < text.size();)
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::fprintf(stderr, "orrex-data: %s\n", text.substr(start, end - start).c_str());
        start = end + 1;
    }
}
} // namespace

int RunDataToolCommand(int argc, const char* const* argv, FILE* out)
{
    const std::string command = argc >= 2 ? argv[1] : "";
    if (argc == 2 && (command == "--help" || command == "-h"))
    {
        std::fputs(kUsage, out);
        return std::fflush(out) == 0 ? 0 : 1;
    }
    std::string error;
    std::string managedDir;
    size_t stringLimit = kDefaultMaxStringBytes;
    // Copies the pointers, not the strings, so options can be removed without changing the
    // caller's array.
    std::vector<const char*> arguments(argv, argv + argc);
    if (command == "build" && !TakeStringLimitOption(&argc, arguments.data(), &stringLimit))
        argc = 0;
    argv = arguments.data();
    if ((command == "build" || command == "dump") && !TakeManagedOption(&argc, argv, &managedDir))
        argc = 0;
    if (command == "build" && argc == 4)
    {
        std::string notes;
        const bool written = BuildDataFiles(argv[2], argv[3], &error, managedDir, &notes, stringLimit);
        PrintLines(notes);
        if (written && error.empty())
            return 0;
        // Broken assets come one per line; the data is written, but the
        // build still fails so that no one ships it unnoticed.
        PrintLines(error);
        return 1;
    }
    if (command == "dump" && (argc == 3 || (argc == 4 && std::strcmp(argv[3], "--objects") == 0)))
    {
        DataJSON dump;
        const bool web = IsWebDataFile(argv[2]);
        if (!(web ? DumpWebDataFile(argv[2], &dump, &error) : DumpSerializedFile(argv[2], argc == 4, &dump, &error, managedDir)))
        {
            std::fprintf(stderr, "orrex-data: %s\n", error.c_str());
            return 1;
        }
        // The replace handler substitutes invalid UTF-8; the default one would throw on such
        // strings.
        std::string text = dump.dump(2, ' ', false, DataJSON::error_handler_t::replace);
        std::fprintf(out, "%s\n", text.c_str());
        // Flushing brings out buffered write errors, such as a full disk, while the status can
        // still report them.
        return std::fflush(out) == 0 ? 0 : 1;
    }
    if (command == "reference" && argc == 2)
        return RunReferenceCommand(argc, argv, out);
    if (command == "shader")
        return RunShaderCommand(argc, argv, out);
    if (command == "navmesh" || command == "navmesh-info")
        return RunNavMeshCommand(argc, argv, out);
    if (command == "pack")
    {
        // Passes only what follows "pack"; status 2 falls through to print the usage.
        const int status = RunPackCommand(argc - 2, argv + 2);
        if (status != 2)
            return status;
    }
    // Keep in step with the branches above: a known command with wrong arguments gets the usage
    // alone, without being called unknown.
    const std::vector<std::string> commands = {"build", "dump", "shader", "navmesh", "navmesh-info", "pack", "reference"};
    if (!command.empty() && command[0] != '-' && std::find(commands.begin(), commands.end(), command) == commands.end())
    {
        const std::vector<std::string> nearest = NearestNames(command, commands, 1);
        std::fprintf(stderr, "orrex-data: unknown command '%s'%s\n", command.c_str(),
                     nearest.empty() ? "" : ("; the nearest is '" + nearest.front() + "'").c_str());
    }
    std::fputs(kUsage, stderr);
    return 2;
}
