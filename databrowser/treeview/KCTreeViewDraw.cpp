// The tree view's painting: background, rows with connectors, expand boxes, images and
// captions, drop feedback, the quickbar strip and the scroll ranges.

#include "databrowser/treeview/KCTreeView.h"

#include "appframework/paint/DrawRoutines.h"
#include "appframework/paint/KScrollbar.h"
#include "itemframework/items/KC.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"

#include <algorithm>

namespace {

// The n-th owner of Item (0: Item itself).
TKCItem* NthOwner(TKCItem* Item, int32_t N)
{
    // Stops at null, so asking for more owners than there are gives null.
    for (int32_t i = 0; i < N && Item; ++i)
        Item = Item->GetOwner();
    return Item;
}

// An item without an owner is not a last child.
bool IsLastChild(const TKCItem* Item)
{
    const TKC* O = Item->GetOwner();
    return O && O->IsLast(Item);
}

} // namespace

int32_t TKCTreeView::ContentHeight()
{
    return TopMargin + RowCount() * RowHeight;
}

void TKCTreeView::UpdateVertRange()
{
    const int32_t content = ContentHeight();
    int32_t range = content + 2;
    const int32_t pos = VertPos();
    // When the content has shrunk below the scroll position, the range is stretched so that the
    // position stays inside it. With height 400, content 500 and position 300, 200 pixels are left
    // where 390 are wanted, so the range becomes 502 + 190 = 692.
    if (pos > 0 && content - pos < Height() - 10)
        range += Height() - 10 - (content - pos);
    SetVertRange(range);
}

// Must give the same right edge as DrawItemRow returns, since DrawContent mixes both in one
// maximum. The canvas must already have the view's font.
int32_t TKCTreeView::MeasureRow(TKCItem* Item, TCanvas& Canvas, int32_t X, int32_t RootDepth)
{
    const int32_t L = Item->GetDepth() - RootDepth;
    return X + (L + 1) * Indent + (SmallImages ? Indent : 0) + Canvas.TextWidth(Item->GetName());
}

void TKCTreeView::DrawExpandBox(TCanvas& Canvas, const TRect& Cell, bool Grey, TRect& Box,
                                bool Plus)
{
    const int32_t cx = (Cell.Left + Cell.Right) / 2;
    const int32_t cy = (Cell.Top + Cell.Bottom) / 2;
    const int32_t half = BoxSize / 2;
    // The right and bottom edges get one more pixel, so a BoxSize of 9 gives half = 4 and a box
    // exactly 9 wide, centred on the cell.
    Box = Rect(cx - half, cy - half, cx + half + 1, cy + half + 1);
    Canvas.Brush = TBrush{Grey ? TColor(0x808080) : TColor(0xFFFFFF), bsSolid, nullptr};
    Canvas.Pen = TPen{ColorConnectors, 1, psSolid, pmCopy};
    Canvas.Rectangle(Box);
    Canvas.Pen.Color = ColorText;
    Canvas.MoveTo(Box.Left + 2, cy);
    Canvas.LineTo(Box.Right - 2, cy);
    if (Plus) {
        Canvas.MoveTo(cx, Box.Top + 2);
        Canvas.LineTo(cx, Box.Bottom - 2);
    }
}

