#pragma once

// Pre-order walks over an item tree, below a root that is itself never visited. The walkers
// keep only the current item and its container and find the way on through the child lists,
// so the tree must not lose the current item or its containers during a walk. A shortcut, and
// a container listed where it is not owned (a link), is visited as an entry but not entered,
// so links that form a cycle never make a walk go round.

#include "itemframework/items/KInterfacedObject.h"

#include <cstdint>
#include <memory>

class TKC;
class TKCItem;
class TStringList;
class TKCClassInfo;

// Visits every item below the root, hidden items and collapsed containers' children alike.
class TKCFastTraveler {
public:
    explicit TKCFastTraveler(TKCItem* Root);
    // Answers whether the walk is done (Root none or without children).
    bool Start(TKCItem* Root);
    void Next();
    // Steps until Item is current or the walk is done.
    void MoveTo(const TKCItem* Item);
    // Steps to the first item after the current one's subtree.
    void SkipChildren();
    TKCItem* GetCurrent() const { return Current; }
    TKC* GetContainer() const { return Container; }
    bool IsDone() const { return Done; }

private:
    // To the next entry after Current's subtree.
    void Sideways();

    bool Done = true;
    TKCItem* Current = nullptr;
    TKC* Container = nullptr;
    TKC* Root = nullptr;
    int32_t Index = 0;
};

inline constexpr TGUID IID_IKCTraveler = {
    0xD4214960, 0x8D48, 0x11D4, {0x9E, 0x87, 0x00, 0x80, 0xC8, 0xFD, 0x9A, 0x41}};

// The walker with options: visible only (skips items with ioHidden and their subtrees, on by
// default), expanded only (stays out of collapsed containers) and no descend (the root's
// children only). An option takes effect with the next step or the next Start.
class IKCTraveler {
public:
    virtual ~IKCTraveler() = default;
    virtual TKCItem* GetCurrent() const = 0;
    // True until the first step.
    virtual bool IsFirst() const = 0;
    virtual bool IsDone() const = 0;
    virtual bool GetNoDescend() const = 0;
    virtual bool GetExpandedOnly() const = 0;
    virtual TKCItem* GetRoot() const = 0;
    virtual bool GetVisibleOnly() const = 0;
    virtual void Skip(int32_t N) = 0;
    virtual void MoveTo(const TKCItem* Item) = 0;
    virtual void SkipToEnd() = 0;
    virtual void Next() = 0;
    virtual void SkipChildren() = 0;
    // Walks from the start to the item before the current one.
    virtual void Prior() = 0;
    virtual void SetNoDescend(bool Value) = 0;
    virtual void SetExpandedOnly(bool Value) = 0;
    virtual bool Start(TKCItem* Root) = 0;
    virtual void SetVisibleOnly(bool Value) = 0;
};

class TKCTraveler : public IKCTraveler {
public:
    explicit TKCTraveler(TKCItem* Root);

    TKCItem* GetCurrent() const override { return Current; }
    bool IsFirst() const override { return First; }
    bool IsDone() const override { return Done; }
    bool GetNoDescend() const override { return NoDescend; }
    bool GetExpandedOnly() const override { return ExpandedOnly; }
    TKCItem* GetRoot() const override { return Root; }
    bool GetVisibleOnly() const override { return VisibleOnly; }
    void Skip(int32_t N) override;
    void MoveTo(const TKCItem* Item) override;
    void SkipToEnd() override;
    void Next() override;
    void SkipChildren() override;
    void Prior() override;
    void SetNoDescend(bool Value) override { NoDescend = Value; }
    void SetExpandedOnly(bool Value) override { ExpandedOnly = Value; }
    bool Start(TKCItem* Root) override;
    void SetVisibleOnly(bool Value) override { VisibleOnly = Value; }

private:
    bool CanDescend(TKCItem* Item) const;
    // To the next shown entry after Current's subtree.
    void Sideways();
    // The first child of C at or after From that the walk shows; -1 when none.
    int32_t NextShown(const TKC* C, int32_t From) const;

    bool First = true;
    TKCItem* Current = nullptr;
    TKC* Container = nullptr;
    bool Done = true;
    bool NoDescend = false;
    bool ExpandedOnly = false;
    TKCItem* Root = nullptr;
    bool VisibleOnly = true;
    int32_t Index = 0;
};

std::unique_ptr<IKCTraveler> CreateTraveler(TKCItem* Root);

// Every item a walker over Root visits (hidden ones skipped; Root's children only unless
// Recursive) whose class is Cls or derives from it (every item for none): its name, or its
// owner's name, ":" and its name when Qualify, with the item as the entry's object.
void FillItemStrings(TKCItem* Root, TStringList& Strings, const TKCClassInfo* Cls, bool Clear,
                     bool Qualify, bool Recursive);
