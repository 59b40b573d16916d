/*
 * Turns a tree of tool-bar definitions into real Qt tool bars. The root's SyncCoolBar first
 * matches the number of bars in a cool bar to the number of definitions, then passes each bar to
 * BuildToolBar, which refills it from the definition's separators and buttons. A button stores its
 * command only by name; AddButton and BuildToolBar resolve that name through the controller found
 * by climbing to the root, so the root needs its controller before either runs. Generic edits
 * arrive by property index and end in the typed setters, which check values and send the change
 * notification.
 */
#include "appframework/mainwindow/KCToolbars.h"

#include "appframework/control/KActionControler.h"
#include "itemframework/menus/KCMenus.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/CoolBar.h"
#include "platform/graphics/ImageList.h"
#include "platform/core/QtText.h"
#include "platform/core/StringList.h"
#include "platform/widgets/ToolButton.h"

#include <QMenu>
#include <QToolBar>
#include <algorithm>

namespace {

// The rows stand in the same order as the enum from piFlatButtons to piShowHints, which continues
// from TKC::PropEnd. A new property needs a place in both, and a case in GetBool and SetBool.
constexpr TKCPropInfo ContainerProps[] = {
    {"TFB", "Flat Buttons", ptBoolean, psYesNo, 0},
    {"SHWC", "Show Captions", ptBoolean, psYesNo, 0},
    {"SHWI", "Show Images", ptBoolean, psYesNo, 0},
    {"TSH", "Show Hints", ptBoolean, psYesNo, 0},
};
// The type can be read and set as a number or as a name, so it is handled in both the number and
// the text accessors; the width is handled here only as a number.
constexpr TKCPropInfo SeperatorProps[] = {
    {"SEPT", "Type", ptListIndex, psInt16, 0},
    {"SEPW", "Width", ptNumber, psInt16, 0},
};
constexpr TKCPropInfo ButtonProps[] = {
    {"BUTC", "Button Caption", ptString, psPlainText, 0},
    {"BUTS", "Button Style", ptListIndex, psInt16, 0},
    {"BASN", "ActionStdName", ptString, psPlainText, 0},
    {"BMSN", "MenuStdName", ptString, psPlainText, 0},
};

// Indexed by the enum value, so the order must follow TKCTSeperatorType: "stSeperator" sits at 1
// because the enum value is 1.
const char* const SeperatorTypeNames[] = {"stDivider", "stSeperator"};
// Same rule for TCTButtonStyle. SetText passes the entry count as a literal 3, which has to grow
// with this table.
const char* const ButtonStyleNames[] = {"ctbsButton", "ctbsDropDown", "ctbsCheck"};

// The match is exact and case-sensitive. The -1 for an unknown name is passed straight to the type
// and style setters, which ignore it, so bad text leaves the old value in place.
int32_t IndexOfName(const char* const* Names, int32_t Count, const std::string& S)
{
    for (int32_t i = 0; i < Count; ++i)
        if (S == Names[i])
            return i;
    return -1;
}

} // namespace

static constexpr const TKCClassInfo* ContainersChildren[] = {&TKCTContainer::ClassInfo};
// BuildToolBar relies on this list: it casts a child that is not a separator to TKCTButton without
// a further test, so a third child class would need its own branch there.
static constexpr const TKCClassInfo* ContainerChildren[] = {&TKCTSeperator::ClassInfo,
                                                            &TKCTButton::ClassInfo};

KC_DEFINE_ITEM_CLASS(TKCTContainers, TKC,
                     {.ClassCode = 180,
                      .DisplayName = "Custom Toolbars",
                      .ImageIndex = 60,
                      .Options = ioNoDelete | ioNoReorder | ioNoDrag,
                      .PersistentCode = false,
                      .ChildClasses = ContainersChildren});
KC_DEFINE_ITEM_CLASS(TKCTContainer, TKC,
                     {.ClassCode = 181,
                      .DisplayName = "Toolbar",
                      .ImageIndex = 61,
                      .PersistentCode = false,
                      .Props = ContainerProps,
                      .ChildClasses = ContainerChildren});
