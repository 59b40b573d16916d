#pragma once

// The user's own tool bars as an item tree: a root of tool-bar definitions, each holding
// separators and buttons that name registered commands. A definition builds a real tool bar;
// the root makes a cool bar hold one tool bar per definition. The commands are looked up in the
// action controller that the root is given.

#include "itemframework/items/KC.h"

#include <cstdint>
#include <string>

class QToolBar;
class TCoolBar;
class TKActionControler;
class TKActionControlerAction;

enum TKCTSeperatorType : uint8_t { stDivider = 0, stSeperator = 1 };
enum TCTButtonStyle : uint8_t { ctbsButton = 0, ctbsDropDown = 1, ctbsCheck = 2 };

class TKCTContainer;

class TKCTContainers : public TKC {
    KC_ITEM_CLASS(TKCTContainers)
    using TKC::TKC;

    TKCTContainer* AddToolbar();
    // Makes the cool bar's tool bars (other than MenuBar) one per definition, in band order,
    // and builds each. KeepToolBar is never freed; MenuBar is never counted or touched.
    void SyncCoolBar(TCoolBar* CoolBar, QToolBar* KeepToolBar, QToolBar* MenuBar);

    // Not owned; the commands the buttons name are looked up in it.
    TKActionControler* GetActionControler() const { return FActionControler; }
    void SetActionControler(TKActionControler* Value) { FActionControler = Value; }

private:
    TKActionControler* FActionControler = nullptr;
};

class TKCTSeperator;
class TKCTButton;

class TKCTContainer : public TKC {
    KC_ITEM_CLASS(TKCTContainer)
    enum : int32_t {
        piFlatButtons = TKC::PropEnd,
        piShowCaptions,
        piShowImages,
        piShowHints,
        PropEnd
    };
    using TKC::TKC;

    TKCTSeperator* AddSeperator();
    // None, and nothing added, when the command is unknown or not customisable.
    TKCTButton* AddButton(const std::string& ActionStdName);
    // Rebuilds ToolBar from scratch from this definition.
    void BuildToolBar(QToolBar* ToolBar);

    bool GetFlatButtons() const { return FlatButtons; }
    void SetFlatButtons(bool Value);
    bool GetShowCaptions() const { return ShowCaptions; }
    void SetShowCaptions(bool Value);
    bool GetShowImages() const { return ShowImages; }
    void SetShowImages(bool Value);
    bool GetShowHints() const { return ShowHints; }
    void SetShowHints(bool Value);

    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;

    // The root's action controller; none outside a root.
    TKActionControler* FindActionControler() const;

private:
    bool FlatButtons = true;
    bool ShowCaptions = false;
    bool ShowImages = true;
    bool ShowHints = true;
};

class TKCTSeperator : public TKCItem {
    KC_ITEM_CLASS(TKCTSeperator)
    enum : int32_t { piType = TKCItem::PropEnd, piWidth, PropEnd };
    using TKCItem::TKCItem;

    TKCTSeperatorType GetSeperatorType() const { return SeperatorType; }
    // Only stDivider and stSeperator are taken.
    void SetSeperatorType(int32_t Value);
    int16_t GetSeperatorWidth() const { return SeperatorWidth; }
    // Kept within 4..40.
    void SetSeperatorWidth(int32_t Value);

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;
    void GetChoices(int32_t Index, TStringList& Strings) override;

private:
    TKCTSeperatorType SeperatorType = stDivider;
    int16_t SeperatorWidth = 10;
};

class TKCTButton : public TKCItem {
    KC_ITEM_CLASS(TKCTButton)
    enum : int32_t {
        piCaption = TKCItem::PropEnd,
        piStyle,
        piActionStdName,
        piMenuStdName,
        PropEnd
    };
    using TKCItem::TKCItem;

    // Takes caption, name, group and kind of a registered command; nothing for none.
    void AssignAction(const TKActionControlerAction* Entry);

    const std::string& GetButtonCaption() const { return ButtonCaption; }
    void SetButtonCaption(const std::string& Value);
    TCTButtonStyle GetButtonStyle() const { return ButtonStyle; }
    // Only 0..2 are taken.
    void SetButtonStyle(int32_t Value);
    const std::string& GetActionStdName() const { return ActionStdName; }
    void SetActionStdName(const std::string& Value);
    const std::string& GetMenuStdName() const { return MenuStdName; }
    void SetMenuStdName(const std::string& Value);

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;
    void GetChoices(int32_t Index, TStringList& Strings) override;

private:
    std::string ButtonCaption;
    TCTButtonStyle ButtonStyle = ctbsButton;
    std::string ActionStdName;
    std::string MenuStdName;
};
