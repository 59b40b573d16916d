// The tree view's popup menu: built once, its visibility set by the menu options, its captions
// and states refreshed from the selection before it shows.

#include "databrowser/treeview/KCTreeView.h"
#include "databrowser/treeview/KCTreeView_p.h"

#include "appframework/control/KCConfigManager.h"
#include "appframework/control/KCExtAppControl.h"
#include "appframework/plugins/KCPluginManager.h"
#include "appframework/plugins/KSPluginApi.h"
#include "databrowser/search/KCSearchCriteria.h"
#include "databrowser/search/KCSearchManager.h"
#include "databrowser/treeview/KCTreeViewTexts.h"
#include "browserservices/KCSearchResult.h"
#include "itemframework/items/KC.h"
#include "itemframework/menus/KCBookmarkMenu.h"
#include "itemframework/records/KCCopyManager.h"
#include "platform/widgets/ColorDialog.h"
#include "platform/widgets/MenuItems.h"

#include <QAction>
#include <QMenu>
#include <map>


namespace {

std::string T(TKCTreeViewText Id)
{
    return LoadTreeViewText(Id);
}

// Appends an entry under Parent, which may be the menu itself or another entry. Callers that want
// a submenu leave OnClick empty, so no click handler is attached; otherwise the wrapper drops the
// action argument, which most handlers here have no use for.
QAction* Item(QObject* Parent, const std::string& Caption, std::function<void()> OnClick = {})
{
    QAction* A = InsertMenuItem(Parent, -1, Caption);
    if (OnClick)
        SetMenuItemClick(A, [OnClick](QAction*) { OnClick(); });
    return A;
}

QAction* Separator(QObject* Parent)
{
    QAction* A = InsertMenuItem(Parent, -1, "-");
    // Some styles write a separator's text beside its line.
    A->setText(QString());
    return A;
}

// Gives an empty string for a null plug-in or one without GetName. The buffer starts zeroed and
// the plug-in is told one byte less than its size, so a name that fills all 255 bytes is still
// terminated.
std::string PluginName(KSPlugin* P)
{
    char buf[256] = {};
    if (P && P->Vtbl && P->Vtbl->GetName)
        P->Vtbl->GetName(P, buf, int32_t(sizeof buf) - 1);
    return buf;
}

void ClearSubmenu(QAction* A)
{
    // Removing index 0 moves the later entries up, so the index stays valid until the count
    // reaches zero.
    while (MenuItemCount(A) > 0)
        RemoveMenuItemAt(A, 0);
}

// An entry that runs a command of its own must not open a submenu.
void DropSubmenu(QAction* A)
{
    // Passing false only looks for a submenu, so an entry without one is left as it is. The menu
    // is detached before it is deleted, so the action does not keep a pointer to a dead menu.
    if (QMenu* Sub = MenuItemSubmenu(A, false)) {
        A->setMenu(static_cast<QMenu*>(nullptr));
        delete Sub;
    }
}

// The submenu under Parent named by a ";"-separated category path, made on demand.
QObject* CategoryMenu(QObject* Parent, const std::string& Path)
{
    // Walks the path one part at a time, going one menu deeper for each. "A;;B" gives "A", then an
    // empty part that is skipped, then "B" inside "A". An empty path never enters the loop, and
    // the caller gets Parent back and adds its entry there.
    size_t start = 0;
    while (start < Path.size()) {
        size_t end = Path.find(';', start);
        if (end == std::string::npos)
            end = Path.size();
        const std::string part = Path.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        // Only an entry that already has a submenu counts as a match, so a plain command that
        // happens to carry the same caption is never turned into a category. Reusing the match
        // lets several classes of one category share a submenu.
        QAction* Found = nullptr;
        for (int32_t i = 0; i < MenuItemCount(Parent) && !Found; ++i)
            if (QAction* A = MenuItemAt(Parent, i); MenuItemCaption(A) == part && MenuItemSubmenu(A, false))
                Found = A;
        if (!Found) {
            Found = InsertMenuItem(Parent, -1, part);
            MenuItemSubmenu(Found, true);
        }
        Parent = Found;
    }
    return Parent;
}

} // namespace

