#pragma once
// The error record both ad delegates keep: replaced on each failure, gone
// after a successful load and with the delegate.

#include "Platform/uikit/NSError.h"
#include "PlatformDependent/iPhonePlayer/iPhoneAds.h"

#include <memory>

class AdErrorRecord
{
public:
    void Store(const NSError& error)
    {
        m_Error.reset(new iPhoneADError{error.code, error.localizedDescription, error.localizedFailureReason});
    }
    void Reset() { m_Error.reset(); }
    const iPhoneADError* Get() const { return m_Error.get(); }

private:
    std::unique_ptr<iPhoneADError> m_Error;
};
