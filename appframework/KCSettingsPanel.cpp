/*
 * Shows a tree of display items as stacked bands and turns Qt events into calls on them. Painting
 * and hit testing walk the bands with the same insets and scroll offset, so a click finds the item
 * drawn there. A press gives the capture to an item or, failing that, to the scroll bar, and later
 * moves and the release go to the holder. Everything is drawn into a hidden bitmap, either shared
 * or the panel's own, which paintEvent refreshes and copies to the window.
 */
#include "appframework/KCSettingsPanel.h"

#include "appframework/DrawRoutines.h"
#include "appframework/KCSPDisplayItems.h"
#include "appframework/KHiddenCanvas.h"
#include "appframework/KScrollbar.h"
#include "itemframework/KCGeometry.h"
#include "itemframework/KObserverManager.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace {

constexpr int32_t ItemsChangedMask = 0x4AF;

// Buttons are those held after the event, so on a release the released button is not in the
// result; it arrives only through ButtonOf.
TShiftState ShiftOf(Qt::KeyboardModifiers Mods, Qt::MouseButtons Buttons)
{
    TShiftState S = 0;
    if (Mods & Qt::ShiftModifier)
        S |= ssShift;
    if (Mods & Qt::AltModifier)
        S |= ssAlt;
    if (Mods & Qt::ControlModifier)
        S |= ssCtrl;
    if (Buttons & Qt::LeftButton)
        S |= ssLeft;
    if (Buttons & Qt::RightButton)
        S |= ssRight;
    if (Buttons & Qt::MiddleButton)
        S |= ssMiddle;
    return S;
}

// Any button other than right or middle counts as left, the extra side buttons included.
TMouseButton ButtonOf(Qt::MouseButton B)
{
    if (B == Qt::RightButton)
        return mbRight;
    if (B == Qt::MiddleButton)
        return mbMiddle;
    return mbLeft;
}

// The identity of the panel's registration with the observer manager.
const char ItemsChangedCode = 0;

} // namespace

TKCSettingsPanel::TKCSettingsPanel(QWidget* Parent)
    : QWidget(Parent), FVertBar(std::make_unique<TKScrollbar>())
{
    // DrawContent covers the whole panel, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is held, which is all the capture
    // logic needs.
    setMouseTracking(false);
    // The factory answers an owner of a base type, so ownership is released and taken over by
    // FItems after the downcast.
    auto Root = TKCSPDisplayItems::ClassInfo.Create(nullptr, -1, "Settings Root");
    FItems.reset(static_cast<TKCSPDisplayItems*>(Root.release()));
    FVertBar->OnChange = [this](TKScrollbar*) { update(); };
    LayoutScrollBar();
}

TKCSettingsPanel::~TKCSettingsPanel()
{
    // Deregistration passes FItems as the subject, so it must happen before the tree is freed.
    SetAutoRefresh(false);
    FCapturedItem = nullptr;
    FItems.reset();
}

void TKCSettingsPanel::SetAutoRefresh(bool Value)
{
    // An unchanged value returns early, so the panel is not registered twice or deregistered
    // without a registration.
    if (Value == FAutoRefresh)
        return;
    FAutoRefresh = Value;
    // Each call builds a new lambda; the address of ItemsChangedCode is what stays the same
    // between registering and deregistering.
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
    // The change may have removed the captured item, so the pointer is dropped before a later move
    // or release can use it. The item then gets no MouseUp for that press.
    FCapturedItem = nullptr;
    update();
}

void TKCSettingsPanel::SetIndentBorderStyle(TKIndentBorderStyle Value)
{
    if (Value == FIndentBorderStyle)
        return;
    FIndentBorderStyle = Value;
    update();
}

void TKCSettingsPanel::SetScrollStyle(TScrollStyle Value)
{
    if (Value == FScrollStyle)
        return;
    FScrollStyle = Value;
    update();
}

void TKCSettingsPanel::SetHiddenCanvas(TKHiddenCanvas* Canvas)
{
    // The canvas is not owned and must outlive its use here; null sends Hidden() back to the
    // panel's own canvas. The inexact EnsureSize only grows it, so other users of a shared canvas
    // keep their size.
    FHidden = Canvas;
    if (Canvas)
        Canvas->EnsureSize(width(), height(), false);
}

TKHiddenCanvas& TKCSettingsPanel::Hidden()
{
    if (FHidden)
        return *FHidden;
    if (!FOwnHidden)
        FOwnHidden = std::make_unique<TKHiddenCanvas>();
    return *FOwnHidden;
}

