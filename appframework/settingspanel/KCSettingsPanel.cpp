/*
 * Lays out the top-level display items with ForEachBand and uses that same walk to paint,
 * hit-test, add up the height and find captions that are cut short. Painting and hit-testing start
 * the walk at the content top less the scroll position, so they agree on where each band lies. A
 * press runs from DoMouseDown through DoMouseMove to DoMouseUp, with FCapturedItem and
 * FCapturedRect carrying the item and its rectangle between the calls. With auto refresh on, a
 * change in the item tree drops that capture and repaints.
 */
#include "appframework/settingspanel/KCSettingsPanel.h"

#include "appframework/paint/DrawRoutines.h"
#include "appframework/settingspanel/KCSPDisplayItems.h"
#include "appframework/settingspanel/KCSPGroups.h"
#include "appframework/paint/KScrollbar.h"
#include "itemframework/text/KCGeometry.h"
#include "itemframework/items/KObserverManager.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <functional>

namespace {

// Name, value, child removed, child added, destroying, order, loaded.
constexpr int32_t ItemsChangedMask = 0x4AF;

// The identity of the panel's registration with the observer manager.
const char ItemsChangedCode = 0;

} // namespace

TKCSettingsPanel::TKCSettingsPanel(QWidget* Owner) : TScrollingPaintPanel(Owner)
{
    auto Root = TKCSPDisplayItems::ClassInfo.Create(nullptr, -1, "Settings Root");
    FItems.reset(static_cast<TKCSPDisplayItems*>(Root.release()));
    SetIndentBorderStyle(ibsSunken);
    SetScrollStyle(ssVertical);
}

TKCSettingsPanel::~TKCSettingsPanel()
{
    // Deregistering needs both the panel and the item root alive, so it comes before FItems is
    // freed. It returns at once if auto refresh was never on.
    SetAutoRefresh(false);
    FCapturedItem = nullptr;
    FItems.reset();
}

void TKCSettingsPanel::SetAutoRefresh(bool Value)
{
    // The early return keeps registering and deregistering strictly paired.
    if (Value == FAutoRefresh)
        return;
    FAutoRefresh = Value;
    // The lambda is a new object on every call and lambdas cannot be compared, so the address of
    // ItemsChangedCode is what ties a deregistration to the earlier registration.
    TKObserverCallback Callback(&ItemsChangedCode,
                                [this](TKObservedItem* Subject, TKObservedItem* Sender,
                                       int32_t Flags) { ItemsChanged(Subject, Sender, Flags); });
    if (Value)
        TKObserverManager::Instance()->RegisterObserver(this, FItems.get(), Callback,
                                                        ItemsChangedMask, true);
    else
        TKObserverManager::Instance()->DeregisterObserver(this, FItems.get(), Callback);
}

void TKCSettingsPanel::ItemsChanged(TKObservedItem*, TKObservedItem*, int32_t)
{
    // The captured pointer does not keep its item alive, and the mask includes removed children,
    // so the capture must go before a later mouse event can use it.
    FCapturedItem = nullptr;
    Invalidate();
}

int32_t TKCSettingsPanel::GetContentHeight() const
{
    int32_t H = 0;
    // The walk is given no width, so the sum relies on band heights that do not depend on it.
    ForEachBand(*FItems, 0, 0, 0, false, [&H](TKCSPDisplayItem*, const TRect& Band) {
        H += Band.Height();
        return true;
    });
    return H;
}

// Left, top and bottom move in by one and the right edge stays: 0,0,200,100 becomes 1,1,200,99.
// DrawContent and CutTextsAt repeat these insets, so a change here belongs there too, or clicks
// miss what was painted.
TRect TKCSettingsPanel::ContentRect() const
{
    TRect R = GetClientRect();
    if (GetIndentBorderStyle() != ibsNone) {
        R.Left += 1;
        R.Top += 1;
        R.Bottom -= 1;
    }
    return R;
}

