/*
 * Presents one item of the host to a plug-in as a reference-counted object behind a table of plain
 * functions. A table entry turns the interface pointer back into its TkcDataObject, calls the
 * matching method and copies text into the plug-in's buffer; Guard turns exceptions from item
 * access into neutral answers. The methods ask GetTarget for the item on each call: a
 * referenceable item is held and watched until it goes, any other is looked up again by its
 * resolve string. Parents and children are handed out as new wrappers, so asking twice gives two
 * objects.
 */
#include "appframework/plugins/KCDataObject.h"

#include "appframework/control/KManagerClasses.h"
#include "appframework/plugins/KCPluginManager.h"
#include "itemframework/items/KC.h"
#include "itemframework/items/KCException.h"
#include "itemframework/items/KCClassManager.h"
#include "itemframework/items/KCItem.h"
#include "itemframework/items/KCPropValues.h"
#include "itemframework/items/KObserverManager.h"
#include "itemframework/records/BufCodec.h"
#include "platform/core/CodePage.h"
#include "platform/core/Variant.h"

#include <algorithm>
#include <cstring>

namespace {

// A plug-in's text is outside input: what is not UTF-8 is read as Windows-1252.
std::string PluginText(const char* S)
{
    // S must not be null; the callers test the pointer first.
    std::string Text = S;
    MakeUtf8(Text);
    return Text;
}

} // namespace

// A missing value, a text value without a pointer and an unknown type all become the empty
// variant. Text is copied, so the plug-in's buffer is not needed afterwards.
TVariant ValueToVariant(const KSValue* Value)
{
    if (!Value)
        return TVariant();
    if (Value->Type == KS_VT_NUMBER)
        return TVariant(Value->Number);
    if (Value->Type == KS_VT_TEXT && Value->Text)
        return TVariant(PluginText(Value->Text));
    return TVariant();
}

bool SetPropertyFromValue(TKCItem* Item, int32_t Index, const KSValue* Value)
{
    // An empty value converts to nothing a plug-in meant to store.
    if (!Item || !Value || Value->Type == KS_VT_EMPTY)
        return false;
    // Accepted, it would make every later save of the item's file fail.
    if (Value->Type == KS_VT_TEXT && Value->Text && !FitsBufString(PluginText(Value->Text)))
        return false;
    // A conversion that throws counts as a refusal. Being caught here, it never reaches Guard and
    // is not logged.
    try {
        return SetPropertyFromVariant(Item, Index, ValueToVariant(Value));
    } catch (...) {
        return false;
    }
}

