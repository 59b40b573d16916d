/*
 * Declares three panel items that keep a value or a text and let the mouse change or scroll it.
 * The slider derives its geometry from the item rectangle alone, so painting and hit testing share
 * the same helpers. The list box and the memo keep a string list and give each scroll bar a
 * callback that repaints during a drag, using a canvas and rectangle remembered from the press.
 * The single-value setters ignore what they cannot accept, while the combined setters store with
 * little or no checking and notify once.
 */
#pragma once

// The display items with a value range: slider, list box and memo. The list box and the memo
// carry scroll bars of their own that they lay out and paint inside their band.

#include "appframework/settingspanel/KCSPDisplayItem.h"
#include "platform/core/StringList.h"

#include <memory>

class TKScrollbar;

class TKCSPDISlider : public TKCSPDisplayItem {
    KC_ITEM_CLASS(TKCSPDISlider)
    enum : int32_t {
        // Same order as the property table in the source file, with the maximum ahead of the
        // minimum.
        piMaximum = TKCSPDisplayItem::PropEnd,
        piMinimum,
        piPosition,
        piTickFrequency,
        PropEnd
    };
    TKCSPDISlider(TKC* Owner, int32_t UniqueCode, const std::string& Name);

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    bool WantsMouse() override { return true; }
    void Paint(TCanvas& Canvas, const TRect& ClipRect, const TRect& ItemRect) override;
    TKCSPDisplayItem* MouseDown(void* Sender, TMouseButton Button, TShiftState Shift,
                                TCanvas& Canvas, const TRect& ItemRect, int32_t X,
                                int32_t Y) override;
    bool MouseMove(void* Sender, TShiftState Shift, TCanvas& Canvas, const TRect& ItemRect,
                   int32_t X, int32_t Y) override;
    void MouseUp(void* Sender, TMouseButton Button, TShiftState Shift, TCanvas& Canvas,
                 const TRect& ItemRect, int32_t X, int32_t Y) override;

    // Only above Minimum; Position follows down.
    void SetMaximum(int32_t Value);
    // Only below Maximum; Position follows up.
    void SetMinimum(int32_t Value);
    // Only within Minimum..Maximum.
    void SetPosition(int32_t Value);
    // Takes any value; zero or less means no ticks.
    void SetTickFrequency(int32_t Value);
    // Stored unchecked (Maximum not below Min), one notification.
    void SetSliderValues(int32_t Min, int32_t Max, int32_t Position, int32_t TickFrequency);

    int32_t GetMinimum() const { return Minimum; }
    int32_t GetMaximum() const { return Maximum; }
    int32_t GetPosition() const { return Position; }
    int32_t GetTickFrequency() const { return TickFrequency; }

    // The part the thumb moves in. It depends on the rectangle only, hence static.
    static TRect TrackRect(const TRect& ItemRect);
    // Falls back to the left end when the range is empty or reversed.
    TRect ThumbRect(const TRect& ItemRect) const;
    // Maps a pointer position back to a value. The result is never below Minimum, even for a
    // reversed range.
    int32_t PositionFromX(const TRect& ItemRect, int32_t X) const;

private:
    void PaintTicks(TCanvas& Canvas, const TRect& Inner, const TRect& Track);

    // The setters keep Minimum < Maximum, but reading a record and SetSliderValues do not
    // guarantee it, nor that Position lies between them.
    int32_t Minimum = 0;
    int32_t Maximum = 100;
    int32_t Position = 0;
    int32_t TickFrequency = 20;
    // Meaningful only during a gesture; MouseDown sets it.
    int32_t PositionAtPress = 0;
};

class TKCSPDIListbox : public TKCSPDisplayItem {
    KC_ITEM_CLASS(TKCSPDIListbox)
    enum : int32_t { piItemHeight = TKCSPDisplayItem::PropEnd, piItemIndex, piListItems, PropEnd };
    TKCSPDIListbox(TKC* Owner, int32_t UniqueCode, const std::string& Name);
    // Declared here and defined in the source file, where TKScrollbar is a complete type.
    ~TKCSPDIListbox() override;

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    TStringList* GetStrings(int32_t Index) override;
    void SetStrings(int32_t Index, const TStringList& Strings) override;
    bool WantsMouse() override { return true; }
    void Paint(TCanvas& Canvas, const TRect& ClipRect, const TRect& ItemRect) override;
    TKCSPDisplayItem* MouseDown(void* Sender, TMouseButton Button, TShiftState Shift,
                                TCanvas& Canvas, const TRect& ItemRect, int32_t X,
                                int32_t Y) override;
    bool MouseMove(void* Sender, TShiftState Shift, TCanvas& Canvas, const TRect& ItemRect,
                   int32_t X, int32_t Y) override;
    void MouseUp(void* Sender, TMouseButton Button, TShiftState Shift, TCanvas& Canvas,
                 const TRect& ItemRect, int32_t X, int32_t Y) override;

