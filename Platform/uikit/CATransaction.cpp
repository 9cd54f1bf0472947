/*
 * Numbers outermost transactions and counts the closed ones by nesting depth: Begin, Begin,
 * Commit, Commit uses one number and raises the committed count once, at the last Commit.
 */
#include "Platform/uikit/CATransaction.h"

namespace
{
uint32_t g_Begun = 0;
uint32_t g_Committed = 0;
uint32_t g_Current = 0;
int g_Depth = 0;
} // namespace

void CATransaction::Begin()
{
    if (g_Depth++ == 0)
        g_Current = ++g_Begun;
}

void CATransaction::Commit()
{
    if (g_Depth == 0)
        return;
    if (--g_Depth == 0)
    {
        g_Current = 0;
        ++g_Committed;
    }
}

uint32_t CATransaction::GetCurrent()
{
    return g_Current;
}

uint32_t CATransaction::GetCommittedCount()
{
    return g_Committed;
}

int CATransaction::GetDepth()
{
    return g_Depth;
}