// The interface side: every entry catches, so nothing escapes into the plug-in.
namespace {

void LogFailure(const std::string& Reason)
{
    // This runs inside Guard's handlers, where a new exception would no longer be caught, so a
    // failure to log is dropped.
    try {
        TKEventlogManager::Instance()->LogError("A plug-in's call on an item failed: " + Reason);
    } catch (...) {
    }
}

TkcDataObject* Self(KSDataObject* Face)
{
    return TkcDataObject::FromInterface(Face);
}

// Returns the full length in bytes without the closing zero, even when the copy is cut. "Hello"
// with a Size of 4 stores "Hel" and a zero and returns 5, so the caller knows it needs 6. A null
// buffer just asks for the length.
int32_t CopyOut(const std::string& Utf8, char* Buf, int32_t Size)
{
    if (Buf && Size > 0) {
        size_t N = std::min(Utf8.size(), size_t(Size - 1));
        std::memcpy(Buf, Utf8.data(), N);
        Buf[N] = 0;
    }
    return int32_t(Utf8.size());
}

int32_t ValueOut(const KSValue& Value, const std::string& Text, KSValue* Out, char* Buf,
                 int32_t Size)
{
    if (!Out)
        return 0;
    *Out = Value;
    // The plug-in is only ever given a pointer to its own buffer; the host's string is gone once
    // GetValueAt returns. Without a buffer the type is still KS_VT_TEXT, Text is null and the
    // result is the length needed.
    Out->Text = nullptr;
    if (Value.Type != KS_VT_TEXT)
        return 0;
    int32_t Length = CopyOut(Text, Buf, Size);
    Out->Text = (Buf && Size > 0) ? Buf : nullptr;
    return Length;
}

// What the host raises cannot reach the plug-in: it answers the neutral value, and the reason
// goes to the event log.
template <class R, class F> R Guard(R Neutral, F&& Body)
{
    try {
        return Body();
    } catch (const std::exception& E) {
        LogFailure(E.what());
    } catch (...) {
        LogFailure("unknown error");
    }
    return Neutral;
}

void DoAddRef(KSDataObject* Face)
{
    if (TkcDataObject* D = Self(Face))
        D->AddRef();
}
void DoRelease(KSDataObject* Face)
{
    // Face lies inside the wrapper, so the pointer is dead after the last release.
    if (TkcDataObject* D = Self(Face))
        D->Release();
}
int32_t DoGetClassCode(KSDataObject* Face)
{
    // A foreign pointer, a vanished item and an exception all answer -1.
    return Guard(-1, [&] { return Self(Face) ? Self(Face)->GetClassCode() : -1; });
}
int32_t DoGetUniqueCode(KSDataObject* Face)
{
    return Guard(-1, [&] { return Self(Face) ? Self(Face)->GetUniqueCode() : -1; });
}
int32_t DoGetClassName(KSDataObject* Face, char* Buf, int32_t Size)
{
    return Guard(0, [&] {
        return CopyOut(Self(Face) ? Self(Face)->GetClassName() : std::string(), Buf, Size);
    });
}
int32_t DoGetPropertyCount(KSDataObject* Face)
{
    return Guard(0, [&] { return Self(Face) ? Self(Face)->GetPropertyCount() : 0; });
}
uint8_t DoGetPropertyKind(KSDataObject* Face, int32_t Index)
{
    return Guard(uint8_t(KS_KIND_NONE), [&] {
        return Self(Face) ? Self(Face)->GetPropertyKind(Index) : uint8_t(KS_KIND_NONE);
    });
}
int32_t DoGetPropertyTag(KSDataObject* Face, int32_t Index, char* Buf, int32_t Size)
{
    return Guard(0, [&] {
        return CopyOut(Self(Face) ? Self(Face)->GetPropertyTag(Index) : std::string(), Buf, Size);
    });
}
int32_t GetValueAt(TkcDataObject* D, int32_t Index, KSValue* Out, char* Buf, int32_t Size)
{
    // Starts out empty, so a foreign pointer or the index -1 of an unknown tag gives KS_VT_EMPTY
    // and length 0.
    KSValue Value{KS_VT_EMPTY, 0, nullptr};
    std::string Text;
    if (D && Index >= 0)
        D->GetPropertyValue(Index, Value, Text);
    return ValueOut(Value, Text, Out, Buf, Size);
}
int32_t DoGetPropertyValue(KSDataObject* Face, int32_t Index, KSValue* Out, char* Buf, int32_t Size)
{
    return Guard(0, [&] { return GetValueAt(Self(Face), Index, Out, Buf, Size); });
}
int32_t DoSetPropertyValue(KSDataObject* Face, int32_t Index, const KSValue* Value)
{
    // The bool becomes 1 or 0; an exception answers 0, like a refusal.
    return Guard(0, [&] { return Self(Face) && Self(Face)->SetPropertyValue(Index, Value); });
}
int32_t DoGetPropertyValueByTag(KSDataObject* Face, const char* Tag, KSValue* Out, char* Buf,
                                int32_t Size)
{
    return Guard(0, [&] {
        TkcDataObject* D = Self(Face);
        // The tag is converted to UTF-8 first because IndexOfTag compares it byte for byte.
        int32_t Index = (D && Tag) ? D->IndexOfTag(PluginText(Tag)) : -1;
        return GetValueAt(D, Index, Out, Buf, Size);
    });
}
int32_t DoSetPropertyValueByTag(KSDataObject* Face, const char* Tag, const KSValue* Value)
{
    return Guard(0, [&] {
        TkcDataObject* D = Self(Face);
        if (!D)
            return false;
        // No target, or no property of that tag: nothing to refuse.
        const int32_t Index = Tag ? D->IndexOfTag(PluginText(Tag)) : -1;
        return Index < 0 || D->SetPropertyValue(Index, Value);
    });
}
KSDataObject* DoGetParent(KSDataObject* Face)
{
    return Guard<KSDataObject*>(nullptr,
                                [&] { return Self(Face) ? Self(Face)->GetParent() : nullptr; });
}
int32_t DoGetChildCount(KSDataObject* Face, const KSValue* ItemClass)
{
    return Guard(0, [&] { return Self(Face) ? Self(Face)->GetChildCount(ItemClass) : 0; });
}
KSDataObject* DoGetChild(KSDataObject* Face, const KSValue* ItemClass, int32_t Index)
{
    return Guard<KSDataObject*>(
        nullptr, [&] { return Self(Face) ? Self(Face)->GetChild(ItemClass, Index) : nullptr; });
}

// The entries are matched by position, so their order must follow the members of KSDataObjectVtbl.
// The table's address also serves as the mark by which FromInterface knows its own objects.
const KSDataObjectVtbl DataObjectVtbl = {
    KS_IID_DATA_OBJECT,      DoAddRef,           DoRelease,          DoGetClassCode,
    DoGetUniqueCode,         DoGetClassName,     DoGetPropertyCount, DoGetPropertyKind,
    DoGetPropertyTag,        DoGetPropertyValue, DoSetPropertyValue, DoGetPropertyValueByTag,
    DoSetPropertyValueByTag, DoGetParent,        DoGetChildCount,    DoGetChild,
};

} // namespace

