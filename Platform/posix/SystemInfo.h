#pragma once
// Device facts from the operating system.

// Number of processors the system reports (at least 1).
int GetProcessorCount();

// Seconds since the first call, from the monotonic clock. The first call
// records the start.
double GetTimeSinceStartup();

// Physical memory in megabytes.
int GetPhysicalMemoryMB();
