#pragma once

// An item class with one property of every kind the property editor edits, a variant that
// supports null numbers, a container for them, and a window that holds an editor.

#include "BrowserTestItems.h"
#include "databrowser/editor/KCEditor.h"
#include "platform/core/StringList.h"
#include "tests/appframework/PaintPanelFixture.h"

#include <QWidget>
#include <map>

class TEdItem : public TKCItem {
    KC_ITEM_CLASS(TEdItem)
    enum : int32_t {
        piCount = TKCItem::PropEnd, // "CN" integer
        piWeight,                   // "WT" real, units "kg"
        piColour,                   // "CO"
        piDate,                     // "DT"
        piKind,                     // "KI" list index: Trout, Salmon, Eel
        piFlags,                    // "FL" flags: Wet, Cold, Dark
        piDone,                     // "OK" yes/no
        piNote,                     // "NO" plain string
        piFile,                     // "FN" file name
        piLink,                     // "LK" link
        piLinkClass,                // "LT" link type
        piLines,                    // "TX" text
        piSecret,                   // "HI" hidden number
        piFixed,                    // "RO" read-only number
        piBlob,                     // "BL" binary
        piButtonOnly,               // "EB" number with a dialog button only
        PropEnd
    };
    using TKCItem::TKCItem;

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;
    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;
    TKCItem* GetObject(int32_t Index) override;
    void SetObject(int32_t Index, TKCItem* Item) override;
    TKCItemClass GetClassRef(int32_t Index) override;
    void SetClassRef(int32_t Index, TKCItemClass Value) override;
    TStringList* GetStrings(int32_t Index) override;
    void SetStrings(int32_t Index, const TStringList& Strings) override;
    const uint8_t* GetBlob(int32_t Index, int32_t& Size) override;
    void SetBlob(int32_t Index, int32_t& Size, const uint8_t* Data) override;
    void GetChoices(int32_t Index, TStringList& Strings) override;

    std::map<int32_t, long double> Numbers;
    std::map<int32_t, std::string> Texts;
    bool Done = false;
    TKCItem* Link = nullptr;
    TKCItemClass LinkClass = nullptr;
    TStringList Lines;
    std::vector<uint8_t> Blob;
    // Link choices offered; empty offers every sibling by name.
    TKCItemList LinkChoices;
    // SetNumber of this index raises, as a setter that refuses a value does.
    int32_t FailingIndex = -1;
};

// Numbers may be null (-1).
class TEdNullItem : public TEdItem {
    KC_ITEM_CLASS(TEdNullItem)
    using TEdItem::TEdItem;
};

class TEdFolder : public TKC {
    KC_ITEM_CLASS(TEdFolder)
    using TKC::TKC;
};

// A window with an editor (300 x 400) connected to a test host, and a folder of items.
class EditorTest : public BrowserTest {
protected:
    void SetUp() override;
    void TearDown() override;
    TEdItem* AddItem(const std::string& Name, TKCItemClass Cls = &TEdItem::ClassInfo);
    // The row that shows property Index; 0 when none.
    int32_t RowOf(int32_t Index) const;
    TKCEDisplayLine& Line(int32_t Index) const;
    // Makes the row of Index current and types Text into the box (replacing it).
    void TypeInto(int32_t Index, const std::string& Text);
    // Sends a real key press and release to the edit box.
    void Key(int QtKey, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);

    std::unique_ptr<QWidget> Window;
    TKCEditor* Editor = nullptr;
    TTestHost Host;
    std::unique_ptr<TEdFolder> Root;
};
