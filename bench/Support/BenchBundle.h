#pragma once
// Player bundles the scene benchmarks make at run time: a description
// written into a temporary folder with every content file it names beside
// it, built by the data tool, then the build's managed assemblies and the
// sample's default resources added as Data/Managed and
// "Data/orrex default resources". The including target links
// nlohmann_json.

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
    fs::create_directory_symlink(paths.managedFolder, folder / "Data/Managed");
    fs::copy_file(fs::path(paths.sampleBundle) / "Data/orrex default resources",
                  folder / "Data/orrex default resources");
    return true;
}