// Null when there is no application control or it is of another type, since the cast of a null
// pointer is null too. UpdatePopup then leaves the bookmark submenu empty and disabled.
TKC* TreeViewBookmarksRoot()
{
    auto* A = dynamic_cast<TKCExtAppControl*>(TKAppControl::AccessInstance(0));
    return A ? A->BookmarksRoot : nullptr;
}

// The menu is built the first time it is switched on. Switching it off keeps the built menu, and
// contextMenuEvent checks the flag as well as the pointer.
void TKCTreeView::SetUsePopupMenu(bool On)
{
    FUsePopupMenu = On;
    if (On && !FPopupMenu)
        BuildPopupMenu();
}

// Creates the fixed entries and keeps their actions in Menu, so the other methods can reach them
// without searching. Those pointers refer into FPopupMenu, which is why both objects are replaced
// together. Tools, Plugins, Evaluate and Bookmarks start without entries because UpdatePopup fills
// them for each selection.
void TKCTreeView::BuildPopupMenu()
{
    FPopupMenu = std::make_unique<QMenu>();
    Menu = std::make_unique<TMenuRefs>();
    TMenuRefs& M = *Menu;
    QMenu* P = FPopupMenu.get();
    auto img = [this](QAction* A, int32_t I) { SetMenuItemImage(A, QuickbarImages, I); };

    M.Add = Item(P, T(tvAdd), [this] { AddChildren(0, 1); });
    img(M.Add, 0);
    M.AddMultiple = Item(P, T(tvAddMultiple), [this] { AddMultiple(0); });
    img(M.AddMultiple, 0);
    // This entry exists only if a properties dialog was set when the menu was built. It is the
    // reason the helper in UpdatePopup tests its action for null.
    if (PropertiesDialog)
        M.Properties = Item(P, T(tvPropertiesDlg), [this] { ShowProperties(); });
    M.SepAdd = Separator(P);
    M.Tools = Item(P, T(tvTools));
    img(M.Tools, 2);
    M.Plugins = Item(P, T(tvPlugins));
    img(M.Plugins, 13);
    M.ExportImport = Item(P, T(tvExportImport));
    M.Export = Item(M.ExportImport, T(tvExport), [this] { ExportSelected(); });
    M.Import = Item(M.ExportImport, T(tvImport), [this] { ImportSelected(); });
    Separator(M.ExportImport);
    M.ImportPkg = Item(M.ExportImport, T(tvImportPackage), [this] { ImportPackage(); });
    M.Find = Item(P, T(tvFind) + T(tvEllipsis), [this] { FindClick(); });
    M.FindNext = Item(P, T(tvFindNext), [this] { FindNextClick(); });
    M.Search = Item(P, T(tvSearch));
    M.AddToResults = Item(M.Search, T(tvAdd) + " " + T(tvToSearchResults),
                          [this] { AddToSearchResultsClick(); });
    M.Evaluate = Item(M.Search, T(tvEvaluateSearch));
    M.Bookmarks = Item(P, T(tvBookmarks));
    MenuItemSubmenu(M.Bookmarks, true);
    M.SepBookmarks = Separator(P);
    M.Copy = Item(P, T(tvCopy));
    M.CopyPlain = Item(M.Copy, T(tvCopy), [this] { CopySelection(TKCCopyManager::cmAnyClass); });
    M.CopySub = Item(M.Copy, T(tvCopyPlain) + " " + T(tvIncludingSubitems),
                     [this] { CopySelection(TKCCopyManager::cmWithChildren); });
    Separator(M.Copy);
    M.PropsToClip = Item(M.Copy, T(tvPropertiesToClipboard), [this] { PropertiesToClipboard(); });
    M.StructToClip = Item(M.Copy, T(tvStructureToClipboard), [this] { StructureToClipboard(); });
    M.Paste = Item(P, T(tvPaste));
    M.PasteInto = Item(M.Paste, T(tvInto), [this] { PasteIntoSelection(TKCCopyManager::pmInto); });
    M.PasteAs = Item(M.Paste, T(tvAsSubitemsIn),
                     [this] { PasteIntoSelection(TKCCopyManager::pmAsChildren); });
    Separator(M.Paste);
    M.PropsFromClip =
        Item(M.Paste, T(tvPropertiesFromClipboard), [this] { PropertiesFromClipboard(); });
    M.SepPaste = Separator(P);
    M.Sort = Item(P, T(tvSort));
    M.ByName = Item(M.Sort, T(tvByName), [this] { SortChildren(0); });
    img(M.ByName, 10);
    M.ByType = Item(M.Sort, T(tvByType), [this] { SortChildren(1); });
    img(M.ByType, 11);
    M.ByProp = Item(M.Sort, T(tvByProperty), [this] { SortChildren(2); });
    img(M.ByProp, 12);
    Separator(M.Sort);
    M.MoveTop = Item(M.Sort, T(tvMoveToTop), [this] { MoveToTop(); });
    img(M.MoveTop, 8);
    M.MoveUp = Item(M.Sort, T(tvMoveUp), [this] { MoveUp(); });
    img(M.MoveUp, 6);
    M.MoveDown = Item(M.Sort, T(tvMoveDown), [this] { MoveDown(); });
    img(M.MoveDown, 7);
    M.MoveBottom = Item(M.Sort, T(tvMoveToBottom), [this] { MoveToBottom(); });
    img(M.MoveBottom, 9);
    M.Selection = Item(P, T(tvSelection));
    M.Invert = Item(M.Selection, T(tvInvertSelection), [this] { SelectGroup(1); });
    img(M.Invert, 5);
    M.SameLevel = Item(M.Selection, T(tvSelectSameLevel), [this] { SelectGroup(0); });
    img(M.SameLevel, 3);
    M.FirstSub = Item(M.Selection, T(tvSelectFirstSubitem), [this] { SelectGroup(2); });
    img(M.FirstSub, 4);
    M.SepSelection = Separator(P);
    M.Options = Item(P, T(tvOptions));
    M.ShowQuickbar = Item(M.Options, T(tvShowQuickbar), [this] {
        // The quickbar draws from both image lists, so without either of them the click forces it
        // off instead of toggling.
        SetShowQuickbar(SmallImages && QuickbarImages ? !FShowQuickbar : false);
    });
    M.ShowHints = Item(M.Options, T(tvShowQuickbarHints),
                       [this] { FShowQuickbarHints = !FShowQuickbarHints; });
    M.ShowLines = Item(M.Options, T(tvShowConnectingLines),
                       [this] { SetShowConnectingLines(!FShowConnectingLines); });
    M.SelectAdded = Item(M.Options, T(tvSelectAddedChild),
                         [this] { FSelectAddedChild = !FSelectAddedChild; });
    M.AllowDragging = Item(M.Options, T(tvAllowDragging),
                           [this] { AllowDragAndDrop = !AllowDragAndDrop; });
    M.ShowNodes = Item(M.Options, T(tvShowNodes));
    MenuItemSubmenu(M.ShowNodes, true);
    M.BgColor = Item(M.Options, T(tvBackgroundColor));
    M.BgWindow = Item(M.BgColor, T(tvWindow), [this] { SetColorBckGndType(0); });
    M.BgButton = Item(M.BgColor, T(tvButton), [this] { SetColorBckGndType(1); });
    M.BgCustom = Item(M.BgColor, T(tvCustom), [this] { SetColorBckGndType(2); });
    Separator(M.BgColor);
    M.SetCustom = Item(M.BgColor, T(tvSetCustomColor), [this] {
        // Without a host, or with a host that has no colour dialog, the click does nothing. The
        // dialog starts from the current custom colour, and a cancelled dialog leaves that colour
        // as it was.
        TColorDialog* D = FHost ? FHost->GetColorDialog() : nullptr;
        if (!D)
            return;
        D->Color = FColorBackGroundCustom;
        if (D->Execute(this))
            SetColorBackGroundCustom(D->Color);
    });
    M.SepOptions = Separator(P);
    M.Delete = Item(P, T(tvDelete), [this] { DeleteSelected(); });
    img(M.Delete, 1);
    M.SepDelete = Separator(P);
    M.Help = Item(P, T(tvHelp), [this] { HelpClick(); });

    // The check marks under Options are refreshed each time that submenu opens, not in
    // UpdatePopup, so they also follow settings changed from elsewhere.
    QObject::connect(MenuItemSubmenu(M.Options, true), &QMenu::aboutToShow,
                     [this] { UpdateOptionsMenu(); });
    // These two come last because they work on the finished entries: the first fills ShowNodes,
    // the second hides whatever the current options exclude.
    RebuildShowNodesMenu();
    ApplyMenuOptions();
}

