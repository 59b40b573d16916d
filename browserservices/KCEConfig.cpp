/*
 * Holds the settings blob and security level of a configuration entry and, for a data view, builds
 * and merges that blob. The view's constructor asks the owner list for its target class and lays
 * out one default entry per property, so the list must know its class before a view is made.
 * Stored settings arrive later through SetBlob, which passes them to the virtual SetData; the view
 * merges them into its default blob instead of replacing it. A changed level or a successful merge
 * ends in a cfValue notification.
 */
#include "browserservices/KCEConfig.h"

#include "itemframework/records/BufCodec.h"

#include "browserservices/KCEConfigs.h"
#include "browserservices/KCEViewColorScheme.h"
#include "browserservices/KCSecurityLevel.h"
#include "itemframework/items/KC.h"
#include "itemframework/records/ViewBlob.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr TKCPropInfo ConfigProps[] = {
    {"CD", "View Settings", ptBinary, psViewDefinition, 0},
};
constexpr TKCPropInfo ViewProps[] = {
    {"VS", "Security level", ptNumber, psInt16, 0},
};

constexpr TKCToolInfo ViewTools[] = {
    {"Apply Color Scheme", 20, &ViewColorSchemeToolClick},
};

// The smallest blob worth merging: the head and one entry.
constexpr int32_t MinMergeSize = int32_t(ViewHeaderSize + ViewEntrySize);

} // namespace

KC_DEFINE_ITEM_CLASS(TAbsKCEConfig, TKCItem, {});
KC_DEFINE_ITEM_CLASS(TKCEConfig, TAbsKCEConfig, {.Props = ConfigProps});
KC_DEFINE_ITEM_CLASS(TKCEView, TKCEConfig,
                     {.DisplayName = "Data View Entry", .Props = ViewProps, .Tools = ViewTools});

void TKCEConfig::SetSecurityLevel(int32_t Level)
{
    if (Level == SecurityLevel)
        return;
    ClampSecurityLevel(SecurityLevel, Level);
    Notify(this, cfValue);
}

TKCItemClass TKCEConfig::GetConfigClass() const
{
    TKC* O = GetOwner();
    if (!O || !O->IsInstanceOf(&TAbsKCEConfigs::ClassInfo))
        return nullptr;
    return static_cast<TAbsKCEConfigs*>(O)->GetTargetClass();
}

uint8_t* TKCEConfig::AllocateBlob(int32_t EntrySize, int32_t HeaderSize, int32_t& Count)
{
    TKCItemClass Cls = GetConfigClass();
    Count = Cls ? Cls->PropCount() : 0;
    // The last 4 bytes come on top of HeaderSize: a view of three properties gets 24 x 3 + 4 + 4 =
    // 80 bytes, and one without a class just 8.
    Blob.assign(size_t(EntrySize) * size_t(Count) + size_t(HeaderSize) + 4, 0);
    return Blob.data();
}

// The pointer leads into the vector itself, so callers can edit the blob in place; it holds only
// until the blob is allocated again.
uint8_t* TKCEConfig::GetData(int32_t& Size)
{
    Size = int32_t(Blob.size());
    return Blob.empty() ? nullptr : Blob.data();
}

const uint8_t* TKCEConfig::GetBlob(int32_t Index, int32_t& Size)
{
    if (Index != piSettings)
        return TAbsKCEConfig::GetBlob(Index, Size);
    return GetData(Size);
}

void TKCEConfig::SetBlob(int32_t Index, int32_t& Size, const uint8_t* Data)
{
    if (Index != piSettings)
        return TAbsKCEConfig::SetBlob(Index, Size, Data);
    SetData(Size, Data);
}

TKCEView::TKCEView(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKCEConfig(Owner, UniqueCode, Name)
{
    BuildDefaultBlob();
}

void TKCEView::BuildDefaultBlob()
{
    int32_t N = 0;
    uint8_t* B = AllocateBlob(int32_t(ViewEntrySize), 4, N);
    B[0] = uint8_t(ViewBlobTag);
    B[1] = uint8_t(ViewBlobTag >> 8);
    B[2] = B[3] = 0;
    SetViewLineColor(B, clBtnShadow);
    TKCItemClass Cls = GetConfigClass();
    // Without a target class N is 0, so the loop never touches the null Cls.
    for (int32_t K = 0; K < N; ++K) {
        uint8_t* E = ViewEntry(B, size_t(K));
        const std::string Tag = Cls->GetPropTag(K);
        // One length byte and at most 15 characters fill the 16-byte tag: "VS" becomes 2, V, S and
        // 13 zeros.
        const size_t Len = std::min<size_t>(Tag.size(), 15);
        std::memset(E, 0, 16);
        E[0] = uint8_t(Len);
        std::memcpy(E + 1, Tag.data(), Len);
        StoreLE32(E + ViewEntryColorOffset, clBtnFace);
        // Orders are one byte; a class with more properties shares the last one.
        E[ViewEntryOrderOffset] = uint8_t(std::min(K + 1, 255));
        E[ViewEntryVisibleOffset] = 1;
        E[ViewEntryReadOnlyOffset] = 0;
        E[23] = 0;
    }
}

void TKCEView::SetData(int32_t Size, const uint8_t* Data)
{
    // Also turns away a negative Size before it is cast to size_t, and a class without properties,
    // whose blob is too small to merge into.
    if (!Data || Blob.empty() || Size < MinMergeSize || int32_t(Blob.size()) < MinMergeSize)
        return;
    if (Data[0] != uint8_t(ViewBlobTag) || Data[1] != uint8_t(ViewBlobTag >> 8))
        return;
    if ((Blob.size() - ViewHeaderSize) % ViewEntrySize != 0)
        return;
    if (!MergeViewSettings(ViewEntrySize, 4, ViewBlobTag, Data, size_t(Size), Blob.data(),
                           Blob.size()))
        return;
    // The line colour belongs to the header, not to a property entry, and is taken over only once
    // the merge has succeeded.
    SetViewLineColor(Blob.data(), GetViewLineColor(Data));
    Notify(this, cfValue);
}

long double TKCEView::GetNumber(int32_t Index)
{
    return Index == piSecurityLevel ? GetSecurityLevel() : TKCEConfig::GetNumber(Index);
}

void TKCEView::SetNumber(int32_t Index, long double Value)
{
    if (Index != piSecurityLevel)
        return TKCEConfig::SetNumber(Index, Value);
    SetSecurityLevel(RoundSecurityLevel(Value));
}
