/*
 * Declares a family of clickable panel items built up by inheritance. TKCSPDIBtn brings the push
 * button look and mouse handling, the icon and colour buttons derive from it, and the checked
 * button extends the colour button with a tick or radio state; the heading stands apart, directly
 * under TKCSPDisplayItem. Properties are reached by index through typed getters and setters, and a
 * class with properties of its own numbers them from the PropEnd it inherits. The Set methods
 * change private or protected state, while the public data fields are written directly.
 */
#pragma once

// The button-like display items: heading (or spacer), push button, icon button, colour
// button and the tick, radio or colour-tick button.

#include "appframework/settingspanel/KCSPDisplayItem.h"

class TImageList;

// Replaces only MouseDown; painting, WantsMouse and the other mouse handlers stay those of
// TKCSPDisplayItem.
class TKCSPDIHeading : public TKCSPDisplayItem {
    KC_ITEM_CLASS(TKCSPDIHeading)
    TKCSPDIHeading(TKC* Owner, int32_t UniqueCode, const std::string& Name);
    TKCSPDisplayItem* MouseDown(void* Sender, TMouseButton Button, TShiftState Shift,
                                TCanvas& Canvas, const TRect& ItemRect, int32_t X,
                                int32_t Y) override;
};

class TKCSPDIBtn : public TKCSPDisplayItem {
    KC_ITEM_CLASS(TKCSPDIBtn)
    using TKCSPDisplayItem::TKCSPDisplayItem;
    bool WantsMouse() override { return true; }
    // Unconditional here; the icon and colour buttons narrow it to one bevel combination.
    bool IsPushButton() override { return true; }
    void Paint(TCanvas& Canvas, const TRect& ClipRect, const TRect& ItemRect) override;
    TKCSPDisplayItem* MouseDown(void* Sender, TMouseButton Button, TShiftState Shift,
                                TCanvas& Canvas, const TRect& ItemRect, int32_t X,
                                int32_t Y) override;
    bool MouseMove(void* Sender, TShiftState Shift, TCanvas& Canvas, const TRect& ItemRect,
                   int32_t X, int32_t Y) override;
    void MouseUp(void* Sender, TMouseButton Button, TShiftState Shift, TCanvas& Canvas,
                 const TRect& ItemRect, int32_t X, int32_t Y) override;

protected:
    // The pressed and the released look, drawn straight onto the window canvas.
    static void DrawPressed(TCanvas& Canvas, const TRect& ItemRect);
    static void DrawReleased(TCanvas& Canvas, const TRect& ItemRect);
};

// TKCSPDIBtn adds no properties, so numbering from TKCSPDisplayItem::PropEnd leaves no gap.
class TKCSPDIIconBtn : public TKCSPDIBtn {
    KC_ITEM_CLASS(TKCSPDIIconBtn)
    enum : int32_t { piImageIndex = TKCSPDisplayItem::PropEnd, PropEnd };
    TKCSPDIIconBtn(TKC* Owner, int32_t UniqueCode, const std::string& Name);

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    // Worked out from the bevels at each call, so a bevel change counts at once: outer 2 with
    // inner 0 gives true, outer 1 with inner 0 gives false.
    bool IsPushButton() override { return OuterBevel == 2 && InnerBevel == 0; }
    virtual void GetImageRect(const TRect& Rect, TRect& ImageRect);
    void Paint(TCanvas& Canvas, const TRect& ClipRect, const TRect& ItemRect) override;
    TKCSPDisplayItem* MouseDown(void* Sender, TMouseButton Button, TShiftState Shift,
                                TCanvas& Canvas, const TRect& ItemRect, int32_t X,
                                int32_t Y) override;
    bool MouseMove(void* Sender, TShiftState Shift, TCanvas& Canvas, const TRect& ItemRect,
                   int32_t X, int32_t Y) override;
    void MouseUp(void* Sender, TMouseButton Button, TShiftState Shift, TCanvas& Canvas,
                 const TRect& ItemRect, int32_t X, int32_t Y) override;

    void SetImageIndex(int16_t Value);
    int16_t GetImageIndex16() const { return ImageIndex; }

    // Starts at -1, which is no position in a list counted from 0.
    int16_t ImageIndex = -1;
    // Not owned.
    const TImageList* Images = nullptr;
};

