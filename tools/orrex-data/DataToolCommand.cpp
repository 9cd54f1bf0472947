/*
 * Picks a subcommand from the first argument and turns the outcome into an exit status. The
 * argument counts of build and dump are checked here, while the shader and navmesh commands get
 * the whole list and their runners' status is passed on. A call that fits no form ends at the
 * usage text with 2.
 */
#include "DataToolCommand.h"

#include "DataBuilder.h"
#include "NavMeshInfo.h"
#include "SerializedFileDump.h"
#include "ShaderParseJSON.h"

#include <cstring>
#include <string>

namespace
{
const char* const kUsage = "usage: orrex-data build DESCRIPTION.json OUT_DIR\n"
                           "       orrex-data dump FILE [--objects]\n"
                           "       orrex-data shader FILE [--platform N]\n"
                           "       orrex-data navmesh SOUP.json OUT.bin\n"
                           "       orrex-data navmesh-info BLOB [--path SX,SY,SZ EX,EY,EZ]\n";
} // namespace

int RunDataToolCommand(int argc, const char* const* argv, FILE* out)
{
    const std::string command = argc >= 2 ? argv[1] : "";
    std::string error;
    if (command == "build" && argc == 4)
    {
        if (BuildDataFiles(argv[2], argv[3], &error))
            return 0;
        std::fprintf(stderr, "orrex-data: %s\n", error.c_str());
        return 1;
    }
    // argc is tested before argv[3] is read, and a fourth argument passes only as --objects, so
    // argc == 4 below serves as the withObjects flag.
    if (command == "dump" && (argc == 3 || (argc == 4 && std::strcmp(argv[3], "--objects") == 0)))
    {
        DataJSON dump;
        if (!DumpSerializedFile(argv[2], argc == 4, &dump, &error))
        {
            std::fprintf(stderr, "orrex-data: %s\n", error.c_str());
            return 1;
        }
        // The replace handler writes U+FFFD for bytes that are not valid UTF-8; the default one
        // would throw.
        std::string text = dump.dump(2, ' ', false, DataJSON::error_handler_t::replace);
        std::fprintf(out, "%s\n", text.c_str());
        return std::fflush(out) == 0 ? 0 : 1;
    }
    if (command == "shader")
        return RunShaderCommand(argc, argv, out);
    if (command == "navmesh" || command == "navmesh-info")
        return RunNavMeshCommand(argc, argv, out);
    std::fputs(kUsage, stderr);
    return 2;
}