int32_t TKCTreeView::DrawItemRow(TKCItem* Item, TCanvas& Canvas, bool DrawStateImage,
                                 bool Modified, int32_t Y, int32_t X, int32_t RootDepth)
{
    // A row outside the visible height is measured but not painted; the lower limit is the one at
    // which DrawContent stops.
    if (Y + RowHeight <= 0 || Y >= Height() - 8)
        return MeasureRow(Item, Canvas, X, RootDepth);
    const int32_t L = Item->GetDepth() - RootDepth;
    int32_t left = X + L * Indent;
    const TRect cell = Rect(left, Y, left + Indent - ImageSpacing, Y + RowHeight);
    TKC* K = Item->AsContainer();
    const bool hasBox = K && K->GetCount() > 0;
    TRect box;
    // The horizontal connector runs up to the image or caption, or just to the left edge of the
    // expand box when there is one.
    int32_t lineEnd = left + Indent;
    if (hasBox) {
        const int32_t cx = (cell.Left + cell.Right) / 2;
        lineEnd = cx - BoxSize / 2;
    }
    if (FShowConnectingLines && L > 0) {
        Canvas.Pen = TPen{clBtnFace, 1, psSolid, pmCopy};
        // j = 1 is the item's own connector column, which ends at half height for a last child.
        // Larger j go left through the columns of its owners, where a line is needed only if that
        // owner has siblings further down. At L = 2, j = 2 tests the direct owner.
        for (int32_t j = 1; j <= L; ++j) {
            const int32_t x = X + (L - j) * Indent + Indent / 2;
            if (j == 1) {
                const int32_t bottom = IsLastChild(Item) ? Y + RowHeight / 2 : Y + RowHeight;
                DrawDottedVertLine(Canvas, Point(x, Y), Point(x, bottom));
            } else if (!IsLastChild(NthOwner(Item, j - 1))) {
                DrawDottedVertLine(Canvas, Point(x, Y), Point(x, Y + RowHeight));
            }
        }
        const int32_t x1 = X + (L - 1) * Indent + Indent / 2;
        DrawDottedHorzLine(Canvas, Point(x1, Y + RowHeight / 2), Point(lineEnd, Y + RowHeight / 2));
    }
    if (hasBox)
        DrawExpandBox(Canvas, cell, Item->HasOption(ioNoExpand), box, !K->IsExpanded());

    left += Indent;
    if (SmallImages) {
        const int32_t iy = Y + (RowHeight - SmallImages->Height()) / 2;
        const int32_t image = Item->GetImageIndex();
        // An index outside the list draws no image, but the caption keeps its indent, so the
        // captions stay aligned.
        if (image >= 0 && image < SmallImages->Count())
            SmallImages->Draw(Canvas, left, iy, image);
        // Image 0 is the mark for modified and is laid over the item's image. DrawContent asks for
        // it on root rows and for state images on the others, so a row gets one of the two at
        // most.
        if (Modified && SmallImages->Count() > 0)
            SmallImages->Draw(Canvas, left, iy, 0);
        const int32_t state = Item->GetStateImage();
        if (DrawStateImage && state >= 0 && state < SmallImages->Count())
            SmallImages->Draw(Canvas, left, iy, state);
        left += Indent;
    }

    const std::string name = Item->GetName();
    Canvas.Font = Font;
    if (Item->IsSelected()) {
        Canvas.Brush = TBrush{ColorSelBckGnd, bsSolid, nullptr};
        Canvas.Font.Color = ColorSelText;
    } else {
        // A clear brush lets the background show through behind the caption.
        Canvas.Brush = TBrush{clWhite, bsClear, nullptr};
        Canvas.Font.Color = ColorText;
    }
    Canvas.TextOut(left, Y + (RowHeight - TextHeight) / 2, name);

    if (Item == DropTarget && DropAllowed) {
        Canvas.Pen = TPen{clBlack, 1, psSolid, pmCopy};
        Canvas.Brush = TBrush{clBlack, bsSolid, nullptr};
        const int32_t q = QuickbarWidth();
        const int32_t bar = HasVertScrollBar() ? GetVertScrollBar().GetWidth() : 0;
        // A frame means dropping into this container, a line means inserting before or after this
        // row. Holding Shift gives the line even on a container.
        if (!ShiftHeld && K) {
            Canvas.FrameRect(Rect(q + 1, Y + 1, Width() - bar - 1, Y + RowHeight - 2));
        } else if (MoveCandidate || ShiftHeld) {
            const int32_t ly = InsertBefore ? Y + 1 : Y + RowHeight - 2;
            Canvas.MoveTo(q + 1, ly);
            Canvas.LineTo(Width() - bar - 2, ly);
        }
        // Draws a small plus sign beside the quickbar to show that the drop will copy.
        if (CopyHeld) {
            Canvas.MoveTo(q + 3, Y + 5);
            Canvas.LineTo(q + 8, Y + 5);
            Canvas.MoveTo(q + 5, Y + 3);
            Canvas.LineTo(q + 5, Y + 8);
        }
    }
    return left + Canvas.TextWidth(name);
}

