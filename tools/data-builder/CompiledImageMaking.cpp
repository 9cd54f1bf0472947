/*
 * Brings the native images beside a folder's assemblies up to date, running Mono's compiler in a
 * child process only for those that need it. The assembly IDs are read once, then each assembly is
 * checked, compiled into a temporary file in the same folder, checked again and renamed into
 * place. The same check decides both whether an old image may stay and whether a new one is
 * accepted, so a new image that passes is left alone by the next build. Problems travel as text,
 * where an empty string means none.
 */
#include "CompiledImageMaking.h"

#include "Runtime/Mono/CompiledAssemblyImages.h"
#include "Runtime/Mono/CompiledImageCheck.h"
#include "Runtime/Core/Utilities/Directories.h"
#include "Runtime/Core/Utilities/FileContents.h"
#include "Runtime/Core/Utilities/PathNames.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// Empty when the image beside the assembly is one the player runs it from.
std::string FindImageProblem(const std::string& imagePath, const std::string& assembly, const AssemblyIDs& ids)
{
    std::string bytes;
    if (!FileExists(imagePath) || !ReadStringFromFile(&bytes, imagePath))
        return "there is none";
    CompiledImageIdentity identity;
    // The identity is compared with the assembly only when the image could be read; otherwise the
    // damage is the answer.
    const std::string damage = ReadCompiledImage(bytes.data(), bytes.size(), &identity);
    return damage.empty() ? FindCompiledImageMismatch(identity, assembly, ids) : damage;
}

// The compiler's last line of output, for an error that says why.
std::string LastLine(const std::string& text)
{
    // Trailing newlines and spaces are passed over first, so "a\nb\n\n" gives "b"; text of nothing
    // else gives an empty string.
    const size_t end = text.find_last_not_of("\n ");
    if (end == std::string::npos)
        return std::string();
    const size_t newline = text.rfind('\n', end);
    const size_t start = newline == std::string::npos ? 0 : newline + 1;
    return text.substr(start, end + 1 - start);
}

// Runs Mono's compiler on the assembly into outfile, with the compiler's
// output in a temporary file; false with the reason when it fails.
bool RunCompiler(const std::string& folder, const std::string& assemblyPath, const std::string& outfile,
                 std::string* error)
{
    std::error_code failure;
    std::string outputPath = (std::filesystem::temp_directory_path(failure) / "orrex-data-aot-XXXXXX").string();
    // mkstemp writes the name it chose over the X's, so outputPath names the real file from here
    // on.
    const int output = mkstemp(&outputPath[0]);
    if (output < 0)
    {
        *error = std::string("cannot create a file for Mono's compiler output: ") + std::strerror(errno);
        return false;
    }
    std::vector<std::string> environment;
    // An inherited MONO_PATH is dropped, so that the one added below is the only one the child
    // sees.
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        if (std::strncmp(*entry, "MONO_PATH=", 10) != 0)
            environment.push_back(*entry);
    }
    environment.push_back("MONO_PATH=" + folder);
    std::vector<char*> environmentPointers;
    // Pointers are taken only once the list is complete: a later push_back could move the strings
    // and leave them dangling.
    for (std::string& entry : environment)
        environmentPointers.push_back(&entry[0]);
    environmentPointers.push_back(nullptr);

    std::string program = ORREX_MONO_EXECUTABLE;
    std::string debug = "--debug";
    std::string mode = "--aot=full,outfile=" + outfile;
    std::string input = assemblyPath;
    char* const arguments[] = {&program[0], &debug[0], &mode[0], &input[0], nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With an empty standard input the compiler cannot wait on the terminal. Standard output and
    // error share one descriptor, and so one file position: neither overwrites the other.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_adddup2(&actions, output, 2);
    pid_t child = 0;
    // posix_spawn returns its error number instead of setting errno, so the message below picks
    // between spawned and waitError.
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output);
    int status = 0;
    int waited = 0;
    if (spawned == 0)
    {
        do
        {
            // A signal may interrupt the wait while the child still runs, so it is taken up again.
            waited = waitpid(child, &status, 0);
        } while (waited < 0 && errno == EINTR);
    }
    // Kept now, since reading and unlinking the output file may change errno.
    const int waitError = errno;
    std::string text;
    // The child has ended or never started, so the output is complete. The file goes before any of
    // the returns below.
    ReadStringFromFile(&text, outputPath);
    unlink(outputPath.c_str());
    if (spawned != 0 || waited < 0)
    {
        *error = "cannot run Mono's compiler '" + program + "': " + std::strerror(spawned != 0 ? spawned : waitError);
        return false;
    }
    // The exit status means something only after a normal exit; an end by signal is told as a
    // crash. Status 1 with the last line "x" reads "(status 1): x".
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        const std::string line = LastLine(text);
        *error = "Mono's compiler did not make it (" +
                 (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status)) : std::string("it crashed")) +
                 (line.empty() ? std::string(")") : "): " + line);
        return false;
    }
    return true;
}

