#pragma once
// Our default notification centre: observers by notification name, told
// synchronously and in the order they were added when a notification is
// posted. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

struct NSNotification
{
    std::string name;
    const void* object; // the sender, or null
    // The notification's own data (the keyboard's is a UIKeyboardUserInfo),
    // or null; valid only while the notification is delivered.
    const void* userInfo = nullptr;
};

class NSNotificationCenter
{
public:
    typedef void (*Observer)(const NSNotification& notification, void* userData);
    typedef uint32_t ObserverID; // 0 is none

    static NSNotificationCenter& DefaultCenter();

    // Observes every notification of that name, whatever its object.
    ObserverID AddObserver(const std::string& name, Observer observer, void* userData);
    void RemoveObserver(ObserverID id);
    // An observer added or removed while a notification is being delivered
    // takes effect from the next one.
    void PostNotification(const std::string& name, const void* object, const void* userInfo = nullptr);

    // Notifications posted so far, oldest first, for tests (without their
    // user info).
    const std::vector<NSNotification>& GetPosted() const { return m_Posted; }
    void ClearPosted() { m_Posted.clear(); }

private:
    struct Entry
    {
        ObserverID id;
        std::string name;
        Observer observer;
        void* userData;
    };
    std::vector<Entry> m_Entries;
    std::vector<NSNotification> m_Posted;
    ObserverID m_NextID = 1;
};

extern const char* const UIDeviceOrientationDidChangeNotification;
