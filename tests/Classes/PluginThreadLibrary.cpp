// A native plug-in as a game links it, for the player process tests: loaded
// into the player (LD_PRELOAD), it starts a thread of its own that queues two
// messages for scripts once the first level is up. It calls only the
// player's exported C entry, as a plug-in built elsewhere would.
#include <pthread.h>
#include <unistd.h>

extern "C" void QueuePluginMessage(const char* objectName, const char* methodName, const char* text);

namespace
{
void* Run(void*)
{
    // The first level loads 0.1 s after launch; the player runs two seconds.
    usleep(800 * 1000);
    QueuePluginMessage("Nope", "OnPing", "first");
    QueuePluginMessage("World", "OnPing", "second");
    return nullptr;
}

__attribute__((constructor)) void StartPluginThread()
{
    pthread_t thread;
    if (pthread_create(&thread, nullptr, &Run, nullptr) == 0)
        pthread_detach(thread);
}
} // namespace