bool MakeCompiledImage(const std::string& folder, const std::string& assembly, const AssemblyIDs& ids,
                       std::string* error)
{
    const std::string assemblyPath = AppendPathComponent(folder, assembly);
    const std::string imagePath = CompiledImagePath(assemblyPath);
    // In the same folder as the image, so the rename stays within one file system and swaps the
    // file in whole.
    std::string temporary = AppendPathComponent(folder, "." + assembly + ".so.orrex-data-XXXXXX");
    const int placeholder = mkstemp(&temporary[0]);
    if (placeholder < 0)
    {
        *error = "cannot make the compiled image of " + assembly + " in \"" + folder + "\": " + std::strerror(errno);
        return false;
    }
    // Only the reserved name is needed: the compiler opens the file by its path.
    close(placeholder);
    std::string reason;
    bool made = RunCompiler(folder, assemblyPath, temporary, &reason);
    // The compiler writes "<outfile>.tmp" first, and may leave it behind.
    unlink((temporary + ".tmp").c_str());
    if (made)
    {
        // What was made must be what the player takes: a compiler of another
        // image format would otherwise be run again at every build.
        const std::string problem = FindImageProblem(temporary, assembly, ids);
        if (!problem.empty())
        {
            reason = "the image Mono's compiler made is not one the player runs (" + problem + ")";
            made = false;
        }
    }
    std::error_code failure;
    if (made)
    {
        // remove_all also clears a folder of that name, which a file could not be renamed over.
        // The rename sets failure anew, so its result alone decides.
        std::filesystem::remove_all(imagePath, failure);
        std::filesystem::rename(temporary, imagePath, failure);
        if (failure)
            reason = "cannot put the image in place as \"" + imagePath + "\": " + failure.message();
        made = !failure;
    }
    if (!made)
    {
        // Whatever step failed, the temporary file still has its own name here. The reason is
        // already text, so failure can be used again.
        std::filesystem::remove(temporary, failure);
        *error = "cannot make the compiled image of " + assembly + ": " + reason;
    }
    return made;
}
} // namespace

bool IsPlayerLinkedAssembly(const std::string& fileName)
{
    // The names must match exactly, case included.
    for (const char* const* name = PlayerLinkedAssemblies(); *name != nullptr; ++name)
    {
        if (fileName == *name)
            return true;
    }
    return false;
}

bool MakeCompiledImages(const std::string& folder, const std::vector<std::string>& assemblies, std::string* error)
{
    if (!DataToolMakesCompiledImages())
        return true;
    // Once is enough for the whole loop, which puts images into the folder but changes no
    // assembly.
    const AssemblyIDs ids = ReadFolderAssemblyIDs(folder);
    for (const std::string& assembly : assemblies)
    {
        if (IsPlayerLinkedAssembly(assembly) || !IsRecordedAssemblyName(assembly))
            continue;
        if (FindImageProblem(CompiledImagePath(AppendPathComponent(folder, assembly)), assembly, ids).empty())
            continue;
        // The first failure ends the loop. Images already put in place stay, and the check above
        // passes over them next time.
        if (!MakeCompiledImage(folder, assembly, ids, error))
            return false;
    }
    return true;
}
