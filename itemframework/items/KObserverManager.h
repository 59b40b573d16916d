#pragma once

// The one process-wide observer registry. Delivery is synchronous and in registration order;
// a removal asked for while anything is being delivered waits until the outermost delivery
// has ended, but the removed registration is not called again meanwhile.

#include "itemframework/items/KObservedItem.h"
#include "itemframework/items/KSingleton.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class TKObserverManager;

// One registration.
class TKObserverItemData {
public:
    bool AnySender = false;
    int32_t Mask = 0;
    const void* Observer = nullptr;
    TKObserverCallback Callback;
    TKObserverItem* Owner = nullptr;
    // Deregistered during a delivery: skipped until the queued removal frees it.
    bool Withdrawn = false;
};

// The registration list of one subject.
class TKObserverItem : public TKInterfacedObject {
public:
    // Links the list to the subject, in front of the lists other managers keep for it.
    TKObserverItem(TKObserverManager* Manager, TKObservedItem* Subject);
    // Unlinks the list from its subject, then frees the records.
    ~TKObserverItem() override;

    // -1 when the observer is registered with the same callback code already (that one keeps
    // its mask and sender switch).
    int AddRegistration(const void* Observer, int32_t Mask, const TKObserverCallback& Callback,
                        bool AnySender);
    // A callback with no code is never found.
    int FindRegistration(const void* Observer, const TKObserverCallback& Callback) const;
    bool RemoveRegistration(const void* Observer, const TKObserverCallback& Callback);
    // Calls every registration present now whose mask meets Flags and whose sender switch
    // allows Sender. False when the subject was freed during the delivery (delivery stops).
    bool DeliverNotification(TKObservedItem* Sender, int32_t Flags);
    void Clear();

    int Count() const { return int(Registrations.size()); }
    const TKObserverItemData& GetRegistration(int Index) const
    {
        return Registrations.at(size_t(Index));
    }
    TKObservedItem* GetSubject() const { return Subject; }
    TKObserverManager* GetManager() const { return Manager; }

private:
    friend class TKObserverManager;
    // Takes the list out of its subject's lists.
    void Unlink();

    std::vector<TKObserverItemData> Registrations;
    TKObservedItem* Subject;
    TKObserverManager* Manager;
    // The next list of the same subject, kept by another manager: a subject freed must free
    // the lists of every manager that watches it, not only the first.
    TKObserverItem* NextOfSubject = nullptr;
    int Delivering = 0;
    bool Orphaned = false;
    // Its place in the manager's Items, so that taking it out never scans them.
    size_t Slot = 0;
};

struct TKQueuedDeregisterItem {
    TKObservedItem* Subject = nullptr;
    const void* Observer = nullptr;
    TKObserverCallback Callback;
};

class TKObserverManager {
public:
    K_SINGLETON_GATE(TKObserverManager)

    TKObserverManager() = default;
    TKObserverManager(const TKObserverManager&) = delete;
    TKObserverManager& operator=(const TKObserverManager&) = delete;
    virtual ~TKObserverManager();

    TKObserverItem* RegisterObserver(const void* Observer, TKObservedItem* Subject,
                                     const TKObserverCallback& Callback, int32_t Mask,
                                     bool AnySender);
    // Null when the subject has no list, or when the request was queued during a delivery.
    TKObserverItem* DeregisterObserver(const void* Observer, TKObservedItem* Subject,
                                       const TKObserverCallback& Callback);
    // Delivers with the subject as sender, bypassing update brackets and suspension.
    virtual void NotifyObservers(TKObservedItem* Subject, int32_t Flags);

    void BeginDelivery() { ++DeliveryDepth; }
    virtual void EndDelivery();

    TKObserverItem* FindObserverItem(TKObservedItem* Subject) const;
    // Takes the list out of Items; the caller owns it.
    std::unique_ptr<TKObserverItem> RemoveObserverItem(TKObserverItem* Item);
    // Frees every registration list, last first.
    void ClearObserverItems();
    void QueueDeregistration(const void* Observer, TKObservedItem* Subject,
                             const TKObserverCallback& Callback);
    void ProcessDeregisterQueue();

    // Called when a subject is freed: frees its list, or, when the list is delivering right
    // now, detaches it and frees it when that delivery has unwound.
    void ReleaseObserverItem(TKObserverItem* Item);

    int ItemCount() const { return int(Items.size()); }
    int32_t GetDeliveryDepth() const { return DeliveryDepth; }
    int QueuedCount() const { return int(DeregisterQueue.size()); }

private:
    friend class TKObserverItem;
    void DisposeOrphan(TKObserverItem* Item);
    void Withdraw(const void* Observer, TKObservedItem* Subject,
                  const TKObserverCallback& Callback);

    std::vector<std::unique_ptr<TKObserverItem>> Items;
    std::deque<TKQueuedDeregisterItem> DeregisterQueue;
    std::vector<std::unique_ptr<TKObserverItem>> Orphans;
    int32_t DeliveryDepth = 0;
};
