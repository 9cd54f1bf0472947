#pragma once
// The mode argument of Object::PostLoad: what brought the object's fields in.

enum
{
    // Read on the main thread (a load or a reload from its file).
    kMainThreadLoadPostLoadMode = 1,
    // Read on the loading thread and integrated on the main thread.
    kThreadedIntegrationPostLoadMode = 3,
    // Filled by copying another object through serialization.
    kCopyPostLoadMode = 4,
};