// Options set before the menu exists are only stored here; BuildPopupMenu applies them at its end.
void TKCTreeView::SetMenuOptions(uint32_t Value)
{
    if (Value == FMenuOptions)
        return;
    FMenuOptions = Value;
    ApplyMenuOptions();
}

void TKCTreeView::ApplyMenuOptions()
{
    if (!Menu)
        return;
    TMenuRefs& M = *Menu;
    const uint32_t o = FMenuOptions;
    // A set bit hides its entry, so options of 0 show everything. Two entries may share a bit:
    // 0x2000 takes away both Find and Find Next.
    auto show = [o](QAction* A, uint32_t Bit) {
        if (A)
            A->setVisible(!(o & Bit));
    };
    show(M.Add, 0x1);
    show(M.SepAdd, 0x1);
    show(M.AddMultiple, 0x2);
    show(M.Tools, 0x4);
    show(M.Plugins, 0x8);
    show(M.ExportImport, 0x10);
    show(M.Search, 0x20);
    show(M.Bookmarks, 0x40);
    show(M.Copy, 0x80);
    show(M.Paste, 0x100);
    show(M.Sort, 0x200);
    show(M.Selection, 0x400);
    show(M.Options, 0x800);
    show(M.SepOptions, 0x800);
    show(M.Delete, 0x1000);
    show(M.Find, 0x2000);
    show(M.FindNext, 0x2000);
    show(M.ShowQuickbar, 0x4000);
    show(M.ShowHints, 0x4000);
    show(M.AllowDragging, 0x8000);
    show(M.ShowNodes, 0x10000);
    show(M.SelectAdded, 0x20000);
    // A separator goes only when all the bits of its mask are set. 0x7C covers Tools, Plugins,
    // Export/Import, Search and Bookmarks; with options 0x3C Bookmarks is still visible, so the
    // line stays. 0x180 does the same for Copy and Paste, and 0x600 for Sort and Selection.
    M.SepBookmarks->setVisible((o & 0x7C) != 0x7C);
    M.SepPaste->setVisible((o & 0x180) != 0x180);
    M.SepSelection->setVisible((o & 0x600) != 0x600);
}

