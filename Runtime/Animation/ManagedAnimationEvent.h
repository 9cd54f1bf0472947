#pragma once
// The managed AnimationEvent: after the object header the address of a
// native AnimationEvent record (m_Ptr), then the source flag (m_Source): 1
// when a script made the record, which the wrapper then owns, 0 when the
// engine lends a clip's own record to an event handler. Both offsets are
// found by name once per assembly load. Main thread, and the finaliser
// thread for an owned record's release.

#include "Runtime/Mono/MonoTypes.h"

struct AnimationEvent;

enum ManagedAnimationEventSource
{
    kEventLentByEngine = 0,
    kEventMadeByScript = 1,
};

// A new managed event, not constructed, over the record; null when the
// managed class or its fields are missing.
MonoObject* NewManagedAnimationEvent(AnimationEvent* record, int source);

// Null for a null event, one without a record and while the layout is unknown.
AnimationEvent* GetManagedEventRecord(MonoObject* event);
void SetManagedEventRecord(MonoObject* event, AnimationEvent* record);
int GetManagedEventSource(MonoObject* event);
void SetManagedEventSource(MonoObject* event, int source);