// ItemRect is written only when a band contains Y; otherwise it keeps what the caller had in it.
TKCSPDisplayItem* TKCSettingsPanel::ItemAtPos(int32_t X, int32_t Y, TRect& ItemRect)
{
    const TRect R = ContentRect();
    if (!PointInRect(R, TPoint(X, Y), false))
        return nullptr;
    TKCSPDisplayItem* Hit = nullptr;
    // With the content top at 1 and the scroll position at 30 the first band starts at -29, so a
    // click at Y = 5 lands 34 pixels into the content.
    const int32_t Top = R.Top - GetVertScrollBar().GetPosition();
    ForEachBand(*FItems, R.Left, Top, R.Right, false,
                [&](TKCSPDisplayItem* Item, const TRect& Band) {
                    // Rows are half-open: the last row of a band is not the next band's.
                    if (Y < Band.Top || Y >= Band.Bottom)
                        return true;
                    ItemRect = Band;
                    Hit = Item->ItemAtPos(ItemRect, X, Y);
                    return false;
                });
    return Hit;
}

namespace {

// Every display item below Container, depth first.
void EachItem(const TKC& Container, const std::function<void(TKCSPDisplayItem*)>& Visit)
{
    for (int32_t I = 0; I < Container.GetCount(); ++I) {
        TKCItem* C = Container.GetItem(I);
        if (C->IsInstanceOf(&TKCSPDisplayItem::ClassInfo))
            Visit(static_cast<TKCSPDisplayItem*>(C));
        if (const TKC* Inner = C->AsContainer())
            EachItem(*Inner, Visit);
    }
}

} // namespace

// Finds the cut captions by really painting: it clears each item's cut mark, paints all bands on a
// bitmap, then gathers the items whose mark is above zero. The marks are cleared again at the end
// so that one try leaves nothing for the next.
std::vector<std::string> TKCSettingsPanel::CutTextsAt(int32_t Width)
{
    // Folded groups are opened for the measure and closed again, without a word to observers.
    const bool WasSuspended = FItems->IsSuspended();
    FItems->SetSuspended(true);
    std::vector<TKCSPDisplayItemGroup*> Folded;
    EachItem(*FItems, [&](TKCSPDisplayItem* Item) {
        Item->ClearTextCut();
        auto* Group = dynamic_cast<TKCSPDisplayItemGroup*>(Item);
        if (Group && Group->GetAllowFoldUp() && Group->GetFoldedUp()) {
            Group->SetFoldedUp(false);
            Folded.push_back(Group);
        }
    });
    // The same bands as DrawContent, on a picture of its own.
    TRect R(0, 0, Width, std::max<int32_t>(1, GetContentHeight() + 2));
    // The two rows added to the height are those the border takes: for 100 rows of content, 0 to
    // 102 shrinks to 1 to 101, which leaves 100.
    if (GetIndentBorderStyle() != ibsNone) {
        R.Left += 1;
        R.Top += 1;
        R.Bottom -= 1;
    }
    // The bar's room is taken off whether or not a bar is showing, so a caption that fits here
    // still fits once one appears.
    R.Right -= GetVertScrollBar().GetWidth() + 1;
    TBitmap Picture(std::max<int32_t>(1, Width), std::max<int32_t>(1, R.Bottom + 1));
    ForEachBand(*FItems, R.Left, R.Top, R.Right, false,
                [&](TKCSPDisplayItem* Item, const TRect& Band) {
                    Item->Paint(Picture.Canvas(), R, Band);
                    return true;
                });
    for (TKCSPDisplayItemGroup* Group : Folded)
        Group->SetFoldedUp(true);
    FItems->SetSuspended(WasSuspended);
    std::vector<std::string> Cut;
    EachItem(*FItems, [&](TKCSPDisplayItem* Item) {
        if (Item->GetTextCut() > 0)
            Cut.push_back(Item->GetItemText());
        Item->ClearTextCut();
    });
    return Cut;
}