// Makes one entry for each root, in the order of Roots; UpdateOptionsMenu relies on that order to
// pair them by index. The click handler holds a raw pointer to a node owned by Roots, so this must
// run again whenever a root is added or removed, or an old entry could use a deleted node.
void TKCTreeView::RebuildShowNodesMenu()
{
    if (!Menu)
        return;
    ClearSubmenu(Menu->ShowNodes);
    for (auto& N : Roots) {
        TTVRegisteredNode* Node = N.get();
        QAction* A = Item(Menu->ShowNodes, NameInCaption(Node->Item->GetName()),
                          [this, Node] { SetRootShown(Node, !Node->Shown); });
        // A root that may not be hidden still appears with its check mark, but cannot be clicked.
        A->setEnabled(Node->CanHide);
        SetMenuItemChecked(A, Node->Shown);
    }
}

// Uses Menu without testing it, which holds because its signal comes from a submenu that exists
// only after BuildPopupMenu has run.
void TKCTreeView::UpdateOptionsMenu()
{
    TMenuRefs& M = *Menu;
    M.ShowQuickbar->setEnabled(SmallImages && QuickbarImages);
    SetMenuItemChecked(M.ShowQuickbar, FShowQuickbar);
    SetMenuItemChecked(M.ShowHints, FShowQuickbarHints);
    SetMenuItemChecked(M.ShowLines, FShowConnectingLines);
    SetMenuItemChecked(M.SelectAdded, FSelectAddedChild);
    SetMenuItemChecked(M.AllowDragging, AllowDragAndDrop);
    // Entry i belongs to root i. The loop stops at the shorter of the two lists, and captions are
    // read again because a root may have been renamed since the entries were made.
    for (int32_t i = 0; i < MenuItemCount(M.ShowNodes) && size_t(i) < Roots.size(); ++i) {
        QAction* A = MenuItemAt(M.ShowNodes, i);
        SetMenuItemCaption(A, NameInCaption(Roots[size_t(i)]->Item->GetName()));
        SetMenuItemChecked(A, Roots[size_t(i)]->Shown);
    }
    SetMenuItemChecked(M.BgWindow, FColorBckGndType == 0);
    SetMenuItemChecked(M.BgButton, FColorBckGndType == 1);
    SetMenuItemChecked(M.BgCustom, FColorBckGndType == 2);
}

