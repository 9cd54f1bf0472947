#pragma once
// The player executable run as a subprocess through the shell: its console
// output (standard output and error together) and its exit status.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

struct PlayerRun
{
    int status = -1; // exit status; -1 when it did not exit normally
    std::string output;
};

// The player with its application folders (its preferences and documents)
// under dataFolder, which the caller keeps, so that a second run finds what
// the first saved. prefix: what the shell runs the player with or after
// ("DISPLAY=:98", "cd FOLDER &&").
inline PlayerRun RunPlayerInFolder(const std::string& player, const std::string& dataFolder,
                                   const std::string& arguments, const std::string& prefix = std::string())
{
    PlayerRun result;
    const std::string command = prefix + (prefix.empty() ? "" : " ") + "XDG_DATA_HOME='" + dataFolder + "' '" +
                                player + "' " + arguments + " 2>&1 </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        result.output.append(buffer, read);
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

// The same in a folder of this run's own, removed afterwards, so that runs
// neither write into the user's home nor meet each other's files.
inline PlayerRun RunPlayerSubprocess(const std::string& player, const std::string& arguments,
                                     const std::string& prefix = std::string())
{
    char sandbox[] = "/tmp/orrex-player-data-XXXXXX";
    if (mkdtemp(sandbox) == nullptr)
        return PlayerRun();
    const PlayerRun result = RunPlayerInFolder(player, sandbox, arguments, prefix);
    std::error_code ignored;
    std::filesystem::remove_all(sandbox, ignored);
    return result;
}

// How often line (or any text) stands in the player's output.
inline size_t CountOf(const std::string& output, const std::string& line)
{
    size_t count = 0;
    for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + line.size()))
        ++count;
    return count;
}

// The source line of every log entry other than the sample script's
// Debug.Log lines and the start-up lookups of common classes that the
// managed API does not define yet ("Mono Class ... couldn't be found").
inline std::string UnexpectedLogEntries(const std::string& output)
{
    std::string unexpected;
    size_t at = 0;
    while ((at = output.find("(Filename: ", at)) != std::string::npos)
    {
        const size_t end = output.find('\n', at);
        const std::string entry = output.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (entry.find("Runtime/Export/core/DebugBindings.cpp") == std::string::npos &&
            entry.find("Runtime/Mono/MonoManager.cpp") == std::string::npos)
            unexpected += entry + "\n";
        at += entry.size();
    }
    return unexpected;
}
