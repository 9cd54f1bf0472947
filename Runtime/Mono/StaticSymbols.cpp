#include "Runtime/Mono/StaticSymbols.h"

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <mono/metadata/loader.h>
#include <mono/utils/mono-dl-fallback.h>

#include <cstring>
#include <dlfcn.h>
#include <map>
#include <string_view>

namespace
{
// The runtime opens "__Internal" as the process itself, which always opens,
// so its fallback loader is never asked about it. Mapped to this name, which
// the system's loader can never open (nothing can be below a device file),
// "__Internal" reaches the fallback, whose lookup is the table below.
const char* const kStaticSymbolLibrary = "/dev/null/orrex-static-symbols";

struct StaticSymbolTable
{
    Mutex mutex;
    std::map<std::string_view, void*> addresses;
    bool installed = false;
};

StaticSymbolTable& Table()
{
    static StaticSymbolTable table;
    return table;
}

void* OpenStaticSymbols(const char* name, int, char**, void*)
{
    return name != nullptr && std::strcmp(name, kStaticSymbolLibrary) == 0 ? &Table() : nullptr;
}

void* LookUpStaticSymbol(void* handle, const char* name, char**, void*)
{
    if (handle != &Table() || name == nullptr)
        return nullptr;
    if (void* exported = dlsym(RTLD_DEFAULT, name))
        return exported;
    return FindStaticSymbol(name);
}

void* CloseStaticSymbols(void*, void*)
{
    return nullptr;
}
} // namespace

void RegisterStaticSymbols(const StaticSymbol* symbols, int count)
{
    StaticSymbolTable& table = Table();
    MutexAutoLock lock(table.mutex);
    for (int i = 0; i < count; ++i)
    {
        if (symbols[i].name != nullptr)
            table.addresses[symbols[i].name] = symbols[i].address;
    }
}

void* FindStaticSymbol(const char* name)
{
    if (name == nullptr)
        return nullptr;
    StaticSymbolTable& table = Table();
    MutexAutoLock lock(table.mutex);
    const auto found = table.addresses.find(name);
    return found != table.addresses.end() ? found->second : nullptr;
}

void InstallStaticSymbolLookup()
{
    StaticSymbolTable& table = Table();
    MutexAutoLock lock(table.mutex);
    if (table.installed)
        return;
    table.installed = true;
    mono_dl_fallback_register(&OpenStaticSymbols, &LookUpStaticSymbol, &CloseStaticSymbols, nullptr);
    mono_dllmap_insert(nullptr, "__Internal", nullptr, kStaticSymbolLibrary, nullptr);
}
