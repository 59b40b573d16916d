#pragma once

// The observable subject every item derives from, and the callbacks observers register.

#include "itemframework/items/KInterfacedObject.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

class TKObservedItem;
class TKObserverItem;
class TKAliveGuard;

using TKObserverProc = void (*)(TKObservedItem* Subject, TKObservedItem* Sender, int32_t Flags);

// A callback with an identity: two callbacks are the same registration when their code parts
// are equal (the method or function, never the object it is bound to). A callback built from
// a lambda names its code with any address that is unique to it.
class TKObserverCallback {
public:
    using TFunction = std::function<void(TKObservedItem*, TKObservedItem*, int32_t)>;

    TKObserverCallback() = default;
    template <class T>
    TKObserverCallback(T* Object, void (T::*Method)(TKObservedItem*, TKObservedItem*, int32_t))
        : FFunction([Object, Method](TKObservedItem* Subject, TKObservedItem* Sender,
                                     int32_t Flags) { (Object->*Method)(Subject, Sender, Flags); })
    {
        static_assert(sizeof(Method) <= sizeof(FCode));
        std::memcpy(FCode.data(), &Method, sizeof(Method));
        FHasCode = Method != nullptr;
    }
    TKObserverCallback(TKObserverProc Proc) : FFunction(Proc) { SetCode(Proc); }
    TKObserverCallback(const void* Code, TFunction Function) : FFunction(std::move(Function))
    {
        SetCode(Code);
    }

    bool HasCode() const { return FHasCode && FFunction; }
    bool SameCode(const TKObserverCallback& Other) const
    {
        return FHasCode == Other.FHasCode && FCode == Other.FCode;
    }
    void operator()(TKObservedItem* Subject, TKObservedItem* Sender, int32_t Flags) const
    {
        FFunction(Subject, Sender, Flags);
    }

private:
    template <class P> void SetCode(P Pointer)
    {
        std::memcpy(FCode.data(), &Pointer, sizeof(Pointer));
        FHasCode = Pointer != nullptr;
    }

    TFunction FFunction;
    std::array<unsigned char, 16> FCode{};
    bool FHasCode = false;
};

class TKObservedItem : public TKInterfacedObject {
public:
    TKObservedItem() = default;
    TKObservedItem(const TKObservedItem&) = delete;
    TKObservedItem& operator=(const TKObservedItem&) = delete;
    // Frees the registration lists of every manager that watches the subject; observers that
    // outlive a subject need not deregister.
    ~TKObservedItem() override;

    // Clearing the switch also closes every open update bracket (pending flags stay).
    virtual void SetSuspended(bool Value);
    virtual std::string GetName() const;
    virtual void SetName(const std::string& Text) = 0;
    virtual void BeginUpdate();
    // The outermost EndUpdate sends the flags collected inside the bracket, once.
    virtual void EndUpdate();
    virtual void Notify(TKObservedItem* Sender, int32_t Flags);

    bool IsSuspended() const { return Suspended; }
    int32_t GetUpdateCount() const { return UpdateCount; }
    int32_t GetPendingFlags() const { return PendingFlags; }
    TKObserverItem* GetObservers() const { return Observers; }

protected:
    // Delivers to this subject's registrations; false when the subject was freed meanwhile.
    bool DeliverToObservers(TKObservedItem* Sender, int32_t Flags);
    // Frees the registration lists now (a subject that is being destroyed).
    void ReleaseObservers();

    bool Suspended = false;
    int32_t UpdateCount = 0;
    int32_t PendingFlags = 0;

private:
    friend class TKObserverItem;
    friend class TKObserverManager;
    friend class TKAliveGuard;

    // The newest registration list; those of other managers follow it. Written only by the
    // registration lists.
    TKObserverItem* Observers = nullptr;
    TKAliveGuard* Guards = nullptr;
};

// Tells a caller whether the subject it works on was freed while the guard lived (a callback
// may free the very item that is notifying). Guards on one subject nest like the stack frames
// that hold them.
class TKAliveGuard {
public:
    explicit TKAliveGuard(TKObservedItem* Subject) : FSubject(Subject), FPrev(Subject->Guards)
    {
        Subject->Guards = this;
    }
    ~TKAliveGuard()
    {
        if (!FDead)
            FSubject->Guards = FPrev;
    }
    TKAliveGuard(const TKAliveGuard&) = delete;
    TKAliveGuard& operator=(const TKAliveGuard&) = delete;

    bool Dead() const { return FDead; }

private:
    friend class TKObservedItem;
    TKObservedItem* FSubject;
    TKAliveGuard* FPrev;
    bool FDead = false;
};