    void SetItems(const TStringList& Strings);
    // Accepted -1..count-1.
    void SetItemIndex(int16_t Value);
    // Accepted 6..50.
    void SetItemHeight(int16_t Value);
    // The items come as one comma text. Height and index are stored unchecked; the height must not
    // be 0.
    void SetListValues(int16_t AItemHeight, int16_t AItemIndex, const std::string& CommaItems);
    // Call after the number of items changes. Reset also scrolls back to the first row.
    void UpdateScrollRange(bool Reset);

    const TStringList& GetItems() const { return Items; }
    int16_t GetItemIndex() const { return ItemIndex; }
    int16_t GetItemHeight() const { return ItemHeight; }
    TKScrollbar& GetScrollBar() { return *ScrollBar; }

private:
    void ScrollChanged(TKScrollbar* Sender);

    std::unique_ptr<TKScrollbar> ScrollBar;
    // True only between a press on the scroll bar and the release; a press on a row leaves it
    // false.
    bool Dragging = false;
    // Copy of the item rectangle at the press, since the bar's callback receives neither rectangle
    // nor canvas.
    TRect DragRect;
    // Borrowed from MouseDown and set back to null in MouseUp.
    TCanvas* DragCanvas = nullptr;
    // -1 means no selection. While a record is being read it may briefly point past the end of
    // Items, until SetItems checks it.
    int16_t ItemIndex = -1;
    int16_t ItemHeight = 12;
    TStringList Items;
};

class TKCSPDIMemo : public TKCSPDisplayItem {
    KC_ITEM_CLASS(TKCSPDIMemo)
    enum : int32_t { piLines = TKCSPDisplayItem::PropEnd, piRowHeight, PropEnd };
    TKCSPDIMemo(TKC* Owner, int32_t UniqueCode, const std::string& Name);
    ~TKCSPDIMemo() override;

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    TStringList* GetStrings(int32_t Index) override;
    void SetStrings(int32_t Index, const TStringList& Strings) override;
    bool WantsMouse() override { return true; }
    // These four overrides exist to discard the measured line width before passing the value on.
    void SetTextFont(const std::string& Value) override;
    void SetTextSize(int16_t Value) override;
    void SetTextBold(bool Value) override;
    void SetTextItalic(bool Value) override;
    void Paint(TCanvas& Canvas, const TRect& ClipRect, const TRect& ItemRect) override;
    TKCSPDisplayItem* MouseDown(void* Sender, TMouseButton Button, TShiftState Shift,
                                TCanvas& Canvas, const TRect& ItemRect, int32_t X,
                                int32_t Y) override;
    bool MouseMove(void* Sender, TShiftState Shift, TCanvas& Canvas, const TRect& ItemRect,
                   int32_t X, int32_t Y) override;
    void MouseUp(void* Sender, TMouseButton Button, TShiftState Shift, TCanvas& Canvas,
                 const TRect& ItemRect, int32_t X, int32_t Y) override;

    void SetLines(const TStringList& Strings);
    // Accepted 6..50; kept and stored, rows follow the text height.
    void SetRowHeight(int16_t Value);
    // Call after the lines change. It always returns the horizontal bar to 0 and forces a new
    // width measurement; ResetVert also scrolls to the first line.
    void UpdateScrollRanges(bool ResetVert);

    const TStringList& GetLines() const { return Lines; }
    int16_t GetRowHeight() const { return RowHeight; }
    // -1 until Paint has measured the text, so a caller cannot rely on a width right after a
    // change.
    int32_t GetLongestLine() const { return LongestLine; }
    TKScrollbar& GetVertBar() { return *VertBar; }
    TKScrollbar& GetHorzBar() { return *HorzBar; }

private:
    void ScrollChanged(TKScrollbar* Sender);

    // Counts in lines, with a page equal to the rows last drawn; HorzBar counts in pixels.
    std::unique_ptr<TKScrollbar> VertBar;
    std::unique_ptr<TKScrollbar> HorzBar;
    // At most one of the two flags is set by a press; MouseUp clears both.
    bool DraggingVert = false;
    bool DraggingHorz = false;
    TRect DragRect;
    TCanvas* DragCanvas = nullptr;
    TStringList Lines;
    int16_t RowHeight = 12;
    // Width in pixels of the widest line in the current font, or -1 when it has to be measured
    // again.
    int32_t LongestLine = -1;
};
