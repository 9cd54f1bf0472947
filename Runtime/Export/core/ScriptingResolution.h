#pragma once
// The managed Resolution as it crosses internal calls: the screen manager's
// resolution and a reserved word, 0 in every value the engine gives.

struct ScriptingResolution
{
    int width;
    int height;
    int refreshRate;
    int reserved;
};
