#pragma once
// Whether scripts may read the screen back (Texture2D.ReadPixels): one
// process-wide flag, allowed at start. Main thread.

bool IsScreenReadAllowed();
void SetScreenReadAllowed(bool allowed);
