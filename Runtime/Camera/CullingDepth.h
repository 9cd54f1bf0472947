#pragma once
// The culling-and-rendering depth: raised for the whole of every cull and
// every camera render. Code that would free what the visible nodes point at
// checks it. A diagnostic guard on the main thread, not a lock.

void SetCullingAndRenderingDepth(bool enter);
int GetCullingAndRenderingDepth();
