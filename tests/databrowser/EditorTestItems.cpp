/*
 * Provides an item with a property of each kind the editor has to show, and the fixture that puts
 * an editor in a real window for tests to drive. TEdItem keeps its values in plain members, passes
 * unknown indices to TKCItem and notifies observers from its setters. The fixture's helpers
 * translate a property index to a display row, then type text or send keys to the edit box. SetUp
 * creates the window, editor and root folder; TearDown takes them apart in a fixed order.
 */
#include "EditorTestItems.h"

#include "itemframework/items/KCClassManager.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <cmath>

namespace {

// HI, RO and EB have the same type and style as CN and differ in their flag, so a difference in
// how the editor treats them comes from the flag.
constexpr TKCPropInfo EdProps[] = {
    {"CN", "Count", ptNumber, psInt32, 0},
    {"WT", "Weight", ptNumber, psDouble, 0, "kg"},
    {"CO", "Colour", ptNumber, psColor, 0},
    {"DT", "Date", ptNumber, psDate, 0},
    {"KI", "Kind", ptListIndex, psNone, 0},
    {"FL", "Flags", ptListIndex, psFlags, 0},
    {"OK", "Done", ptBoolean, psYesNo, 0},
    {"NO", "Note", ptString, psPlainText, 0},
    {"FN", "File", ptString, psFileName, 0},
    {"LK", "Link", ptLink, psNone, 0},
    {"LT", "Class", ptLinkType, psClass, 0},
    {"TX", "Lines", ptText, psNone, 0},
    {"HI", "Secret", ptNumber, psInt32, pfHidden},
    {"RO", "Fixed", ptNumber, psInt32, pfReadOnly},
    {"BL", "Blob", ptBinary, psNone, 0},
    {"EB", "Button", ptNumber, psInt32, pfEditButton},
};
constexpr const TKCClassInfo* EdFolderChildren[] = {&TEdItem::ClassInfo, &TEdNullItem::ClassInfo,
                                                    &TTestEntry::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TEdItem, TKCItem,
                     {.ClassCode = 3101, .DisplayName = "Fish Detail", .RegistryFlags = 4,
                      .Props = EdProps});
// Adds no properties of its own: it is a TEdItem with null support, where -1 is the null value.
KC_DEFINE_ITEM_CLASS(TEdNullItem, TEdItem,
                     {.ClassCode = 3102, .DisplayName = "Null Detail", .RegistryFlags = 4,
                      .NullSupported = true, .NullValue = -1});
KC_DEFINE_ITEM_CLASS(TEdFolder, TKC,
                     {.ClassCode = 3103, .DisplayName = "Editor Folder",
                      .ChildClasses = EdFolderChildren});

long double TEdItem::GetNumber(int32_t Index)
{
    // Accepts every index of this class, not only the numeric ones; GetText relies on this to read
    // the list index of piKind.
    if (Index >= piCount && Index < PropEnd)
        return Numbers[Index];
    return TKCItem::GetNumber(Index);
}

void TEdItem::SetNumber(int32_t Index, long double Value)
{
    // Tested before anything else, so a test can make any property refuse, inherited ones
    // included, with the stored value untouched.
    if (Index == FailingIndex)
        throw std::runtime_error("refused");
    if (Index >= piCount && Index < PropEnd) {
        // Only a changed number notifies. The other setters here notify on every call, even when
        // the value stays the same, which matters to a test that counts notifications.
        if (Numbers[Index] != Value) {
            Numbers[Index] = Value;
            Notify(this, cfValue);
        }
        return;
    }
    TKCItem::SetNumber(Index, Value);
}

std::string TEdItem::GetText(int32_t Index)
{
    switch (Index) {
    case piNote:
    case piFile:
        return Texts[Index];
    // The text is derived from the stored index: 1 gives "Salmon", while -1 or 3 is outside the
    // three choices and gives an empty string.
    case piKind: {
        TStringList choices;
        GetChoices(Index, choices);
        const int k = int(GetNumber(Index));
        return k >= 0 && k < choices.Count() ? choices[k] : "";
    }
    default:
        return TKCItem::GetText(Index);
    }
}

void TEdItem::SetText(int32_t Index, const std::string& S)
{
    if (Index == piNote || Index == piFile) {
        Texts[Index] = S;
        Notify(this, cfValue);
    } else
        TKCItem::SetText(Index, S);
}

bool TEdItem::GetBool(int32_t Index)
{
    return Index == piDone ? Done : TKCItem::GetBool(Index);
}
void TEdItem::SetBool(int32_t Index, bool Value)
{
    if (Index != piDone)
        return TKCItem::SetBool(Index, Value);
    Done = Value;
    Notify(this, cfValue);
}
TKCItem* TEdItem::GetObject(int32_t Index)
{
    return Index == piLink ? Link : TKCItem::GetObject(Index);
}
void TEdItem::SetObject(int32_t Index, TKCItem* Item)
{
    if (Index != piLink)
        return TKCItem::SetObject(Index, Item);
    Link = Item;
    Notify(this, cfValue);
}
TKCItemClass TEdItem::GetClassRef(int32_t Index)
{
    return Index == piLinkClass ? LinkClass : TKCItem::GetClassRef(Index);
}
void TEdItem::SetClassRef(int32_t Index, TKCItemClass Value)
{
    if (Index != piLinkClass)
        return TKCItem::SetClassRef(Index, Value);
    LinkClass = Value;
    Notify(this, cfValue);
}
TStringList* TEdItem::GetStrings(int32_t Index)
{
    return Index == piLines ? &Lines : TKCItem::GetStrings(Index);
}
void TEdItem::SetStrings(int32_t Index, const TStringList& Strings)
{
    if (Index != piLines)
        return TKCItem::SetStrings(Index, Strings);
    Lines.Assign(Strings);
    Notify(this, cfValue);
}
const uint8_t* TEdItem::GetBlob(int32_t Index, int32_t& Size)
{
    if (Index != piBlob)
        return TKCItem::GetBlob(Index, Size);
    Size = int32_t(Blob.size());
    // An empty vector's data() need not be null, so the empty case is answered with an explicit
    // null.
    return Blob.empty() ? nullptr : Blob.data();
}
void TEdItem::SetBlob(int32_t Index, int32_t& Size, const uint8_t* Data)
{
    if (Index != piBlob)
        return TKCItem::SetBlob(Index, Size, Data);
    // Null data empties the blob whatever Size says, since the length then counts as 0.
    Blob.assign(Data, Data + (Data ? Size : 0));
    Notify(this, cfValue);
}
void TEdItem::GetChoices(int32_t Index, TStringList& Strings)
{
    Strings.Clear();
    switch (Index) {
    case piKind:
        for (const char* s : {"Trout", "Salmon", "Eel"})
            Strings.Add(s);
        break;
    case piFlags:
        for (const char* s : {"Wet", "Cold", "Dark"})
            Strings.Add(s);
        break;
    case piLink:
        // Choices set by a test win and are listed with empty captions. Otherwise the owner's
        // children are offered by name, this item among them; with no owner the list stays empty.
        if (!LinkChoices.empty()) {
            for (TKCItem* item : LinkChoices)
                Strings.AddObject("", item);
        } else if (GetOwner())
            for (int32_t i = 0; i < GetOwner()->GetCount(); ++i)
                Strings.AddObject(GetOwner()->GetItem(i)->GetName(), GetOwner()->GetItem(i));
        break;
    case piLinkClass:
        // The list holds non-const object pointers, hence the cast.
        Strings.AddObject("Fish Detail", const_cast<TKCClassInfo*>(&TEdItem::ClassInfo));
        Strings.AddObject("Catch Entry", const_cast<TKCClassInfo*>(&TTestEntry::ClassInfo));
        break;
    default:
        TKCItem::GetChoices(Index, Strings);
    }
}

void EditorTest::SetUp()
{
    BrowserTest::SetUp();
    Window = std::make_unique<QWidget>();
    Window->resize(300, 400);
    // The window is the editor's parent and deletes it, so Editor is a plain pointer that is not
    // deleted by hand.
    Editor = new TKCEditor(Window.get());
    Editor->SetBounds(0, 0, 300, 400);
    Editor->ConnectAppControl(Host);
    Window->show();
    Window->activateWindow();
    (void)QTest::qWaitForWindowActive(Window.get());
    Root = NewItem<TEdFolder>(nullptr, 1, "Root");
}

void EditorTest::TearDown()
{
    // The order matters: the editor must still exist to be disconnected, it dies with the window,
    // and only then do the items it may be showing go, followed by the singletons.
    Editor->DisconnectAppControl();
    Window.reset();
    Root.reset();
    BrowserTest::TearDown();
}

TEdItem* EditorTest::AddItem(const std::string& Name, TKCItemClass Cls)
{
    // Cls must be TEdItem or a class derived from it, because the cast is not checked.
    auto* item = static_cast<TEdItem*>(Root->AddChild(Cls->ClassCode()));
    item->SetName(Name);
    return item;
}

int32_t EditorTest::RowOf(int32_t Index) const
{
    TKCEDisplayInfo& info = Editor->GetDisplayInfo();
    // Rows count from 1, which leaves 0 free to mean that the property has no row.
    for (int32_t row = 1; row <= info.GetLineCount(); ++row)
        if (info.GetLine(row)->PropIndex == Index)
            return row;
    return 0;
}

TKCEDisplayLine& EditorTest::Line(int32_t Index) const
{
    const int32_t row = RowOf(Index);
    // Throwing ends the test with the property's index in the message instead of using a line that
    // does not exist.
    if (row == 0)
        throw std::runtime_error("no row for property " + std::to_string(Index));
    return *Editor->GetDisplayInfo().GetLine(row);
}

void EditorTest::TypeInto(int32_t Index, const std::string& Text)
{
    // The row is selected first so that the edit box belongs to it. The text is then set whole,
    // without key events; use Key to send those.
    Editor->SelectRow(true, true, RowOf(Index));
    Editor->EditBox->setText(QString::fromUtf8(Text.c_str()));
}

void EditorTest::Key(int QtKey, Qt::KeyboardModifiers Modifiers)
{
    QTest::keyClick(Editor->EditBox, Qt::Key(QtKey), Modifiers);
}
