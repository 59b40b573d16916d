#pragma once

// TKCSPDisplayItem: one horizontal band of a settings panel. Display items are ordinary items
// (numbered properties, notifications, records); the panel lays them out top-down, paints them
// and hands them its mouse presses. The kinds are in KCSPItemKinds.h and KCSPSliderList.h,
// groups and splitters in KCSPGroups.h, the root with its builders in KCSPDisplayItems.h.

#include "itemframework/items/KC.h"
#include "platform/core/Types.h"

#include <cstdint>
#include <functional>
#include <string>

class TCanvas;
class TKCSPDisplayItem;

// OnClick and the more specific events of the kinds; Sender is the item.
using TKCSPItemEvent = std::function<void(TKCSPDisplayItem* Sender)>;

// The shared colour dialog the colour buttons open: true when the user confirmed a colour
// (Color then holds it). The application sets it; without one, the platform dialog is shown.
using TKCSPColorDialogFunc = std::function<bool(TColor& Color)>;
void SetSettingsColorDialog(TKCSPColorDialogFunc Func);
bool ExecuteSettingsColorDialog(TColor& Color);

// The empty-rectangle marker of layout routines.
constexpr TRect EmptyMarkerRect{-1, -1, -1, -1};

class TKCSPDisplayItem : public TKC {
    KC_ITEM_CLASS(TKCSPDisplayItem)
    enum : int32_t {
        piText = TKC::PropEnd,
        piDisplayHeight,
        piBackgroundColor,
        piTextAlignment,
        piTextColor,
        piTextSize,
        piTextFont,
        piTextBold,
        piTextItalic,
        piOuterBevel,
        piInnerBevel,
        piPPFName,
        piEventName,
        piVisible,
        PropEnd
    };

    TKCSPDisplayItem(TKC* Owner, int32_t UniqueCode, const std::string& Name);

    // Generic property access.
    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;
    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;
    void GetChoices(int32_t Index, TStringList& Strings) override;

    // The operations every kind may override.
    virtual int32_t GetDisplayHeight();
    virtual void SetText(const std::string& Value);
    // Ignored unless 0 <= Value < 400.
    virtual void SetDisplayHeight(int32_t Value);
    virtual void SetTextColor(TColor Value);
    virtual void SetTextFont(const std::string& Value);
    virtual void SetTextSize(int16_t Value);
    virtual void SetOuterBevel(uint8_t Value);
    virtual void SetInnerBevel(uint8_t Value);
    virtual void SetTextBold(bool Value);
    virtual void SetTextItalic(bool Value);
    // Whether the panel hands a press to the item.
    virtual bool WantsMouse() { return false; }
    // The push-button look: thick frame and pressed feedback.
    virtual bool IsPushButton() { return false; }
    // The item that owns (X, Y) within the band ItemRect; containers narrow ItemRect to the
    // band of the item they answer.
    virtual TKCSPDisplayItem* ItemAtPos(TRect& ItemRect, int32_t X, int32_t Y);
    virtual void Paint(TCanvas& Canvas, const TRect& ClipRect, const TRect& ItemRect);
    // The item that receives the following moves and the release; null: no capture. Canvas is
    // the window's, so feedback drawn there lasts until the next full paint.
    virtual TKCSPDisplayItem* MouseDown(void* Sender, TMouseButton Button, TShiftState Shift,
                                        TCanvas& Canvas, const TRect& ItemRect, int32_t X,
                                        int32_t Y);
    // True keeps the capture.
    virtual bool MouseMove(void* Sender, TShiftState Shift, TCanvas& Canvas, const TRect& ItemRect,
                           int32_t X, int32_t Y);
    virtual void MouseUp(void* Sender, TMouseButton Button, TShiftState Shift, TCanvas& Canvas,
                         const TRect& ItemRect, int32_t X, int32_t Y);

    // Outer and inner bevel, then the background fill; Rect shrinks to what is left.
    void DrawBevels(TCanvas& Canvas, TRect& Rect);

    void SetVisible(bool Value);
    void SetBackgroundColor(TColor Value);
    void SetTextAlignment(uint8_t Value);
    void SetPPFName(const std::string& Value);
    void SetEventName(const std::string& Value);

    bool GetVisible() const { return Visible; }
    const std::string& GetItemText() const { return Text; }
    int32_t GetStoredDisplayHeight() const { return DisplayHeight; }
    TColor GetBackgroundColor() const { return BackgroundColor; }
    uint8_t GetTextAlignment() const { return TextAlignment; }
    TColor GetTextColor() const { return TextColor; }
    const std::string& GetTextFont() const { return TextFont; }
    int16_t GetTextSize() const { return TextSize; }
    uint8_t GetOuterBevel() const { return OuterBevel; }
    uint8_t GetInnerBevel() const { return InnerBevel; }
    bool GetTextBold() const { return TextBold; }
    bool GetTextItalic() const { return TextItalic; }
    const std::string& GetPPFName() const { return PPFName; }
    const std::string& GetEventName() const { return EventName; }
    // The pixels of the text that did not fit its place at the last paint; 0 when it fitted.
    int32_t GetTextCut() const { return TextCut; }
    void ClearTextCut() { TextCut = 0; }

    TKCSPItemEvent OnClick;
    // Binds the band to a model object of the owner; not owned, not stored.
    void* UserData = nullptr;

protected:
    // The item's text in its own font, colour and alignment, vertically centred.
    void DrawItemText(TCanvas& Canvas, const TRect& Rect, int32_t Margin);
    void Changed() { Notify(this, cfValue); }
    void FireClick()
    {
        if (OnClick)
            OnClick(this);
    }

    bool Visible = true;
    std::string Text;
    int32_t DisplayHeight = 21;
    TColor BackgroundColor = clBtnFace;
    uint8_t TextAlignment = 2;
    TColor TextColor = clBlack;
    std::string TextFont = "Arial";
    int16_t TextSize = 8;
    uint8_t OuterBevel = 2;
    uint8_t InnerBevel = 1;
    bool TextBold = false;
    bool TextItalic = false;
    std::string PPFName;
    std::string EventName;
    int32_t TextCut = 0;
};

// The bands of a list of display items stacked from Top inside [Left, Right): Visit gets each
// display item with its band and answers false to stop. Hidden items (height 0) get the
// single-row band (Top, Top) when WithEmpty, else they are skipped.
void ForEachBand(const TKC& Container, int32_t Left, int32_t Top, int32_t Right, bool WithEmpty,
                 const std::function<bool(TKCSPDisplayItem*, const TRect&)>& Visit);
// Round to nearest, halves to even.
int32_t RoundSP(double Value);