KC_DEFINE_ITEM_CLASS(TKCTSeperator, TKCItem,
                     {.ClassCode = 182,
                      .DisplayName = "Seperator",
                      .ImageIndex = 62,
                      .PersistentCode = false,
                      .Props = SeperatorProps});
KC_DEFINE_ITEM_CLASS(TKCTButton, TKCItem,
                     {.ClassCode = 183,
                      .DisplayName = "Button",
                      .ImageIndex = 63,
                      .PersistentCode = false,
                      .Props = ButtonProps});

// ---- TKCTContainers

TKCTContainer* TKCTContainers::AddToolbar()
{
    return static_cast<TKCTContainer*>(AddChildOfClass(&TKCTContainer::ClassInfo));
}

// Works in three steps: count the tool bars, remove or add until the count fits, then build. With
// three bars and one definition, two bars are deleted and the remaining one is built.
void TKCTContainers::SyncCoolBar(TCoolBar* CoolBar, QToolBar* KeepToolBar, QToolBar* MenuBar)
{
    if (!CoolBar)
        return;
    // Gives null for a band whose control is not a QToolBar, so such bands are neither counted,
    // deleted nor built.
    auto barOf = [&](int32_t Band) {
        return qobject_cast<QToolBar*>(CoolBar->Band(Band)->Control());
    };
    int32_t n = 0;
    for (int32_t i = 0; i < CoolBar->BandCount(); ++i)
        if (QToolBar* bar = barOf(i); bar && bar != MenuBar)
            ++n;
    const int32_t wanted = GetCount();
    // The count drops on each pass even if no bar could be deleted. With no definitions and only
    // KeepToolBar left, n goes from 1 to 0 and the loop ends with that bar still there.
    for (; n > wanted; --n) {
        // Searching from the last band keeps the earlier bars. The search restarts after each
        // deletion, because the band indexes and the band count have changed by then.
        for (int32_t i = CoolBar->BandCount() - 1; i >= 0; --i) {
            QToolBar* bar = barOf(i);
            if (bar && bar != KeepToolBar && bar != MenuBar) {
                // The band goes before its control is freed, so the cool bar is not asked to drop
                // a band whose tool bar is already gone.
                CoolBar->DeleteBand(i);
                delete bar;
                break;
            }
        }
    }
    // The title is only a default; BuildToolBar replaces it when the definition has a name.
    for (; n < wanted; ++n) {
        auto* bar = new QToolBar(CoolBar);
        bar->setWindowTitle(QStringLiteral("Toolbar"));
        bar->setMovable(false);
        CoolBar->AddBand(bar);
    }
    // With no definition left, the kept tool bar stays as it is.
    int32_t next = 0;
    // Definitions are paired with tool bars, not with band numbers: next advances only on a bar
    // that qualifies. With the menu bar in band 0, definition 0 is built into band 1.
    for (int32_t i = 0; i < CoolBar->BandCount() && next < wanted; ++i)
        if (QToolBar* bar = barOf(i); bar && bar != MenuBar)
            static_cast<TKCTContainer*>(GetItem(next++))->BuildToolBar(bar);
}

// ---- TKCTContainer

TKActionControler* TKCTContainer::FindActionControler() const
{
    // Climbs the owner chain to the nearest root. The result is null if there is no root above, or
    // if the root has not been given a controller, and callers check for it.
    for (TKC* owner = GetOwner(); owner; owner = owner->GetOwner())
        if (owner->IsInstanceOf(&TKCTContainers::ClassInfo))
            return static_cast<TKCTContainers*>(owner)->GetActionControler();
    return nullptr;
}

TKCTSeperator* TKCTContainer::AddSeperator()
{
    auto* item = static_cast<TKCTSeperator*>(AddChildOfClass(&TKCTSeperator::ClassInfo));
    // A new separator starts as stDivider, so the other type has to be set explicitly.
    item->SetSeperatorType(stSeperator);
    item->SetName("Seperator");
    return item;
}

