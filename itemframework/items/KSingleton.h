#pragma once

// The one way every singleton manager is reached. A class that declares the gate writes
//
//     K_SINGLETON_GATE(TKMyManager)
//
// in its public part and starts its destructor with KForgetInstance<TKMyManager>(this).
// A subclass shares the stored instance of the declaring class; it builds itself when it is
// the first to ask, through KAccessInstance<TKMyManager, TKMySubclass>.

#include <cstdint>

// Raises std::runtime_error "Illegal request %d in AccessInstance".
[[noreturn]] void RaiseIllegalInstanceRequest(int32_t Request);
// Raises std::runtime_error "Access class %s through Instance only": for a singleton whose
// inherited public constructor takes arguments.
[[noreturn]] void RaiseAccessThroughInstance(const char* ClassName);

template <class Family> struct TKSingletonSlot {
    static inline Family* Stored = nullptr;
};

// 0: the stored instance; 1: build one as Built when none is stored; 2: forget it (not freed).
template <class Family, class Built = Family> Family* KAccessInstance(int32_t Request)
{
    Family*& Stored = TKSingletonSlot<Family>::Stored;
    switch (Request) {
    case 0:
        return Stored;
    case 1:
        if (!Stored)
            Stored = new Built();
        return Stored;
    case 2:
        Stored = nullptr;
        return nullptr;
    default:
        RaiseIllegalInstanceRequest(Request);
    }
}

// Called first by a singleton's destructor, so a freed manager is never handed out again.
template <class Family> void KForgetInstance(const Family* Self)
{
    if (TKSingletonSlot<Family>::Stored == Self)
        TKSingletonSlot<Family>::Stored = nullptr;
}

#define K_SINGLETON_GATE(Family)                                                                   \
    static Family* AccessInstance(int32_t Request)                                                 \
    {                                                                                              \
        return KAccessInstance<Family>(Request);                                                   \
    }                                                                                              \
    static Family* Instance()                                                                      \
    {                                                                                              \
        return AccessInstance(1);                                                                  \
    }                                                                                              \
    static void ReleaseInstance()                                                                  \
    {                                                                                              \
        delete AccessInstance(0);                                                                  \
    }
