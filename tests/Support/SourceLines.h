#pragma once
// Source positions in test fixtures: where a log entry or a stack trace
// must point.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

// The 1-based number of the first line of sourceFile that contains marker;
// fails the test and gives -1 when none does.
inline int SourceLineOf(const std::string& sourceFile, const std::string& marker)
{
    std::ifstream file(sourceFile);
    std::string line;
    for (int number = 1; std::getline(file, line); ++number)
    {
        if (line.find(marker) != std::string::npos)
            return number;
    }
    ADD_FAILURE() << marker << " not found in " << sourceFile;
    return -1;
}
