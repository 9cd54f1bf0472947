// make-heightmap-png: the terrain fixtures' pictures (HeightmapPictures.h).
//
//   make-heightmap-png grey flat|ramp|noise|hills|ridges SIDE 8|16 OUT.png [SEED]
//   make-heightmap-png rgba solid|split|RRGGBBAA[/RRGGBBAA] WIDTH HEIGHT OUT.png

#include "HeightmapPictures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    bool written = false;
    // argv[1] is read only once argc shows it exists. atoi turns text that is no number into 0,
    // which the writers refuse as a size or depth.
    if (argc >= 6 && argc <= 7 && std::strcmp(argv[1], "grey") == 0)
        written = WriteGreyHeightmapPng(argv[5], argv[2], std::atoi(argv[3]), std::atoi(argv[4]),
                                        argc == 7 ? (uint32_t)std::strtoul(argv[6], nullptr, 10) : 1u);
    else if (argc == 6 && std::strcmp(argv[1], "rgba") == 0)
        written = WriteRgbaPicturePng(argv[5], argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    else
    {
        // Exit code 2 means the arguments fit neither form; 1 means a writer returned false.
        std::fputs("usage: make-heightmap-png grey flat|ramp|noise|hills|ridges SIDE 8|16 OUT.png [SEED]\n"
                   "       make-heightmap-png rgba solid|split|RRGGBBAA[/RRGGBBAA] WIDTH HEIGHT OUT.png\n",
                   stderr);
        return 2;
    }
    if (!written)
    {
        // Both forms put the output path in argv[5], so one message serves for either.
        std::fprintf(stderr, "make-heightmap-png: cannot write %s (check the kind and sizes)\n", argv[5]);
        return 1;
    }
    return 0;
}
