// fuzz-links: product
// The user's shapes, texts and icons come back from "Padrel.umd" and "Padrel.fad": any bytes
// read into those roots (the first byte picks the root) give a tree or the reader's error. Whatever tree results answers its
// labels and texts, and writes back to a record that reads again to the same bytes.
#include "itemframework/records/BufCodec.h"
#include "itemframework/items/KCException.h"
#include "itemframework/items/KCTraveler.h"
#include "product/data/PDIconPoint.h"
#include "product/data/PDUserInfo.h"
#include "product/data/PDUserMapObjs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

std::vector<uint8_t> WriteAll(TKCItem& Item)
{
    uint16_t count = 0;
    std::vector<uint8_t> bytes(Item.GetRecordSize(true, true, true, 0, count));
    TKWriteCursor c(bytes.data(), bytes.size());
    Item.WriteRecord(c, true, true, 0, true);
    if (c.Left() != 0)
        std::abort();
    return bytes;
}

std::unique_ptr<TKCItem> NewRoot(uint8_t Which)
{
    if (Which == 0)
        return NewItem<TPDUserMapObjs>(nullptr, 1, "Shapes & Text");
    if (Which == 1)
        return NewItem<TPDIconPoints>(nullptr, 1, "Icon Points");
    return NewItem<TPDUserInfo>(nullptr, 1, "User Info");
}

// Every label and text the map view or an editor would ask for.
void AskEverything(TKCItem& Root)
{
    std::string text;
    if (auto* icons = dynamic_cast<TPDIconPoints*>(&Root))
        text = icons->GetText(TPDIconPoints::piChildTextType);
    TKCFastTraveler walk(&Root);
    for (; !walk.IsDone(); walk.Next()) {
        TKCItem* item = walk.GetCurrent();
        if (auto* icon = dynamic_cast<TPDIconPoint*>(item)) {
            icon->GetIconLabel(text);
        } else if (auto* mapText = dynamic_cast<TPDPolyMapText*>(item)) {
            text = mapText->GetText();
            mapText->SetName(mapText->GetName() + "!");
        } else if (auto* line = dynamic_cast<TPDPolyMapObj*>(item)) {
            text = line->GetText(TPDPolyMapObj::piCommentsID);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 1)
        return 0;
    const uint8_t which = Data[0] % 3;
    std::unique_ptr<TKCItem> root = NewRoot(which);
    TKReadCursor c(Data + 1, Size - 1);
    bool skipped = false;
    uint8_t kind = 0;
    try {
        root->ReadRecord(c, true, true, true, skipped, kind, nullptr, true);
    } catch (const TKCException&) {
        return 0;
    }
    AskEverything(*root);
    TPDIconPoints* icons = dynamic_cast<TPDIconPoints*>(root.get());
    if (auto* info = dynamic_cast<TPDUserInfo*>(root.get()))
        icons = info->GetIconPoints();
    for (uint8_t mode = 0; icons && mode <= icttLast; ++mode) {
        icons->SetChildTextType(TPDIconChildTextType(mode));
        AskEverything(*root);
    }

    const std::vector<uint8_t> first = WriteAll(*root);
    std::unique_ptr<TKCItem> again = NewRoot(which);
    TKReadCursor rc(first.data(), first.size());
    again->ReadRecord(rc, true, true, true, skipped, kind, nullptr, true);
    if (rc.Left() != 0 || WriteAll(*again) != first)
        std::abort();
    return 0;
}
