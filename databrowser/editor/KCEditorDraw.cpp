// Painting the property grid: caption row, rows with their name and value cells, the current
// row's bevel, the separators and the splitter.

#include "databrowser/editor/KCEditor.h"

#include "appframework/paint/DrawRoutines.h"
#include "appframework/paint/KScrollbar.h"
#include "itemframework/items/KCItem.h"
#include "platform/graphics/ImageList.h"

#include <algorithm>

namespace {

// Edges that only touch do not count: rows from 0 to 20 and from 20 to 40 do not meet.
bool Meets(const TRect& A, const TRect& B)
{
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// Colours and dates are stored as numbers too, but their text has no decimals to line up.
bool IsAlignedNumber(const TKCEDisplayLine& Line)
{
    return Line.PropType == ptNumber && Line.PropSubType != psColor && Line.PropSubType != psDate;
}

} // namespace

// Works in two passes over the lines: the first measures the values, the second paints the rows in
// view with those widths. The space below, the splitter and the base class's painting follow, each
// on top of what is already there.
void TKCEditor::DrawContent(TCanvas* Canvas, const TRect& Rect)
{
    if (!ValuesFresh)
        RefreshValues();
    TKScrollbar& bar = GetVertScrollBar();
    const int32_t captionRows = DoPaintCaption ? 1 : 0;
    // The caption counts as a row because it scrolls with the others: 10 lines and a caption at 18
    // pixels make 198. The range is set before the canvas is tested, so it is updated even when
    // nothing can be painted.
    bar.Max = (DisplayInfo->GetLineCount() + captionRows) * RowHeight;
    bar.SetPageSize(GetPageHeight());
    TCanvas* target = Canvas ? Canvas : GetPaintCanvas();
    if (!target)
        return;
    TCanvas& c = *target;
    c.Font = Font;

    TRect area = Rect;
    if (GetIndentBorderStyle() != ibsNone)
        area = TRect(area.Left + 1, area.Top + 1, area.Right - 1, area.Bottom - 1);
    if (HasVertScrollBar())
        area.Right = std::min(area.Right, GetClientRect().Right);
    const int32_t textDy = (RowHeight - c.TextHeight("0")) / 2;
    // The first row starts above the area by the scroll position: at position 30 with rows of 20,
    // the caption is out of view and the first line shows its lower half.
    TRect row(area.Left, area.Top - bar.GetPosition(), area.Right,
              area.Top - bar.GetPosition() + RowHeight);

    if (DoPaintCaption) {
        if (Meets(row, area)) {
            FillRectColor(c, row, Color);
            int32_t x = row.Left + 3;
            TKCItem* first = GetFirstItem();
            if (first && SmallImages) {
                DrawImageListItem(c, row.Left + 3,
                                  row.Top + (RowHeight - SmallImages->Height()) / 2, SmallImages,
                                  first->GetImageIndex());
                // The text starts 3 pixels after the image, which itself is 3 pixels in: a
                // 16-pixel image puts it at 22.
                x = row.Left + 2 * 3 + SmallImages->Width();
            }
            // A clear brush lets the text leave the filled background alone; it goes back to solid
            // for the fills that follow.
            c.Brush.Style = bsClear;
            c.TextOut(x, row.Top + textDy, GetCaptionText());
            c.Brush.Style = bsSolid;
            Draw3DFrame(c, row, true, false);
        }
        row.Top += RowHeight;
        row.Bottom += RowHeight;
    }

    int32_t widestFraction = 0;
    // Lines scrolled out of view are measured as well, so the decimal column does not shift while
    // scrolling.
    for (int32_t r = 1; r <= DisplayInfo->GetLineCount(); ++r) {
        TKCEDisplayLine* line = DisplayInfo->GetLine(r);
        line->ValueWidth = c.TextWidth(line->ValueText);
        if (AlignDecimals && IsAlignedNumber(*line)) {
            // The fraction includes the decimal character: "12.50" measures ".50", and a whole
            // number has a width of 0.
            const size_t at = line->ValueText.find(DecimalChar);
            line->FractionWidth = at == std::string::npos ? 0 : c.TextWidth(line->ValueText.substr(at));
            widestFraction = std::max(widestFraction, line->FractionWidth);
        }
    }

    const int32_t firstTop = row.Top;
    const int32_t current = GetCurrentRow();
    for (int32_t r = 1; r <= DisplayInfo->GetLineCount(); ++r) {
        const TKCEDisplayLine& line = *DisplayInfo->GetLine(r);
        if (Meets(row, area)) {
            const TRect name(row.Left, row.Top, Split, row.Bottom);
            const TRect value(Split, row.Top, row.Right, row.Bottom);
            FillRectColor(c, name, line.RowColor);
            FillRectColor(c, value, line.RowColor);
            c.Brush.Style = bsClear;
            c.TextRect(name, name.Left + 3, row.Top + textDy, line.DisplayName);
            int32_t offset = 0;
            if (AlignDecimals && IsAlignedNumber(line)) {
                // With the 3 pixels added below, the decimal character lands at Width() -
                // widestFraction - 5 in every aligned row, less the scroll bar if there is one.
                // With a width of 200 and a widest fraction of 20, a value 40 wide with a fraction
                // of 15 starts at 150 and has its decimal character at 175.
                offset = Width() + line.FractionWidth - line.ValueWidth - Split - widestFraction -
                         2 * 1 - 6;
                if (HasVertScrollBar())
                    offset -= bar.GetWidth();
            }
            // The row's font applies to its value only; without restoring it the next row's name
            // would be drawn in it.
            const TFont saved = c.Font;
            c.Font.Name = line.FontName.empty() ? saved.Name : line.FontName;
            c.Font.Color = line.FontColor;
            c.TextRect(value, Split + 3 + offset, row.Top + textDy, line.ValueText);
            c.Font = saved;
            c.Brush.Style = bsSolid;
            if (r == current) {
                // The frame reaches one pixel up, over the separator of the row above, which has
                // already been painted.
                Draw3DFrame(c, TRect(row.Left, row.Top - 1, row.Right + 1, row.Bottom), false, false);
                SetCanvasPen(c, clBlack, 1, pmCopy, psSolid);
                c.MoveTo(row.Right - 2, row.Top);
                c.LineTo(row.Left, row.Top);
                c.LineTo(row.Left, row.Bottom - 1);
            } else {
                SetCanvasPen(c, DisplayInfo->GetLineColor(), 1, pmCopy, psSolid);
                c.MoveTo(row.Left, row.Bottom - 1);
                c.LineTo(row.Right, row.Bottom - 1);
            }
        }
        // The position advances for rows out of view too, since it places the rows after them.
        row.Top += RowHeight;
        row.Bottom += RowHeight;
    }

    // Here row lies just below the last line, so this fills what the rows leave uncovered.
    if (row.Top < area.Bottom)
        FillRectColor(c, TRect(area.Left, std::max(row.Top, area.Top), area.Right, area.Bottom),
                      Color);

    if (DisplayInfo->GetLineCount() > 0) {
        // The bar is two pixels wide around Split and runs from the first line to the last,
        // leaving out the caption. It is clipped to the area and skipped when no line is in view.
        const TRect splitter(Split - 1, std::max(firstTop, area.Top), Split + 1,
                             std::min(row.Top, area.Bottom));
        if (splitter.Bottom > splitter.Top) {
            FillRectColor(c, splitter, clBtnFace);
            Draw3DFrame(c, splitter, false, false);
        }
    }
    // The base class gets the canvas actually used, since Canvas may be null, and the full Rect
    // with its border.
    TScrollingPaintPanel::DrawContent(target, Rect);
}
