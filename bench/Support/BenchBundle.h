#pragma once
// Player bundles the scene benchmarks make at run time: a description
// written into a temporary folder with every content file it names beside
// it, built by the data tool, then the build's managed assemblies the
// bundle records (with their native images) and the sample's default
// resources added as Data/Managed and "Data/orrex default resources". The
// including target links nlohmann_json.

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct BenchBundlePaths
{
    const char* dataTool;
    // content/: the files descriptions name.
    const char* contentFolder;
    // The build's Managed folder.
    const char* managedFolder;
    // The sample bundle, for its default resources.
    const char* sampleBundle;
};

inline std::string ReadBenchFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Every content file the description names (images, shader texts, audio
// data); the names of described files are not content files.
inline void CollectNamedContentFiles(const nlohmann::json& value, const std::filesystem::path& contentFolder,
                                     std::vector<std::string>* names)
{
    if (value.is_array())
    {
        for (const nlohmann::json& element : value)
            CollectNamedContentFiles(element, contentFolder, names);
        return;
    }
    if (!value.is_object())
        return;
    for (const auto& item : value.items())
    {
        const bool namesFile = item.key() == "image" || item.key() == "textFile" || item.key() == "file";
        if (namesFile && item.value().is_string())
        {
            const std::string name = item.value();
            if (std::filesystem::is_regular_file(contentFolder / name))
                names->push_back(name);
        }
        else
        {
            CollectNamedContentFiles(item.value(), contentFolder, names);
        }
    }
}

// The command's exit status; what it printed goes to output.
inline int RunBenchCommand(const std::string& command, std::string* output)
{
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[4096];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output->append(buffer, read);
    return pclose(pipe);
}

// The assemblies the bundle's record ("Data/assemblies.crc", "<file name>
// <byte size> <CRC-32>" a line) lists, in its order; names may hold spaces.
inline std::vector<std::string> RecordedBenchAssemblies(const std::filesystem::path& data)
{
    std::vector<std::string> names;
    std::ifstream record(data / "assemblies.crc");
    std::string line;
    while (std::getline(record, line))
    {
        const size_t crc = line.rfind(' ');
        const size_t size = crc == std::string::npos || crc == 0 ? std::string::npos : line.rfind(' ', crc - 1);
        if (size != std::string::npos && size > 0)
            names.push_back(line.substr(0, size));
    }
    return names;
}

// Data/Managed made of links to exactly the recorded assemblies of the
// build's Managed folder (the player refuses any other assembly there) and
// their debug files; with images, also each one's native image where the
// build made one (the player holds the engine's, the packs' and the class
// libraries' code itself).
inline void LinkBenchBundleAssemblies(const std::filesystem::path& data, const std::filesystem::path& managedFolder,
                                      bool images)
{
    namespace fs = std::filesystem;
    const fs::path managed = data / "Managed";
    fs::remove_all(managed);
    fs::create_directories(managed);
    std::vector<std::string> files;
    for (const std::string& name : RecordedBenchAssemblies(data))
    {
        files.push_back(name);
        files.push_back(name + ".mdb");
        if (images)
            files.push_back(name + ".so");
    }
    for (const std::string& file : files)
    {
        if (fs::exists(managedFolder / file))
            fs::create_symlink(managedFolder / file, managed / file);
    }
}

// False, with the data tool's own message in error, when it cannot build the
// bundle; the folder is removed then.
inline bool BuildBenchBundle(const nlohmann::json& description, const std::filesystem::path& folder,
                             const BenchBundlePaths& paths, std::string* error)
{
    namespace fs = std::filesystem;
    fs::remove_all(folder);
    fs::create_directories(folder / "Data");
    std::ofstream(folder / "scene.json") << description.dump();
    std::vector<std::string> named;
    CollectNamedContentFiles(description, paths.contentFolder, &named);
    for (const std::string& name : named)
        fs::copy_file(fs::path(paths.contentFolder) / name, folder / name, fs::copy_options::overwrite_existing);
    const std::string command = std::string("'") + paths.dataTool + "' build '" + (folder / "scene.json").string() +
                                "' '" + (folder / "Data").string() + "' --managed '" + paths.managedFolder + "'";
    std::string output;
    if (RunBenchCommand(command, &output) != 0)
    {
        while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
            output.pop_back();
        *error = output.empty() ? "the data tool could not build the bundle" : output;
        fs::remove_all(folder);
        return false;
    }
    LinkBenchBundleAssemblies(folder / "Data", paths.managedFolder, true);
    fs::copy_file(fs::path(paths.sampleBundle) / "Data/orrex default resources",
                  folder / "Data/orrex default resources");
    return true;
}