// Item must not be null, which Create ensures. The resolve string and both codes are noted now
// because a later lookup needs them when the item itself is no longer at hand.
TkcDataObject::TkcDataObject(TkcPluginManager* Manager, TKCItem* Item)
    : Face{&DataObjectVtbl, this}, Manager(Manager), Target(Item),
      ResolveString(Item->GetResolveString(true)), Referenceable(Item->IsReferenceable()),
      ClassCode(Item->ClassCode()), UniqueCode(Item->GetUniqueCode())
{
    // Only a referenceable item can be held by pointer, as its end is announced. For any other,
    // GetTarget ignores Target.
    if (Referenceable)
        TKObserverManager::Instance()->RegisterObserver(
            this, Target, TKObserverCallback(this, &TkcDataObject::TargetChanged), cfDestroying,
            false);
}

TkcDataObject::~TkcDataObject()
{
    // Otherwise the observer manager would keep a callback into a deleted object.
    StopWatching();
}

void TkcDataObject::StopWatching()
{
    // A cleared Target makes a second call harmless: the destructor also runs this after
    // TargetChanged has done so.
    if (!Target)
        return;
    // The manager may already be gone, hence the test. The observer, item and callback must be
    // those given at registration, so Target is cleared only afterwards.
    if (TKObserverManager* M = TKObserverManager::AccessInstance(0))
        M->DeregisterObserver(this, Target, TKObserverCallback(this, &TkcDataObject::TargetChanged));
    Target = nullptr;
}

void TkcDataObject::TargetChanged(TKObservedItem* Subject, TKObservedItem*, int32_t Flags)
{
    // Also an item only taken out of its list says it is going: it is not kept either way.
    if ((Flags & cfDestroying) && Subject == Target)
        StopWatching();
}

KSDataObject* TkcDataObject::Create(TkcPluginManager* Manager, TKCItem* Item)
{
    // Lets GetParent pass on the null owner of a topmost item unchecked.
    if (!Item)
        return nullptr;
    return &(new TkcDataObject(Manager, Item))->Face;
}

TkcDataObject* TkcDataObject::FromInterface(KSDataObject* Face)
{
    // Context is used only when the table is the one defined here, so another implementation's
    // object is answered with null instead of being cast.
    if (!Face || Face->Vtbl != &DataObjectVtbl)
        return nullptr;
    return static_cast<TkcDataObject*>(Face->Context);
}

void TkcDataObject::Release()
{
    // Nothing may touch the members after this, as the object may be gone.
    if (--RefCount <= 0)
        delete this;
}

TKCItem* TkcDataObject::GetTarget() const
{
    // A kept item is watched for its end, so it is answered wherever it lies: also an edited
    // item outside the documents, which no resolve string finds.
    if (Referenceable && Target)
        return Target;
    // Reached for items that are not referenceable, and for a watched one after StopWatching,
    // which can thus be found again if its resolve string still leads to it.
    TkcPluginHostContext* Context = Manager ? Manager->GetHostContext() : nullptr;
    if (!Context)
        return nullptr;
    TKCItem* Found = Context->FindByResolveString(ResolveString);
    // The string may by now lead to a different item, so both codes must match those noted at
    // construction; otherwise the item counts as gone.
    return Found && Found->ClassCode() == ClassCode && Found->GetUniqueCode() == UniqueCode
               ? Found
               : nullptr;
}

int32_t TkcDataObject::GetClassCode() const
{
    TKCItem* T = GetTarget();
    return T ? T->ClassCode() : -1;
}

int32_t TkcDataObject::GetUniqueCode() const
{
    TKCItem* T = GetTarget();
    // An item without an owner answers -1, though it exists.
    return (T && T->GetOwner()) ? T->GetUniqueCode() : -1;
}

std::string TkcDataObject::GetClassName() const
{
    TKCItem* T = GetTarget();
    return T ? T->GetClassDisplayName() : std::string();
}

int32_t TkcDataObject::GetPropertyCount() const
{
    TKCItem* T = GetTarget();
    return T ? T->PropCount() : 0;
}

