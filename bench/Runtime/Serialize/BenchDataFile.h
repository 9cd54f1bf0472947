#pragma once
// The data files of the serialization benchmarks: fresh temporary paths that
// are removed at exit, and the baseline every scenario is set against, one
// fread of a whole file.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

inline std::vector<std::string>& BenchDataFilesToRemove()
{
    static std::vector<std::string> paths;
    return paths;
}

inline void RemoveBenchDataFiles()
{
    for (const std::string& path : BenchDataFilesToRemove())
        unlink(path.c_str());
}

// Creates an empty file under $TMPDIR (or /tmp); exits when it cannot.
inline std::string MakeBenchDataFile(const char* name)
{
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/" + name + "-XXXXXX";
    int fd = mkstemp(&pattern[0]);
    if (fd < 0)
    {
        perror("mkstemp");
        exit(1);
    }
    close(fd);
    if (BenchDataFilesToRemove().empty())
        atexit(RemoveBenchDataFiles);
    BenchDataFilesToRemove().push_back(pattern);
    return pattern;
}

inline double SecondsSince(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The first size bytes of the file into buffer.
inline double FreadWholeFile(const std::string& path, std::vector<uint8_t>& buffer, size_t size)
{
    auto start = std::chrono::steady_clock::now();
    FILE* f = fopen(path.c_str(), "rb");
    size_t read = fread(buffer.data(), 1, size, f);
    fclose(f);
    benchmark::DoNotOptimize(read);
    benchmark::ClobberMemory();
    return SecondsSince(start);
}
