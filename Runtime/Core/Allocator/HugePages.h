#pragma once
// Large tables read at random (the instance-ID map) and buffers filled once
// (downloads) fault and miss the TLB once per 4 KB page; transparent huge
// pages, where the system offers them on request, make that one per 2 MB.

#include <cstddef>

// Asks for huge pages for the whole 2 MB pages inside [start, start + size).
// Only a hint: nothing happens where the system refuses or has none.
void AdviseHugePages(void* start, size_t size);
