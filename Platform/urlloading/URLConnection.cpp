/*
 * Carries transfer results from the connection thread to a delegate on the run loop. Post queues
 * items under m_Mutex and schedules one event for a batch; ServeEvent drains the queue through
 * ServePending, and Deliver turns an item into a delegate call. The caller and every posted event
 * hold references, so the object lasts until the last Release. A challenge stays pending until it
 * is answered or the connection is cancelled.
 */
#include "Platform/urlloading/URLConnection.h"

#include "Platform/urlloading/CurlTransferThread.h"

URLConnection* URLConnection::Start(const URLRequest& request, URLConnectionDelegate* delegate, RunLoop& runLoop)
{
    URLConnection* connection = new URLConnection(request, delegate, runLoop);
    StartCurlTransfer(connection, std::string(), std::string(), std::string(), 0);
    return connection;
}

URLConnection::URLConnection(const URLRequest& request, URLConnectionDelegate* delegate, RunLoop& runLoop)
    : m_Request(request), m_Delegate(delegate), m_RunLoop(runLoop), m_EventPosted(false), m_Ended(false),
      m_Cancelled(false), m_References(1), m_ChallengePending(false), m_CredentialsSent(0)
{
    m_RunLoop.AddKeepAlive();
}

URLConnection::~URLConnection()
{
    End();
}

void URLConnection::Retain()
{
    ++m_References;
}

void URLConnection::Release()
{
    if (--m_References == 0)
        delete this;
}

void URLConnection::End()
{
    // Finish, failure, Cancel and the destructor all come here; the flag makes sure the
    // constructor's one AddKeepAlive is undone only once.
    if (m_Ended)
        return;
    m_Ended = true;
    m_RunLoop.RemoveKeepAlive();
}

void URLConnection::Cancel()
{
    if (m_Cancelled.exchange(true))
        return;
    m_ChallengePending = false;
    StopCurlTransfer(this);
    End();
    // Each posted event holds a reference. None will deliver now, and a
    // waiter that served the callbacks itself may never serve that run loop
    // again: the events go, and their references with them. Post posts no
    // event once the flag is seen under the same lock.
    int dropped;
    {
        MutexAutoLock lock(m_Mutex);
        dropped = m_RunLoop.RemoveEvents(ServeEvent, this);
    }
    // Released after the lock is gone, since a last Release would destroy m_Mutex while it was
    // held.
    for (int i = 0; i < dropped; ++i)
        Release();
}

void URLConnection::UseCredential(const std::string& user, const std::string& password)
{
    if (!m_ChallengePending || m_Cancelled.load())
        return;
    m_ChallengePending = false;
    ++m_CredentialsSent;
    StartCurlTransfer(this, m_PendingChallenge.challengeURL, user, password, m_CredentialsSent);
}

void URLConnection::ContinueWithoutCredential()
{
    if (!m_ChallengePending || m_Cancelled.load())
        return;
    m_ChallengePending = false;
    // The held response is replayed as ordinary items: status, body if any, finish. When this is
    // called from inside the challenge callback, the running ServePending loop picks them up.
    Item response;
    response.kind = Item::kResponse;
    response.response = m_PendingChallenge.response;
    Post(std::move(response));
    if (!m_PendingChallenge.bytes.empty())
        PostData(m_PendingChallenge.bytes.data(), m_PendingChallenge.bytes.size());
    Item finish;
    finish.kind = Item::kFinish;
    Post(std::move(finish));
}

void URLConnection::Post(Item&& item)
{
    MutexAutoLock lock(m_Mutex);
    m_Items.push_back(std::move(item));
    // One event covers everything queued until the queue is found empty: three Posts before it
    // runs give three items, one event and one extra reference.
    if (m_EventPosted || m_Cancelled.load())
        return;
    m_EventPosted = true;
    Retain();
    m_RunLoop.PostEvent(ServeEvent, this);
}

void URLConnection::PostData(const uint8_t* bytes, size_t length)
{
    Item item;
    item.kind = Item::kData;
    item.bytes.assign(bytes, bytes + length);
    Post(std::move(item));
}

void URLConnection::ServeEvent(void* connection)
{
    URLConnection* self = static_cast<URLConnection*>(connection);
    self->ServePending();
    self->Release();
}

void URLConnection::ServePending()
{
    // A delegate may cancel and release the connection from its callback.
    Retain();
    for (;;)
    {
        Item item;
        {
            MutexAutoLock lock(m_Mutex);
            if (m_Items.empty())
            {
                // Cleared under the same lock that saw the empty queue; otherwise an item added in
                // between would find the flag still set and get no event.
                m_EventPosted = false;
                break;
            }
            item = std::move(m_Items.front());
            m_Items.pop_front();
        }
        // The lock is no longer held, because a callback may reach Post. Items left after a cancel
        // or the end are taken out and dropped.
        if (!m_Cancelled.load() && !m_Ended)
            Deliver(item);
    }
    Release();
}

void URLConnection::Deliver(Item& item)
{
    switch (item.kind)
    {
    case Item::kResponse:
        m_Delegate->DidReceiveResponse(*this, item.response);
        break;
    case Item::kData:
        m_Delegate->DidReceiveData(*this, item.bytes.data(), item.bytes.size());
        break;
    case Item::kFinish:
        End();
        m_Delegate->DidFinishLoading(*this);
        break;
    case Item::kFailure:
        End();
        m_Delegate->DidFailWithError(*this, item.text);
        break;
    case Item::kChallenge:
        // Set before the callback, so the delegate can answer from within it.
        m_ChallengePending = true;
        m_PendingChallenge = std::move(item);
        m_Delegate->DidReceiveAuthenticationChallenge(*this, m_PendingChallenge.challenge);
        break;
    }
}