// Must run before the popup is shown, as contextMenuEvent does. The first selected item decides
// most entries; the whole selection is consulted where the action touches every item, such as
// deleting, moving down and pasting.
void TKCTreeView::UpdatePopup()
{
    if (!Menu)
        return;
    TMenuRefs& M = *Menu;
    const uint32_t o = FMenuOptions;
    // This is bit 19: entries that are disabled are hidden instead of greyed.
    const bool hideDisabled = o & 0x80000;
    // Enabled state, and visible again unless the entry's own bit (or bit 19) hides it.
    auto set = [o, hideDisabled](QAction* A, bool On, uint32_t Bit = 0, bool Never19 = false) {
        if (!A)
            return;
        // With options 0x81000, Delete is hidden by its own bit 0x1000 even when it is enabled. A
        // disabled Move Up is hidden by bit 19, while a disabled By Name stays visible in grey
        // because it passes Never19.
        A->setEnabled(On);
        A->setVisible(!(Bit && (o & Bit)) && (On || !hideDisabled || Never19));
    };
    const TKCItemList Sel = GetSelection();
    // With nothing selected, U, K and O are all null, so each condition below tests them before
    // using them.
    TKCItem* U = Sel.empty() ? nullptr : Sel.front();
    TKC* K = U ? U->AsContainer() : nullptr;
    TKC* O = U ? U->GetOwner() : nullptr;
    TKCConfigManager* C = TKCConfigManager::Instance();
    // The selection's name as it goes into captions.
    const std::string N = !U ? "<" + T(tvNone) + ">"
                          : Sel.size() == 1 ? NameInCaption(U->GetName())
                                            : std::to_string(Sel.size()) + " " + T(tvItems);

    // 1. Delete.
    bool canDelete = U != nullptr;
    // One item that may not be deleted disables the entry for the whole selection. An empty
    // selection skips the loop and keeps the false it started with.
    for (TKCItem* I : Sel)
        canDelete = canDelete && C->CanDeleteItem(I);
    SetMenuItemCaption(M.Delete, T(tvDeleteAmp) + " " + N);
    set(M.Delete, canDelete, 0x1000);

    // 2. Add and Add Multiple.
    DropSubmenu(M.Add);
    DropSubmenu(M.AddMultiple);
    // Both entries change shape with the selection: a direct command for a single class, a submenu
    // for several. The old click handler is removed first, or an entry that now opens a submenu
    // would keep the command of the previous selection.
    SetMenuItemClick(M.Add, {});
    SetMenuItemClick(M.AddMultiple, {});
    const bool canAdd = K && !K->HasOption(ioNoAdd) && K->AddableClassCount() > 0;
    // With a single addable class, the entry names that class and adds it directly, as index 0.
    if (canAdd && K->AddableClassCount() == 1) {
        const std::string kind = NameInCaption(K->GetAddableClass(0)->GetClassDisplayName());
        SetMenuItemCaption(M.Add, T(tvAddAmp) + " " + kind);
        SetMenuItemCaption(M.AddMultiple, T(tvAddMultipleAmp) + " " + kind + "(s)");
        SetMenuItemClick(M.Add, [this](QAction*) { AddChildren(0, 1); });
        SetMenuItemClick(M.AddMultiple, [this](QAction*) { AddMultiple(0); });
    } else if (canAdd) {
        SetMenuItemCaption(M.Add, T(tvAddAmp));
        SetMenuItemCaption(M.AddMultiple, T(tvAddMultipleAmp));
        // The handlers keep the index i, not the class. It refers to the class list of the
        // container selected now, which is why the entries are made anew for every popup.
        for (int32_t i = 0; i < K->AddableClassCount(); ++i) {
            TKCItemClass Cls = K->GetAddableClass(i);
            const std::string kind = NameInCaption(Cls->GetClassDisplayName());
            const bool allowed = C->CanAdd(Cls);
            // Classes of the same category land in one submenu, which the first of them creates. A
            // class that may not be added is still listed, disabled or hidden according to bit 19.
            QAction* A = Item(CategoryMenu(M.Add, Cls->GetClassCategory()), T(tvAdd) + " " + kind,
                              [this, i] { AddChildren(i, 1); });
            set(A, allowed);
            QAction* B = Item(CategoryMenu(M.AddMultiple, Cls->GetClassCategory()),
                              T(tvAddMultiple) + " " + kind + "(s)", [this, i] { AddMultiple(i); });
            set(B, allowed);
        }
    } else {
        SetMenuItemCaption(M.Add, T(tvAdd));
        SetMenuItemCaption(M.AddMultiple, T(tvAddMultiple));
    }
    set(M.Add, canAdd, 0x1);
    set(M.AddMultiple, canAdd, 0x2);

    // 3. Find.
    const bool canFind = U && !(o & 0x2000);
    set(M.Find, canFind, 0x2000);
    set(M.FindNext, canFind && !LastFindText.empty(), 0x2000);

    // 4. Search.
    ClearSubmenu(M.Evaluate);
    // The saved searches are listed anew each time, and each entry passes its position in the
    // criteria list to EvaluateSearchClick.
    TKCSearchCriteria* Specs = TKCSearchManager::Instance()->GetCriteria();
    for (int32_t i = 0; i < Specs->GetCount(); ++i)
        Item(M.Evaluate, NameInCaption(Specs->GetItem(i)->GetName()),
             [this, i] { EvaluateSearchClick(i); });
    set(M.Evaluate, Specs->GetCount() > 0);
    // The entry is disabled when the first selected item is itself a search result or a list of
    // results, so results are not collected into results.
    SetMenuItemCaption(M.AddToResults, T(tvAdd) + " " + N + " " + T(tvToSearchResults));
    set(M.AddToResults, U && !dynamic_cast<TKCSearchResult*>(U) &&
                            !dynamic_cast<TKCSearchResults*>(U));

    // 5. Bookmarks.
    ClearSubmenu(M.Bookmarks);
    // When there is a root, the "add to" entry is always created, so Bookmarks is enabled even if
    // no bookmark exists yet.
    if (TKC* BR = TreeViewBookmarksRoot()) {
        QAction* AddTo = Item(M.Bookmarks, T(tvAddToBookmarks));
        // The handler keeps the root's code, not its pointer. The groups built below pass their
        // menu tag to the same method, so both routes identify a group by number.
        const int32_t rootCode = BR->GetUniqueCode();
        Item(AddTo, T(tvAddBookmark), [this, rootCode] { AddToBookmarkGroupClick(rootCode); });
        Separator(AddTo);
        Separator(M.Bookmarks);
        // The bookmark tree is put into the menu twice: here its entries jump to a bookmark, and
        // under AddTo they choose the group that receives a new one.
        BuildBookmarkMenu(BR, M.Bookmarks, false,
                          [this](QAction* A) { GoToBookmark(MenuItemTag(A)); }, false, SmallImages);
        BuildBookmarkMenu(BR, AddTo, false,
                          [this](QAction* A) { AddToBookmarkGroupClick(MenuItemTag(A)); }, true,
                          SmallImages);
    }
    set(M.Bookmarks, MenuItemCount(M.Bookmarks) > 0, 0x40);

    // 6. Export and import.
    SetMenuItemCaption(M.Export, T(tvExport) + " " + N + "...");
    SetMenuItemCaption(M.Import, T(tvImport) + " " + N + "...");
    // Both import entries share this test. It needs the view's own permission, a connection and
    // the configuration's consent for the first selected item.
    const bool canImport = AllowImport && U && FConnected && C->CanImportItem(U);
    set(M.Export, AllowExport && U && FConnected && C->CanExportItem(U));
    set(M.Import, canImport);
    set(M.ImportPkg, canImport);

    // 7. Sort and move.
    const bool sortable = K && K->GetCount() >= 2 && !K->HasOption(ioNoReorder) &&
                          C->CanSort(&U->ClassType());
    set(M.ByName, sortable, 0, true);
    set(M.ByType, sortable && K->AddableClassCount() > 1);
    set(M.ByProp, sortable);
    // Sorting above concerns the children of the selected container; moving concerns the item's
    // place within its owner, so here the owner must allow reordering. A root item without an
    // owner cannot be moved.
    const bool B = O && !O->HasOption(ioNoReorder) && C->CanSort(&U->ClassType());
    // The first selected item decides moving up and the last decides moving down. With items 2 to
    // 4 of five selected, up is allowed because 2 > 0, and down is not because 4 < 4 fails.
    const bool up = B && U->GetIndex() > 0;
    const bool down = B && Sel.back()->GetIndex() < O->GetCount() - 1;
    set(M.MoveUp, up);
    set(M.MoveTop, up);
    set(M.MoveDown, down);
    set(M.MoveBottom, down);

    // 8. Copy.
    SetMenuItemCaption(M.CopyPlain, T(tvCopy) + " " + N);
    SetMenuItemCaption(M.CopySub, T(tvCopyPlain) + " " + N + " " + T(tvIncludingSubitems));
    set(M.CopyPlain, U != nullptr);
    set(M.CopySub, SelectedContainerWithChildren(Sel));
    set(M.StructToClip, Sel.size() == 1, 0, true);
    set(M.PropsToClip, true);
    set(M.PropsFromClip, true);

    // 9. Paste.
    TKCCopyManager* CM = TKCCopyManager::Instance();
    const int32_t count = CM->Count();
    if (count == 0) {
        set(M.PasteInto, false);
        set(M.PasteAs, false);
    } else {
        // A single copied item is named in the caption, several are counted. Whether pasting is
        // allowed is asked separately for each of the two modes and for the whole selection, so
        // one entry may be enabled without the other.
        const std::string P = count == 1 ? NameInCaption(CM->GetLastName())
                                         : std::to_string(count) + " " + T(tvItems);
        std::string into = P + " " + T(tvInto) + " " + N;
        if (CM->GetMode() == TKCCopyManager::cmWithChildren)
            into += " " + T(tvAppend);
        SetMenuItemCaption(M.PasteInto, into);
        SetMenuItemCaption(M.PasteAs, P + " " + T(tvAsSubitemsIn) + " " + N + " " + T(tvAppend));
        set(M.PasteInto, CM->CanPaste(Sel, TKCCopyManager::pmInto));
        set(M.PasteAs, CM->CanPaste(Sel, TKCCopyManager::pmAsChildren));
    }

    // 10. Selection.
    set(M.Invert, U != nullptr);
    set(M.SameLevel, O && O->GetCount() > 1);
    set(M.FirstSub, K && K->GetCount() > 0);

    // 11. Class tools.
    ClearSubmenu(M.Tools);
    // The tools come from the first selected item, and RunClassTool receives the tool's index, so
    // the list has to match the current selection.
    if (U)
        for (int32_t i = 0; i < U->ToolCount(); ++i) {
            QAction* A = Item(M.Tools, U->GetToolCaption(i), [this, i] { RunClassTool(i); });
            SetMenuItemImage(A, QuickbarImages, U->GetToolImageIndex(i));
        }
    set(M.Tools, MenuItemCount(M.Tools) > 0, 0x4);

    // 12. Plug-in tools, one submenu per plug-in.
    ClearSubmenu(M.Plugins);
    if (TkcPluginManager* PM = TkcPluginManager::AccessInstance(0)) {
        std::map<KSPlugin*, QAction*> Groups;
        for (int32_t i = 0; i < PM->GetToolCount(); ++i) {
            TkcRegisteredTool* Tool = PM->GetTool(i);
            // A tool tied to an item class is left out when nothing is selected. A tool without a
            // class is offered for any selection, even an empty one.
            if (Tool->GetItemClass() &&
                !(U && Tool->GetItemClass()->InheritsFrom(&U->ClassType())))
                continue;
            // Looking up a new plug-in inserts a null entry, so its submenu is made with the first
            // tool that passes the filter, and a plug-in with no suitable tool gets none. The
            // index i counts through the manager's whole list: if tools 0 and 2 belong to one
            // plug-in and 1 to another, the first submenu runs 0 and 2.
            QAction*& G = Groups[Tool->GetPlugin()];
            if (!G)
                G = Item(M.Plugins, NameInCaption(PluginName(Tool->GetPlugin())));
            Item(G, Tool->GetCaption(), [this, i] { RunPluginTool(i); });
        }
    }
    set(M.Plugins, MenuItemCount(M.Plugins) > 0, 0x8);

    // 13. Properties.
    set(M.Properties, PropertiesDialog != nullptr);
}