uint8_t TkcDataObject::GetPropertyKind(int32_t Index) const
{
    TKCItem* T = GetTarget();
    // Unlike the other getters this one throws; Guard turns that into KS_KIND_NONE and a log
    // entry.
    if (!T)
        throw TKCException("Unable to find target item");
    if (Index < 0 || Index >= T->PropCount())
        return KS_KIND_NONE;
    TKCPropSubType SubType = 0;
    switch (T->GetPropType(Index, SubType) & ptTypeMask) {
    case ptNumber:
        // A date is a number with a subtype, so its value still travels as KS_VT_NUMBER.
        return SubType == psDate ? KS_KIND_DATE : KS_KIND_NUMBER;
    case ptText:
        return KS_KIND_TEXT;
    case ptListIndex:
        return KS_KIND_LIST_INDEX;
    default:
        return KS_KIND_OTHER;
    }
}

std::string TkcDataObject::GetPropertyTag(int32_t Index) const
{
    TKCItem* T = GetTarget();
    return (T && Index >= 0 && Index < T->PropCount()) ? T->GetPropTag(Index) : std::string();
}

void TkcDataObject::GetPropertyValue(int32_t Index, KSValue& Out, std::string& Text) const
{
    // Reset first, so every early return below leaves an empty value.
    Out = KSValue{KS_VT_EMPTY, 0, nullptr};
    Text.clear();
    TKCItem* T = GetTarget();
    if (!T || Index < 0 || Index >= T->PropCount())
        return;
    TKCPropSubType SubType = 0;
    switch (T->GetPropType(Index, SubType) & ptTypeMask) {
    case ptNumber:
    case ptListIndex:
        Out.Type = KS_VT_NUMBER;
        // For a list index this is the index itself, not the text of the entry.
        Out.Number = double(T->GetNumber(Index));
        return;
    case ptLink:
    case ptText:
    case ptList:
    case ptBinary:
        return;
    default:
        // Types numbered above ptListIndex stay empty; the remaining lower ones are answered as
        // text. The string goes back through Text, and ValueOut later links it to the plug-in's
        // buffer.
        if ((T->GetPropType(Index, SubType) & ptTypeMask) > ptListIndex)
            return;
        Out.Type = KS_VT_TEXT;
        Text = T->GetText(Index);
        return;
    }
}

bool TkcDataObject::SetPropertyValue(int32_t Index, const KSValue* Value) const
{
    TKCItem* T = GetTarget();
    // True means not refused rather than stored: it is also the answer when the item is gone.
    return !T || SetPropertyFromValue(T, Index, Value);
}

int32_t TkcDataObject::IndexOfTag(const std::string& Tag) const
{
    TKCItem* T = GetTarget();
    if (!T)
        return -1;
    // The comparison is exact, and with duplicate tags the lowest index wins.
    for (int32_t I = 0; I < T->PropCount(); ++I)
        if (T->GetPropTag(I) == Tag)
            return I;
    return -1;
}

KSDataObject* TkcDataObject::GetParent() const
{
    TKCItem* T = GetTarget();
    return T ? Create(Manager, T->GetOwner()) : nullptr;
}

int32_t TkcDataObject::GetChildCount(const KSValue* ItemClass) const
{
    TKCItem* T = GetTarget();
    if (!T)
        return 0;
    TKC* C = T->AsContainer();
    TKCItemClass Cls = ResolveClassKey(ItemClass);
    // Without a class everything counts: 3 own children and 2 bridged items give 5.
    if (!Cls)
        return (C ? C->GetCount() : 0) + T->BridgeCount();
    int32_t Count = 0;
    for (int32_t I = 0; C && I < C->GetCount(); ++I)
        if (C->GetItem(I)->IsInstanceOf(Cls))
            ++Count;
    // Bridged items are counted all together or not at all, by one test of the class instead of
    // one per item.
    if (T->IndexOfBridgeClass(Cls, true) >= 0)
        Count += T->BridgeCount();
    return Count;
}

KSDataObject* TkcDataObject::GetChild(const KSValue* ItemClass, int32_t Index) const
{
    TKCItem* T = GetTarget();
    if (!T || Index < 0)
        return nullptr;
    TKC* C = T->AsContainer();
    TKCItemClass Cls = ResolveClassKey(ItemClass);
    int32_t Own = 0;
    for (int32_t I = 0; C && I < C->GetCount(); ++I) {
        TKCItem* Child = C->GetItem(I);
        if (Cls && &Child->ClassType() != Cls)
            continue;
        // Own counts the children that passed the filter, so Index is a position among those, not
        // in the container.
        if (Own++ == Index)
            return Create(Manager, Child);
    }
    // Bridged items follow the own children. With no class, 3 children and Index 4, the loop ends
    // with Own at 3 and the bridged item 1 is taken. The difference cannot be negative, since the
    // loop would have returned before Own passed Index.
    if (Index - Own < T->BridgeCount())
        return Create(Manager, T->GetBridge(Index - Own));
    return nullptr;
}
