#pragma once
// Native code that keeps managed objects or methods past a frame (the sound
// kit's pinned arrays, cached script methods) lets go of them when the
// scripting domain is about to be replaced, and may make them again in the
// new one. MonoManager::ReloadAssembly runs every listener's release first,
// before any wrapper is dropped or the old domain unloaded, and its remake
// once the new domain's assemblies and tables are in. Main thread only;
// listeners run in the order they were added.

typedef void (*DomainReloadCallback)(void* userData);

struct DomainReloadListener
{
    DomainReloadCallback release;
    DomainReloadCallback remake;
    void* userData;
};

void AddDomainReloadListener(const DomainReloadListener& listener);
// Removes the listeners added with this user data.
void RemoveDomainReloadListener(void* userData);

void ReleaseBeforeDomainReload();
void RemakeAfterDomainReload();