// The command is looked up before the child is created, so a refused name leaves the definition
// unchanged.
TKCTButton* TKCTContainer::AddButton(const std::string& ActionStdName)
{
    TKActionControler* controler = FindActionControler();
    TKActionControlerAction* entry = controler ? controler->FindEntry(ActionStdName) : nullptr;
    if (!entry || !entry->Customisable)
        return nullptr;
    auto* button = static_cast<TKCTButton*>(AddChildOfClass(&TKCTButton::ClassInfo));
    button->AssignAction(entry);
    return button;
}

// Can be called again on the same bar, since it clears the old tools first. The order inside
// matters: the bar's button style is set before the tools copy it, and the height is fixed only
// once the tools are complete.
void TKCTContainer::BuildToolBar(QToolBar* ToolBar)
{
    if (!ToolBar)
        return;
    ClearToolBar(ToolBar);
    // The bar's caption, as its window manager and the window's bar menu show it.
    if (!GetName().empty())
        ToolBar->setWindowTitle(ToQString(GetName()));
    TKActionControler* controler = FindActionControler();
    TImageList* images = ShowImages && controler ? controler->GetImages() : nullptr;
    if (images)
        ToolBar->setIconSize(QSize(images->Width(), images->Height()));
    // Without images the captions always show, whatever ShowCaptions says. The defaults, images on
    // and captions off, give icons only.
    ToolBar->setToolButtonStyle(!ShowImages    ? Qt::ToolButtonTextOnly
                                : ShowCaptions ? Qt::ToolButtonTextUnderIcon
                                               : Qt::ToolButtonIconOnly);
    ToolBar->setProperty("ShowImages", ShowImages);
    ToolBar->setProperty("Customizable", true);
    // An empty definition leaves a cleared bar whose height is not changed here.
    if (GetCount() == 0)
        return;
    // One tool per child, so index i means the same position in the definition and in the bar
    // throughout the loop.
    AddToolButtons(ToolBar, GetCount());
    int buttonHeight = 0;
    for (int32_t i = 0; i < GetCount(); ++i) {
        TKCItem* child = GetItem(i);
        TToolButton* tool = nullptr;
        if (child->IsInstanceOf(&TKCTSeperator::ClassInfo)) {
            auto* sep = static_cast<TKCTSeperator*>(child);
            tool = SetupToolButton(
                ToolBar, i, sep->GetSeperatorType() == stSeperator ? tbsSeparator : tbsDivider,
                nullptr, false, false);
            tool->setFixedWidth(sep->GetSeperatorWidth());
        } else {
            auto* button = static_cast<TKCTButton*>(child);
            const TCTButtonStyle style = button->GetButtonStyle();
            tool = SetupToolButton(ToolBar, i,
                                   style == ctbsDropDown ? tbsDropDown
                                   : style == ctbsCheck  ? tbsCheck
                                                         : tbsButton,
                                   nullptr, false, false);
            TKActionControlerAction* entry =
                controler ? controler->FindEntry(button->GetActionStdName()) : nullptr;
            // A name that cannot be resolved still gives a button with its caption, but with no
            // action, hint or menu.
            if (entry) {
                tool->SetAction(entry->Action);
                const std::string hint = entry->Action->Hint();
                // The tool tip takes the part before the bar character: "Exit|Closes the program"
                // gives "Exit". Without a bar, find returns npos and substr keeps the whole hint.
                tool->setToolTip(ToQString(hint.substr(0, hint.find('|'))));
                tool->SetShowHint(ShowHints);
                if (style == ctbsDropDown)
                    tool->setMenu(controler->FindPopupMenu(button->GetMenuStdName()));
            }
            // Comes after SetAction, so the button's stored caption has the last word over any
            // text taken from the action.
            tool->setText(ToQString(button->GetButtonCaption()));
        }
        tool->setAutoRaise(FlatButtons);
        tool->setToolButtonStyle(ToolBar->toolButtonStyle());
        // Measured after text, raise mode and style are set, because these affect the size hint.
        buttonHeight = std::max(buttonHeight, static_cast<QWidget*>(tool)->sizeHint().height());
    }
    // The tallest tool decides: with a height of 38 the bar becomes 40 when flat and 42 when
    // raised.
    ToolBar->setFixedHeight(buttonHeight + (FlatButtons ? 2 : 4));
}

