/*
 * Keeps one process-wide list of callback pairs and runs either half of them over that list in
 * insertion order, skipping null halves.
 */
#include "Runtime/Mono/DomainReloadListeners.h"

#include <algorithm>
#include <vector>

namespace
{
std::vector<DomainReloadListener>& Listeners()
{
    static std::vector<DomainReloadListener> listeners;
    return listeners;
}
} // namespace

void AddDomainReloadListener(const DomainReloadListener& listener)
{
    Listeners().push_back(listener);
}

void RemoveDomainReloadListener(void* userData)
{
    std::vector<DomainReloadListener>& listeners = Listeners();
    // Drops each entry with this userData, duplicates included, and keeps the others in order; no
    // match changes nothing.
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [userData](const DomainReloadListener& l) { return l.userData == userData; }),
                    listeners.end());
}

void ReleaseBeforeDomainReload()
{
    // A copy: a listener may remove itself.
    const std::vector<DomainReloadListener> listeners = Listeners();
    for (const DomainReloadListener& listener : listeners)
        if (listener.release != nullptr)
            listener.release(listener.userData);
}

void RemakeAfterDomainReload()
{
    // Copied afresh, so a listener removed during the release pass is not remade, while one added
    // then is.
    const std::vector<DomainReloadListener> listeners = Listeners();
    for (const DomainReloadListener& listener : listeners)
        if (listener.remake != nullptr)
            listener.remake(listener.userData);
}
