/*
 * Finds, adds and deletes menu items, and fills tool bars with buttons. AddMenuItem either binds
 * an entry to an action or gives it a caption and click event; AddMenuItems and AddCheckedMenuItem
 * build on it and set the tag. Tool buttons take two steps: CreateToolButton or AddToolButtons
 * makes them, then SetupToolButton gives one, chosen by index, its action and style.
 */
#include "itemframework/menus/KCMenus.h"

#include "platform/widgets/ToolButton.h"

#include <QAction>
#include <QToolBar>
#include <QWidgetAction>

namespace {

std::vector<std::string> SplitPath(const std::string& Path)
{
    std::vector<std::string> Parts;
    size_t From = 0;
    for (size_t At; (At = Path.find(';', From)) != std::string::npos; From = At + 1)
        Parts.push_back(Path.substr(From, At - From));
    // The rest after the last semicolon is a part even when empty: "File;Open" gives two parts,
    // and "File;" gives "File" and an empty one.
    Parts.push_back(Path.substr(From));
    return Parts;
}

bool IsBlank(const std::string& S)
{
    // Without the cast, bytes above 127 would be negative where char is signed, and would pass for
    // blanks.
    for (char C : S)
        if (static_cast<unsigned char>(C) > ' ')
            return false;
    return true;
}

} // namespace

QObject* GetMenuPathItem(QObject* Parent, const std::string& Path)
{
    if (Path.empty())
        return Parent;
    return GetMenuPathItemAt(Parent, SplitPath(Path), 0);
}

// Resolves one caption per call, then goes on below the entry it found or made. For "File;Recent"
// with only File present, File is reused, and Recent is appended to it and returned.
QObject* GetMenuPathItemAt(QObject* Parent, const std::vector<std::string>& Parts, size_t Depth)
{
    if (Depth >= Parts.size())
        return Parent;
    if (!IsMenuParent(Parent))
        return nullptr;
    QAction* Found = nullptr;
    const int32_t N = MenuItemCount(Parent);
    for (int32_t I = 0; I < N && !Found; ++I) {
        QAction* Item = MenuItemAt(Parent, I);
        if (!Item->isSeparator() && MenuItemCaption(Item) == Parts[Depth])
            Found = Item;
    }
    if (!Found)
        Found = InsertMenuItem(Parent, -1, Parts[Depth]);
    return GetMenuPathItemAt(Found, Parts, Depth + 1);
}

QAction* AddMenuItem(QObject* Parent, int32_t Index, QAction* Action, const std::string& Caption,
                     TMenuClickEvent OnClick)
{
    QAction* Item = InsertMenuItem(Parent, Index, Action ? std::string() : Caption);
    if (!Item)
        return nullptr;
    // With an action given, OnClick is not used. The caption is set after the binding, so that a
    // text given by the caller has the last word.
    if (Action) {
        BindMenuItemToAction(Item, Action, false);
        if (!Caption.empty())
            SetMenuItemCaption(Item, Caption);
    } else {
        SetMenuItemClick(Item, std::move(OnClick));
    }
    return Item;
}

void AddMenuItems(QObject* Parent, int32_t Index, QAction* Action, const TStringList& Items,
                  TMenuClickEvent OnClick, bool TagFromObjects)
{
    if (!IsMenuParent(Parent))
        return;
    // Settled before the loop, because the count grows with each item added. In a menu of 5, Index
    // 2 puts three new items at 2, 3 and 4, in list order; Index 5 appends them.
    const bool Insert = Index > 0 && Index < MenuItemCount(Parent);
    for (int32_t I = 0; I < Items.Count(); ++I) {
        QAction* Item = AddMenuItem(Parent, Insert ? Index + I : -1, Action, Items[I], OnClick);
        if (!Item)
            return;
        // An object stands for a number here (a code or an index the caller chose).
        SetMenuItemTag(Item,
                       TagFromObjects ? int32_t(reinterpret_cast<intptr_t>(Items.Objects(I))) : I);
    }
}

QAction* AddCheckedMenuItem(QObject* Parent, int32_t Index, QAction* Action,
                            const std::string& Caption, TMenuClickEvent OnClick, int32_t Tag,
                            bool Checked)
{
    QAction* Item = AddMenuItem(Parent, Index, Action, Caption, std::move(OnClick));
    if (Item) {
        SetMenuItemTag(Item, Tag);
        SetMenuItemChecked(Item, Checked);
    }
    return Item;
}

void DeleteMenuItemsFrom(QObject* Parent, int32_t FirstIndex)
{
    // Runs from the last item down, so that removing one does not shift the indexes still to come.
    // A negative FirstIndex empties the menu.
    for (int32_t I = MenuItemCount(Parent) - 1; I >= FirstIndex && I >= 0; --I)
        RemoveMenuItemAt(Parent, I);
}

TToolButton* CreateToolButton(QToolBar* ToolBar)
{
    if (!ToolBar)
        return nullptr;
    auto* B = new TToolButton(ToolBar);
    B->SetShowHint(true);
    ToolBar->addWidget(B);
    return B;
}

void ClearToolBar(QToolBar* ToolBar)
{
    if (!ToolBar)
        return;
    const QList<QAction*> Actions = ToolBar->actions();
    for (qsizetype I = Actions.size() - 1; I >= 0; --I) {
        auto* W = qobject_cast<QWidgetAction*>(Actions[I]);
        // Only tool buttons are taken out; separators and other widgets stay on the bar.
        if (!W || !qobject_cast<TToolButton*>(W->defaultWidget()))
            continue;
        ToolBar->removeAction(W);
        // The widget action owns the button and frees it with itself.
        delete W;
    }
}

void AddToolButtons(QToolBar* ToolBar, int32_t Count)
{
    for (int32_t I = 0; I < Count; ++I)
        CreateToolButton(ToolBar);
}

TToolButton* SetupToolButton(QToolBar* ToolBar, int32_t Index, TToolButtonStyle Style,
                             QAction* Action, bool Grouped, bool AllowAllUp)
{
    TToolButton* B = ToolButtonAt(ToolBar, Index);
    if (!B)
        return nullptr;
    // CreateToolButton switched hints on; a missing action or a hint of nothing but blanks
    // switches them off for this button.
    B->SetShowHint(Action && !IsBlank(ActionHint(Action)));
    B->SetAction(Action);
    B->SetStyle(Style);
    B->SetGrouped(Grouped);
    B->SetAllowAllUp(AllowAllUp);
    return B;
}