// Notifies only on a real change, as the three setters below do. The setter touches no tool bar
// itself; BuildToolBar reads the flag when it next runs.
void TKCTContainer::SetFlatButtons(bool Value)
{
    if (Value != FlatButtons) {
        FlatButtons = Value;
        Notify(this, cfValue);
    }
}

void TKCTContainer::SetShowCaptions(bool Value)
{
    if (Value != ShowCaptions) {
        ShowCaptions = Value;
        Notify(this, cfValue);
    }
}

void TKCTContainer::SetShowImages(bool Value)
{
    if (Value != ShowImages) {
        ShowImages = Value;
        Notify(this, cfValue);
    }
}

void TKCTContainer::SetShowHints(bool Value)
{
    if (Value != ShowHints) {
        ShowHints = Value;
        Notify(this, cfValue);
    }
}

bool TKCTContainer::GetBool(int32_t Index)
{
    switch (Index) {
    case piFlatButtons:
        return FlatButtons;
    case piShowCaptions:
        return ShowCaptions;
    case piShowImages:
        return ShowImages;
    case piShowHints:
        return ShowHints;
    default:
        return TKC::GetBool(Index);
    }
}

// Goes through the setters rather than the fields, so an edit by index sends the same
// notification. Indexes not listed belong to the base class.
void TKCTContainer::SetBool(int32_t Index, bool Value)
{
    switch (Index) {
    case piFlatButtons:
        SetFlatButtons(Value);
        break;
    case piShowCaptions:
        SetShowCaptions(Value);
        break;
    case piShowImages:
        SetShowImages(Value);
        break;
    case piShowHints:
        SetShowHints(Value);
        break;
    default:
        TKC::SetBool(Index, Value);
    }
}

// ---- TKCTSeperator

void TKCTSeperator::SetSeperatorType(int32_t Value)
{
    // Rejecting other values here keeps SeperatorType a valid index into SeperatorTypeNames, which
    // GetText uses unchecked.
    if ((Value == stDivider || Value == stSeperator) && Value != SeperatorType) {
        SeperatorType = TKCTSeperatorType(Value);
        Notify(this, cfValue);
    }
}

void TKCTSeperator::SetSeperatorWidth(int32_t Value)
{
    if (Value == SeperatorWidth)
        return;
    // Clamped before the cast, so the value fits 16 bits: 100 is stored as 40 and 1 as 4.
    SeperatorWidth = int16_t(std::clamp(Value, 4, 40));
    Notify(this, cfValue);
}

long double TKCTSeperator::GetNumber(int32_t Index)
{
    if (Index == piType)
        return static_cast<long double>(SeperatorType);
    if (Index == piWidth)
        return SeperatorWidth;
    return TKCItem::GetNumber(Index);
}

void TKCTSeperator::SetNumber(int32_t Index, long double Value)
{
    // The limits lie one step outside the valid values 0 and 1. A huge number can thus be cast to
    // an integer and is still refused: 1000000 becomes 2, which the setter ignores.
    if (Index == piType)
        SetSeperatorType(int32_t(std::clamp<long double>(Value, -1, 2)));
    else if (Index == piWidth)
        SetSeperatorWidth(int32_t(std::clamp<long double>(Value, -32768, 32767)));
    else
        TKCItem::SetNumber(Index, Value);
}

std::string TKCTSeperator::GetText(int32_t Index)
{
    if (Index == piType)
        return SeperatorTypeNames[SeperatorType];
    return TKCItem::GetText(Index);
}

