#pragma once
// Atomic operations on plain integers, all sequentially consistent (each is a
// full barrier).

inline int AtomicIncrement(int* value)
{
    return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}

inline int AtomicDecrement(int* value)
{
    return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}

// Returns the new value.
inline int AtomicAdd(int* value, int amount)
{
    return __atomic_add_fetch(value, amount, __ATOMIC_SEQ_CST);
}

// Sets *value to newValue when it equals expected; true when it did.
inline bool AtomicCompareExchange(int* value, int newValue, int expected)
{
    return __atomic_compare_exchange_n(value, &expected, newValue, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

// The generic forms, so that floats (load progress) are shared the same way.
template<class T>
inline T AtomicLoad(const T* value)
{
    T result;
    __atomic_load(value, &result, __ATOMIC_SEQ_CST);
    return result;
}

template<class T>
inline void AtomicStore(T* value, T newValue)
{
    __atomic_store(value, &newValue, __ATOMIC_SEQ_CST);
}

inline void FullMemoryBarrier()
{
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
}

// Tells the processor this thread is spinning on a value another thread
// changes: cheaper for the sibling hardware thread, and no memory-order
// mis-speculation on leaving the loop.
inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}
