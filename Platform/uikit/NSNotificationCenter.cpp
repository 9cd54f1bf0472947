/*
 * Keeps a list of observers and a log of what was posted. Posting logs the notification, then
 * calls each observer of that name from a copy of the list before it returns.
 */
#include "Platform/uikit/NSNotificationCenter.h"

#include <algorithm>

const char* const UIDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

NSNotificationCenter& NSNotificationCenter::DefaultCenter()
{
    // Never destroyed: observers held by other statics (the keyboard's
    // delegate) remove themselves while the process exits.
    static NSNotificationCenter* const center = new NSNotificationCenter;
    return *center;
}

NSNotificationCenter::ObserverID NSNotificationCenter::AddObserver(const std::string& name, Observer observer,
                                                                   void* userData)
{
    m_Entries.push_back(Entry{m_NextID, name, observer, userData});
    return m_NextID++;
}

void NSNotificationCenter::RemoveObserver(ObserverID id)
{
    // An ID that is not in the list removes nothing.
    m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(), [id](const Entry& e) { return e.id == id; }),
                    m_Entries.end());
}

void NSNotificationCenter::PostNotification(const std::string& name, const void* object, const void* userInfo)
{
    // Logged before delivery, so a notification posted by an observer comes after the one that
    // caused it.
    m_Posted.push_back(NSNotification{name, object});
    const NSNotification notification{name, object, userInfo};
    // A copy: observers may add or remove observers.
    const std::vector<Entry> entries = m_Entries;
    // An observer removed during delivery may still be called from the copy, so its userData must
    // outlive the current post.
    for (const Entry& entry : entries)
    {
        if (entry.name == name)
            entry.observer(notification, entry.userData);
    }
}