class TKCSPDIColorBtn : public TKCSPDIBtn {
    KC_ITEM_CLASS(TKCSPDIColorBtn)
    enum : int32_t { piColor = TKCSPDisplayItem::PropEnd, piBoxSize, PropEnd };
    TKCSPDIColorBtn(TKC* Owner, int32_t UniqueCode, const std::string& Name);

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    bool IsPushButton() override { return OuterBevel == 2 && InnerBevel == 0; }
    // The result comes back in BoxRect. The checked button overrides this, as it has a check box
    // to place as well.
    virtual void GetColorBoxRect(const TRect& Rect, TRect& BoxRect);
    virtual int32_t ColorHook() { return 0; }
    void Paint(TCanvas& Canvas, const TRect& ClipRect, const TRect& ItemRect) override;
    TKCSPDisplayItem* MouseDown(void* Sender, TMouseButton Button, TShiftState Shift,
                                TCanvas& Canvas, const TRect& ItemRect, int32_t X,
                                int32_t Y) override;
    bool MouseMove(void* Sender, TShiftState Shift, TCanvas& Canvas, const TRect& ItemRect,
                   int32_t X, int32_t Y) override;
    void MouseUp(void* Sender, TMouseButton Button, TShiftState Shift, TCanvas& Canvas,
                 const TRect& ItemRect, int32_t X, int32_t Y) override;

    void SetColor(TColor Value);
    // Accepted 8..100.
    void SetBoxSize(int16_t Value);
    // Both unchecked, one notification.
    void SetColorAndBoxSize(TColor Value, int16_t Size);
    TColor GetColor() const { return Color; }
    int16_t GetBoxSize() const { return BoxSize; }

    // This and the next three are plain public fields: assigning one runs no setter and so sends
    // no notification by itself. With the initial psClear pen no outline is drawn, so BoxPenColor
    // shows only after BoxPenStyle is changed.
    TColor BoxPenColor = 0;
    uint8_t BoxBrushStyle = 0; // bsSolid
    uint8_t BoxPenStyle = 5;   // psClear
    // 0 square, 1 ellipse, 2 triangle, 3 diamond.
    uint8_t BoxShape = 0;

protected:
    void PaintColorBox(TCanvas& Canvas, const TRect& Box);
    // Opens the colour dialog; true when another colour was confirmed and stored.
    bool ChooseColor();

    // SetColorAndBoxSize can store a size outside 8..100, so code that reads this field must not
    // count on that range.
    int16_t BoxSize = 12;
    TColor Color = clWhite;
};

// Takes over MouseDown and MouseMove from the colour button and replaces Paint and MouseUp.
class TKCSPDICheckedBtn : public TKCSPDIColorBtn {
    KC_ITEM_CLASS(TKCSPDICheckedBtn)
    enum : int32_t {
        // Continues after the colour button's own two: if TKCSPDisplayItem::PropEnd is N, piColor
        // is N, piBoxSize N+1, piChecked N+2 and piTickmarkPPFName N+5. A property added to the
        // colour button moves all of these up.
        piChecked = TKCSPDIColorBtn::PropEnd,
        piShowColorBox,
        piRadioStyle,
        piTickmarkPPFName,
        PropEnd
    };
    TKCSPDICheckedBtn(TKC* Owner, int32_t UniqueCode, const std::string& Name);

    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;
    std::string GetText(int32_t Index) override;
    // Declaring this overload hides the inherited SetText overloads by name; the using declaration
    // below makes them callable again.
    void SetText(int32_t Index, const std::string& S) override;
    using TKCSPDIColorBtn::SetText;

    void GetColorBoxRect(const TRect& Rect, TRect& BoxRect) override;
    virtual void GetCheckBoxRect(const TRect& Rect, TRect& BoxRect);
    void Paint(TCanvas& Canvas, const TRect& ClipRect, const TRect& ItemRect) override;
    void MouseUp(void* Sender, TMouseButton Button, TShiftState Shift, TCanvas& Canvas,
                 const TRect& ItemRect, int32_t X, int32_t Y) override;

    void SetChecked(bool Value);
    void SetShowColorBox(bool Value);
    void SetRadioStyle(bool Value);
    void SetTickmarkPPFName(const std::string& Value);
    // The three flags unchecked, one notification.
    void SetCheckState(bool Checked, bool ShowColorBox, bool RadioStyle);
    bool GetChecked() const { return Checked; }
    bool GetShowColorBox() const { return ShowColorBox; }
    bool GetRadioStyle() const { return RadioStyle; }
    const std::string& GetTickmarkPPFName() const { return TickmarkPPFName; }

    TKCSPItemEvent OnCheck;
    TKCSPItemEvent OnColorChange;

private:
    // Unchecks the other checked radio buttons of the item's radio group.
    void UncheckRadioGroup();

    // The defaults give an unticked tick button without a colour box; RadioStyle turns it into a
    // radio button.
    bool RadioStyle = false;
    bool Checked = false;
    bool ShowColorBox = false;
    std::string TickmarkPPFName;
};
