#pragma once
// Native entry points that managed code imports from "__Internal" (the
// packs' [DllImport("__Internal")]), registered by name so that the
// executable need not export them. A lookup asks the system's symbol lookup
// first, then this table; a name found in neither is the runtime's
// EntryPointNotFoundException. Registration runs on the main thread at
// start-up, before or after the runtime starts; lookups may come from any
// thread.

struct StaticSymbol
{
    // Not copied: a literal.
    const char* name;
    void* address;
};

// Adds count entries; a name registered again keeps its later address.
void RegisterStaticSymbols(const StaticSymbol* symbols, int count);

// The address registered for name; null when none.
void* FindStaticSymbol(const char* name);

// Routes the runtime's "__Internal" lookups through the table
// (StartManagedRuntime, once the runtime is up).
void InstallStaticSymbolLookup();