void TKCTreeView::DrawQuickbar(TCanvas& Canvas, const TRect& Rect)
{
    const int32_t q = QuickbarWidth();
    DrawButtonFace(Canvas, ::Rect(Rect.Left + 1, Rect.Top + 1, Rect.Left + q + 1, Rect.Bottom - 1),
                   clBtnFace, true, false, false, bsSolid);
    if (!SmallImages || !QuickbarImages)
        return;
    for (size_t i = 0; i < QuickbarEntries.size(); ++i) {
        // An entry packs the image into its low 8 bits and the command into the 5 bits above:
        // 0x0203 is command 2 with image 3. Command 31 leaves its cell empty, and image 255 means
        // that just the command's own image is drawn.
        const uint32_t e = QuickbarEntries[i];
        const int32_t command = int32_t((e >> 8) & 0x1F);
        if (command == 31)
            continue;
        const int32_t image = int32_t(e & 0xFF);
        const int32_t x = Rect.Left + 5;
        const int32_t y = Rect.Top + 5 + int32_t(i) * CellHeight;
        if (image != 255)
            (command == 2 ? QuickbarImages : SmallImages)->Draw(Canvas, x, y, image);
        QuickbarImages->Draw(Canvas, x, y, command);
    }
}

void TKCTreeView::DrawContent(TCanvas* Canvas, const TRect& Rect)
{
    TCanvas* C = Canvas ? Canvas : GetPaintCanvas();
    if (!C)
        return;
    const int32_t q = QuickbarWidth();
    const TRect back = ::Rect(Rect.Left + q, Rect.Top, Rect.Right, Rect.Bottom);
    if (FSolidBackground) {
        C->Brush = TBrush{FBackgroundColor, bsSolid, nullptr};
        C->Pen = TPen{FBackgroundColor, 1, psSolid, pmCopy};
        C->Rectangle(back);
    } else {
        C->Brush = TBrush{FBackgroundColor, bsSolid, FCheckerBitmap.get()};
        C->FillRect(back);
        // Takes the checker pattern off the brush again, so that it does not get into later fills.
        C->Brush.Bitmap = nullptr;
    }
    const int32_t x0 = LeftMargin + q - HorzPos();
    int32_t largest = 0;
    if (!Roots.empty()) {
        C->Font = Font;
        int32_t indent = SmallImages ? SmallImages->Width() + ImageSpacing : 18;
        indent = std::max(indent, BoxSize + ImageSpacing);
        // Row widths depend on the indent, so a change makes the cached content width invalid.
        if (indent != Indent) {
            Indent = indent;
            FContentWidth = -1;
        }
        TextHeight = C->TextHeight("0");
        const auto& R = Rows();
        // Rows off the client area are measured once per row cache, not at every paint.
        if (FContentWidth < 0) {
            FContentWidth = 0;
            for (const TRow& Row : R)
                FContentWidth = std::max(
                    FContentWidth,
                    MeasureRow(Row.Item, *C, LeftMargin + q, Roots[size_t(Row.Node)]->Item->GetDepth()));
        }
        largest = FContentWidth;
        const int32_t pos = VertPos();
        // Starts one row early. With TopMargin 4, RowHeight 16 and position 100 this gives row 5,
        // whose y is -16, just above the client area.
        const int32_t first = std::max(0, (pos - TopMargin) / RowHeight - 1);
        for (size_t k = size_t(first); k < R.size(); ++k) {
            const int32_t y = TopMargin - pos + int32_t(k) * RowHeight;
            if (y >= Height() - 8)
                break;
            const TTVRegisteredNode& N = *Roots[size_t(R[k].Node)];
            const bool isRoot = R[k].Item == N.Item;
            const int32_t right = DrawItemRow(R[k].Item, *C, !isRoot, isRoot && N.IsModified(), y,
                                              x0, N.Item->GetDepth());
            // Rows are drawn shifted left by the scroll position, which is added back here to
            // compare with the unscrolled widths in the cache.
            largest = std::max(largest, right + HorzPos());
        }
    }
    // Painted after the rows, because rows scrolled to the left run underneath the strip.
    if (FShowQuickbar)
        DrawQuickbar(*C, Rect);
    // The measured widths include the quickbar, which does not scroll, so it is taken off.
    GetHorzScrollBar().Max = largest - q + 4;
    UpdateVertRange();
    TScrollingPaintPanel::DrawContent(C, Rect);
    if (Designing())
        C->TextOut(2, 2, objectName().toStdString());
}
