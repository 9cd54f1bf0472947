#pragma once
// Core Animation transactions, recorded: each Begin opens a numbered
// transaction (nested ones join the outermost), Commit closes it. Views note
// the transaction open when their geometry changed, so tests can tell which
// changes were committed together. Main thread only.

#include <cstdint>

class CATransaction
{
public:
    static void Begin();
    // A Commit without a Begin is ignored.
    static void Commit();

    // The outermost open transaction's number, or 0 when none is open.
    static uint32_t GetCurrent();
    // Transactions committed so far; numbers run from 1 in the order begun.
    static uint32_t GetCommittedCount();
    static int GetDepth();
};
