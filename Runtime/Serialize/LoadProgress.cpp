#include "Runtime/Serialize/LoadProgress.h"

#include "Runtime/Core/Threads/AtomicOps.h"

void LoadProgress::Step()
{
    done += 1.0f;
    if (done > total)
        done = total;
    if (destination == nullptr)
        return;
    const float fraction = total > 0.0f ? done / total : 1.0f;
    // Read by the main thread while the load runs.
    AtomicStore(destination, fraction * span);
}