TCanvas& TKCSettingsPanel::FeedbackCanvas()
{
    TKHiddenCanvas& H = Hidden();
    H.EnsureSize(width(), height(), false);
    return H.GetBitmap().Canvas();
}

void TKCSettingsPanel::LayoutScrollBar()
{
    // Leaves one pixel around a bar 8 wide: a panel of 200 by 100 gives 191..199 by 1..99.
    // DrawContent places the bar by the same sums for its own rectangle.
    FVertBar->SetBounds(TRect(width() - 9, 1, width() - 1, height() - 1));
    FVertBar->SetPageSize(height());
}

int32_t TKCSettingsPanel::GetContentHeight() const
{
    int32_t H = 0;
    // Only the heights matter here, so the bands are laid out from 0 with no width.
    ForEachBand(*FItems, 0, 0, 0, false, [&H](TKCSPDisplayItem*, const TRect& Band) {
        H += Band.Height();
        return true;
    });
    return H;
}

TRect TKCSettingsPanel::ContentRect() const
{
    // The insets must match those in DrawContent, or clicks would land beside the painted bands.
    // With a bar 8 wide, a panel 200 wide has its content end at 191.
    TRect R(0, 0, width(), height());
    if (HasVertScrollBar())
        R.Right -= FVertBar->GetWidth() + 1;
    if (FIndentBorderStyle != ibsNone) {
        R.Left += 1;
        R.Top += 1;
        R.Bottom -= 1;
    }
    return R;
}

TKCSPDisplayItem* TKCSettingsPanel::ItemAtPos(int32_t X, int32_t Y, TRect& ItemRect)
{
    const TRect R = ContentRect();
    if (!PointInRect(R, TPoint(X, Y), false))
        return nullptr;
    TKCSPDisplayItem* Hit = nullptr;
    // Scrolling moves the first band above the content. With R.Top 1 and position 30, bands 20
    // high lie at -29..-9, -9..11 and 11..31, so Y = 11 hits the third.
    const int32_t Top = R.Top - (HasVertScrollBar() ? FVertBar->GetPosition() : 0);
    ForEachBand(*FItems, R.Left, Top, R.Right, false,
                [&](TKCSPDisplayItem* Item, const TRect& Band) {
                    // Rows are half-open: the last row of a band is not the next band's.
                    if (Y < Band.Top || Y >= Band.Bottom)
                        return true;
                    ItemRect = Band;
                    Hit = Item->ItemAtPos(ItemRect, X, Y);
                    // False ends the walk at the band found. When no band holds Y, ItemRect keeps
                    // its old value and the answer is null.
                    return false;
                });
    return Hit;
}

void TKCSettingsPanel::DoMouseDown(void* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                                   int32_t Y)
{
    TCanvas& Canvas = FeedbackCanvas();
    // A capture still open from an earlier press is ended first, while FCapturedRect still holds
    // its band; ItemAtPos below overwrites it.
    if (FCapturedItem) {
        TKCSPDisplayItem* Old = FCapturedItem;
        FCapturedItem = nullptr;
        Old->MouseUp(Sender, Button, Shift, Canvas, FCapturedRect, X, Y);
    }
    TKCSPDisplayItem* Item = ItemAtPos(X, Y, FCapturedRect);
    // MouseDown answers the item that takes the capture, or null for none, in which case the
    // scroll bar is tried.
    if (Item && Item->WantsMouse())
        FCapturedItem = Item->MouseDown(Sender, Button, Shift, Canvas, FCapturedRect, X, Y);
    if (!FCapturedItem) {
        FBarCaptured = HasVertScrollBar() && FVertBar->MouseDown(X, Y);
    } else {
        FBarCaptured = false;
    }
    update();
}

void TKCSettingsPanel::DoMouseMove(void* Sender, TShiftState Shift, int32_t X, int32_t Y)
{
    if (FCapturedItem) {
        // False means the item gives up the capture, so it receives neither further moves nor the
        // release.
        if (!FCapturedItem->MouseMove(Sender, Shift, FeedbackCanvas(), FCapturedRect, X, Y))
            FCapturedItem = nullptr;
        update();
        return;
    }
    if (FBarCaptured)
        FVertBar->MouseMove(X, Y);
}

void TKCSettingsPanel::DoMouseUp(void* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                                 int32_t Y)
{
    if (FCapturedItem) {
        TKCSPDisplayItem* Item = FCapturedItem;
        // Cleared before the call, so that code run from MouseUp already sees the press as
        // finished.
        FCapturedItem = nullptr;
        Item->MouseUp(Sender, Button, Shift, FeedbackCanvas(), FCapturedRect, X, Y);
        update();
    }
    if (FBarCaptured) {
        FVertBar->MouseUp();
        FBarCaptured = false;
    }
}