int32_t TKCSettingsPanel::LeastWidthForTexts(int32_t From, int32_t To)
{
    // An empty range gives To; otherwise From already shows every caption and is the answer.
    if (From >= To || CutTextsAt(From).empty())
        return std::min(From, To);
    if (!CutTextsAt(To - 1).empty())
        return To;
    // A wider panel gives every caption at least the room it had, so the widths that cut some
    // lie below those that cut none: halved, not walked pixel by pixel, since each try paints
    // the whole panel.
    int32_t Cut = From, Whole = To - 1;
    // Cut is always a width that cuts some caption and Whole one that cuts none, so when they are
    // neighbours Whole is the least. From 100 and To 200 start as 100 and 199, and at most seven
    // more paints settle it.
    while (Whole - Cut > 1) {
        const int32_t Mid = Cut + (Whole - Cut) / 2;
        (CutTextsAt(Mid).empty() ? Whole : Cut) = Mid;
    }
    return Whole;
}

void TKCSettingsPanel::DoMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift,
                                   int32_t X, int32_t Y)
{
    // A second button can go down while an item still holds the first press. That press is ended
    // with its own rectangle before ItemAtPos overwrites FCapturedRect.
    if (FCapturedItem) {
        TKCSPDisplayItem* Old = FCapturedItem;
        FCapturedItem = nullptr;
        Old->MouseUp(Sender, Button, Shift, Canvas(), FCapturedRect, X, Y);
    }
    TKCSPDisplayItem* Item = ItemAtPos(X, Y, FCapturedRect);
    if (Item && Item->WantsMouse())
        FCapturedItem = Item->MouseDown(Sender, Button, Shift, Canvas(), FCapturedRect, X, Y);
    if (!FCapturedItem)
        TScrollingPaintPanel::DoMouseDown(Sender, Button, Shift, X, Y);
}

void TKCSettingsPanel::DoMouseMove(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y)
{
    if (!FCapturedItem) {
        TScrollingPaintPanel::DoMouseMove(Sender, Shift, X, Y);
        return;
    }
    // Moves reach the captured item wherever the pointer is. A false result ends the capture
    // without a MouseUp for the item.
    if (!FCapturedItem->MouseMove(Sender, Shift, Canvas(), FCapturedRect, X, Y))
        FCapturedItem = nullptr;
}

void TKCSettingsPanel::DoMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                                 int32_t Y)
{
    if (FCapturedItem) {
        TKCSPDisplayItem* Item = FCapturedItem;
        // Cleared before the call, so that whatever MouseUp sets off finds no capture left.
        FCapturedItem = nullptr;
        Item->MouseUp(Sender, Button, Shift, Canvas(), FCapturedRect, X, Y);
    }
    TScrollingPaintPanel::DoMouseUp(Sender, Button, Shift, X, Y);
}

void TKCSettingsPanel::DrawContent(TCanvas* Canvas, const TRect& Rect)
{
    TCanvas* Target = Canvas ? Canvas : GetPaintCanvas();
    if (!Target)
        return;
    TKScrollbar& Bar = GetVertScrollBar();
    TRect R = Rect;
    if (GetIndentBorderStyle() != ibsNone) {
        R.Left += 1;
        R.Top += 1;
        R.Bottom -= 1;
    }
    // Without a bar the user could not scroll back, so the position returns to 0; this has to
    // happen before Top is worked out from it.
    if (!HasVertScrollBar())
        Bar.ChangePosition(true, 0);
    else
        R.Right -= Bar.GetWidth() + 1;
    const int32_t Top = R.Top - Bar.GetPosition();
    // Starting at Top makes an empty tree fill the whole area with Color and count as zero height.
    int32_t End = Top;
    ForEachBand(*FItems, R.Left, Top, R.Right, false,
                [&](TKCSPDisplayItem* Item, const TRect& Band) {
                    Item->Paint(*Target, R, Band);
                    End = Band.Bottom;
                    return true;
                });
    if (End < R.Bottom)
        FillRectColor(*Target, TRect(R.Left, End, R.Right, R.Bottom), Color);
    // The range never falls below what is now in view: 300 pixels of content at position 250 with
    // a page of 100 give 350, so content that shrinks does not leave the position out of range.
    Bar.Max = std::max(End - Top, Bar.GetPosition() + Bar.PageSize);
    TScrollingPaintPanel::DrawContent(Target, Rect);
}