void TKCTSeperator::SetText(int32_t Index, const std::string& S)
{
    if (Index == piType)
        SetSeperatorType(IndexOfName(SeperatorTypeNames, 2, S));
    else
        TKCItem::SetText(Index, S);
}

void TKCTSeperator::GetChoices(int32_t Index, TStringList& Strings)
{
    if (Index != piType)
        return TKCItem::GetChoices(Index, Strings);
    // The list is replaced, not extended, and its order equals the enum's, so a position in it is
    // also the value SetNumber takes.
    Strings.Clear();
    for (const char* name : SeperatorTypeNames)
        Strings.Add(name);
}

// ---- TKCTButton

void TKCTButton::AssignAction(const TKActionControlerAction* Entry)
{
    if (!Entry)
        return;
    const std::string caption = Entry->Action->Caption();
    SetName(caption);
    SetButtonCaption(caption);
    SetActionStdName(Entry->Name);
    // The command's group serves as the menu name, which BuildToolBar hands to FindPopupMenu for
    // drop-down buttons.
    SetMenuStdName(Entry->Group);
    // Kinds other than check and drop-down become plain buttons.
    SetButtonStyle(Entry->Kind == akCheck      ? ctbsCheck
                   : Entry->Kind == akDropDown ? ctbsDropDown
                                               : ctbsButton);
}

void TKCTButton::SetButtonCaption(const std::string& Value)
{
    if (Value != ButtonCaption) {
        ButtonCaption = Value;
        Notify(this, cfValue);
    }
}

// Values outside the enum are dropped silently, which keeps the lookup in ButtonStyleNames within
// its three entries.
void TKCTButton::SetButtonStyle(int32_t Value)
{
    if (Value >= ctbsButton && Value <= ctbsCheck && Value != ButtonStyle) {
        ButtonStyle = TCTButtonStyle(Value);
        Notify(this, cfValue);
    }
}

void TKCTButton::SetActionStdName(const std::string& Value)
{
    if (Value != ActionStdName) {
        ActionStdName = Value;
        Notify(this, cfValue);
    }
}

void TKCTButton::SetMenuStdName(const std::string& Value)
{
    if (Value != MenuStdName) {
        MenuStdName = Value;
        Notify(this, cfValue);
    }
}

long double TKCTButton::GetNumber(int32_t Index)
{
    return Index == piStyle ? static_cast<long double>(ButtonStyle) : TKCItem::GetNumber(Index);
}

void TKCTButton::SetNumber(int32_t Index, long double Value)
{
    if (Index == piStyle)
        SetButtonStyle(int32_t(std::clamp<long double>(Value, -1, 3)));
    else
        TKCItem::SetNumber(Index, Value);
}

std::string TKCTButton::GetText(int32_t Index)
{
    switch (Index) {
    case piCaption:
        return ButtonCaption;
    case piStyle:
        return ButtonStyleNames[ButtonStyle];
    case piActionStdName:
        return ActionStdName;
    case piMenuStdName:
        return MenuStdName;
    default:
        return TKCItem::GetText(Index);
    }
}

void TKCTButton::SetText(int32_t Index, const std::string& S)
{
    switch (Index) {
    case piCaption:
        SetButtonCaption(S);
        break;
    case piStyle:
        // An unknown style name arrives as -1 and changes nothing.
        SetButtonStyle(IndexOfName(ButtonStyleNames, 3, S));
        break;
    case piActionStdName:
        SetActionStdName(S);
        break;
    case piMenuStdName:
        SetMenuStdName(S);
        break;
    default:
        TKCItem::SetText(Index, S);
    }
}

void TKCTButton::GetChoices(int32_t Index, TStringList& Strings)
{
    if (Index != piStyle)
        return TKCItem::GetChoices(Index, Strings);
    Strings.Clear();
    for (const char* name : ButtonStyleNames)
        Strings.Add(name);
}