void TKCSettingsPanel::DrawIndentBorder(TCanvas& Canvas, const TRect& Rect)
{
    if (FIndentBorderStyle == ibsNone)
        return;
    Draw3DFrame(Canvas, Rect, FIndentBorderStyle == ibsRaised, false);
}

void TKCSettingsPanel::DrawContent(TCanvas& Canvas, const TRect& Rect)
{
    FVertBar->SetBounds(TRect(Rect.Right - 9, Rect.Top + 1, Rect.Right - 1, Rect.Bottom - 1));
    FVertBar->PageSize = Rect.Height();
    TRect R = Rect;
    if (FIndentBorderStyle != ibsNone) {
        R.Left += 1;
        R.Top += 1;
        R.Bottom -= 1;
    }
    // Without a bar the position goes back to 0, as ItemAtPos assumes, so the content starts at
    // the top.
    if (!HasVertScrollBar())
        FVertBar->ChangePosition(true, 0);
    else
        R.Right -= FVertBar->GetWidth() + 1;
    const int32_t Top = R.Top - FVertBar->GetPosition();
    int32_t End = Top;
    ForEachBand(*FItems, R.Left, Top, R.Right, false,
                [&](TKCSPDisplayItem* Item, const TRect& Band) {
                    // Every band is painted, even one scrolled out of view; R tells the item the
                    // content area.
                    Item->Paint(Canvas, R, Band);
                    End = Band.Bottom;
                    return true;
                });
    if (End < R.Bottom)
        FillRectColor(Canvas, TRect(R.Left, End, R.Right, R.Bottom), Color);
    // Max never drops below the end of the current page, so the position stays in range. Content
    // 500, position 100, page 300 gives 500; content 200, position 0, page 300 gives 300.
    FVertBar->Max = std::max(End - Top, FVertBar->GetPosition() + FVertBar->PageSize);
    if (HasVertScrollBar()) {
        // The bar strip and the border come after the bands, to cover anything an item drew there.
        FillRectColor(
            Canvas, TRect(Rect.Right - FVertBar->GetWidth() - 1, Rect.Top, Rect.Right, Rect.Bottom),
            clBtnFace);
        FVertBar->Paint(Canvas);
    }
    DrawIndentBorder(Canvas, Rect);
}

void TKCSettingsPanel::paintEvent(QPaintEvent*)
{
    TKHiddenCanvas& H = Hidden();
    H.EnsureSize(width(), height(), false);
    TBitmap& Bmp = H.GetBitmap();
    DrawContent(Bmp.Canvas(), TRect(0, 0, width(), height()));
    // The bitmap's painter is let go before the image is read.
    Bmp.Dormant();
    QPainter P(this);
    // The bitmap can be larger than the panel, so only the panel's part is copied.
    P.drawImage(QPoint(0, 0), Bmp.Image(), QRect(0, 0, width(), height()));
}

void TKCSettingsPanel::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    LayoutScrollBar();
    // The shared canvas is grown to the panel's far corner in its parent: at x 100 and width 200
    // it asks for 300. The panel's own canvas grows at the next paint.
    if (FHidden)
        FHidden->EnsureSize(x() + width(), y() + height(), false);
}

void TKCSettingsPanel::mousePressEvent(QMouseEvent* Event)
{
    const QPoint P = Event->position().toPoint();
    DoMouseDown(this, ButtonOf(Event->button()), ShiftOf(Event->modifiers(), Event->buttons()),
                P.x(), P.y());
}

void TKCSettingsPanel::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint P = Event->position().toPoint();
    DoMouseMove(this, ShiftOf(Event->modifiers(), Event->buttons()), P.x(), P.y());
}

void TKCSettingsPanel::mouseReleaseEvent(QMouseEvent* Event)
{
    const QPoint P = Event->position().toPoint();
    DoMouseUp(this, ButtonOf(Event->button()), ShiftOf(Event->modifiers(), Event->buttons()), P.x(),
              P.y());
}

void TKCSettingsPanel::wheelEvent(QWheelEvent* Event)
{
    if (!HasVertScrollBar())
        return;
    // One wheel notch is 120. Turning up by 240 gives 2 steps, which moves the position back by 30
    // with the default SmallChange.
    const int32_t Steps = Event->angleDelta().y() / 120;
    FVertBar->SetPosition(FVertBar->GetPosition() - Steps * SmallChange);
    Event->accept();
}
