#pragma once
// The "Managed" folder of a test's data folder, made of links to built
// assemblies.

#include "Runtime/Core/Utilities/PathNames.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

// Links directory/name and its debug symbols (name.mdb) into managedFolder;
// a link that cannot be made fails the test.
inline void LinkAssembly(const std::string& directory, const std::string& name, const std::string& managedFolder)
{
    for (const char* suffix : {"", ".mdb"})
    {
        const std::string source = AppendPathComponent(directory, name + suffix);
        const std::string link = AppendPathComponent(managedFolder, name + suffix);
        if (symlink(source.c_str(), link.c_str()) != 0)
            ADD_FAILURE() << "cannot link " << link;
    }
}
