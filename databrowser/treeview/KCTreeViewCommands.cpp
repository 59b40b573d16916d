// The tree view's item commands, run from the popup menu and the quickbar on the selection in
// tree order (U: its first item).

#include "databrowser/treeview/KCTreeView.h"
#include "databrowser/treeview/KCTreeView_p.h"

#include "appframework/control/KCExtAppControl.h"
#include "appframework/documents/KCFileIOManager.h"
#include "appframework/plugins/KCPluginManager.h"
#include "appframework/dialogs/KCheckListDlg.h"
#include "appframework/dialogs/KComboboxDlg.h"
#include "appframework/documents/KObjectFile.h"
#include "appframework/documents/KPackageFile.h"
#include "databrowser/editor/KCPropertyLines.h"
#include "databrowser/search/KCSearchManager.h"
#include "databrowser/treeview/KCTreeViewTexts.h"
#include "itemframework/items/KC.h"
#include "itemframework/records/BufCodec.h"
#include "itemframework/records/KCCopyManager.h"
#include "itemframework/items/KCPropValues.h"
#include "itemframework/items/KCShortcut.h"
#include "itemframework/items/KCTraveler.h"
#include "platform/widgets/MessageDialogs.h"
#include "platform/core/QtText.h"
#include "platform/core/StringList.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QWidget>
#include <algorithm>
#include <charconv>
#include <exception>
#include <memory>

namespace {

std::string T(TKCTreeViewText Id)
{
    return LoadTreeViewText(Id);
}

// An owner's update bracket that closes on every path.
class TUpdateBracket {
public:
    // A null owner is allowed and turns the bracket into a no-op: a root has no owner, and the
    // commands below pass on whatever GetOwner gives for the first selected item.
    explicit TUpdateBracket(TKC* Owner) : FOwner(Owner)
    {
        if (FOwner)
            FOwner->BeginUpdate();
    }
    ~TUpdateBracket()
    {
        if (FOwner)
            FOwner->EndUpdate();
    }
    // A copy would run the destructor a second time and call EndUpdate twice for one BeginUpdate.
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
    TKC* FOwner;
};

// The item's name as a file name: without * / : < > ? \ |, with ".dat".
std::string ExportFileName(const std::string& Name)
{
    // The listed characters are dropped, not replaced, so "Plan 1/2: a" becomes "Plan 12 a.dat".
    std::string S;
    for (char c : Name)
        if (std::string_view("*/:<>?\\|").find(c) == std::string_view::npos)
            S += c;
    return S + ".dat";
}

// The whole answer as an integer; -1 when it is none.
int32_t ReadCount(const std::string& Text)
{
    size_t b = Text.find_first_not_of(' ');
    size_t e = Text.find_last_not_of(' ');
    // For an empty or all-space answer both b and e are npos, which must not reach the pointer
    // arithmetic below.
    if (b == std::string::npos)
        return -1;
    int32_t v = -1;
    // from_chars stops at the first character that does not belong to the number, so the end
    // pointer must have reached the last character kept. " 12 " gives 12; "12a", "1 2" and "+3"
    // give -1, as does a number too large for int32_t, which sets ec.
    const auto r = std::from_chars(Text.data() + b, Text.data() + e + 1, v);
    return r.ec == std::errc() && r.ptr == Text.data() + e + 1 ? v : -1;
}

void SetClipboardText(const std::string& Text)
{
    if (QClipboard* C = QGuiApplication::clipboard())
        C->setText(ToQString(Text));
}

// Without a clipboard the answer is empty, which PropertiesFromClipboard treats the same as a
// clipboard that holds no text.
std::string ClipboardText()
{
    QClipboard* C = QGuiApplication::clipboard();
    return C ? FromQString(C->text()) : std::string();
}

TKC* BookmarksRoot()
{
    return TreeViewBookmarksRoot();
}

// The form is freed on return, so its Run must not come back before the user has finished with it.
// A class whose widget does not implement IKCTreeViewItemForm is created and freed again without
// being run.
void RunItemForm(TKFormClass Class, TKCTreeView* View, const TKCItemList& Items)
{
    std::unique_ptr<QWidget> Form(Class(View));
    if (auto* F = dynamic_cast<IKCTreeViewItemForm*>(Form.get())) {
        F->SetItems(Items);
        F->Run(View);
    }
}

} // namespace

// Takes the error text that the file routines return, with empty meaning success, and answers
// whether there was something to show. The :: in the call is needed: without it the name would
// find this member again and recurse.
bool TKCTreeView::ShowError(const std::string& Error)
{
    if (Error.empty())
        return false;
    ::ShowError(Error);
    return true;
}

// ---- add ----

void TKCTreeView::AddChildren(int32_t Kind, int32_t Count)
{
    const TKCItemList Sel = GetSelection();
    if (Sel.empty())
        return;
    // Kind is an index into the child classes of the first selected item, and it is that item
    // alone which decides whether the command runs at all. The other selected items are tested one
    // by one in the loop.
    TKCItem* U = Sel.front();
    TKC* K = U->AsContainer();
    if (!K || K->HasOption(ioNoAdd) || K->ChildClassCount() == 0 || Kind < 0 ||
        Kind >= K->ChildClassCount())
        return;
    TKC* O = U->GetOwner();
    TKCItem* Last = nullptr;
    std::vector<TKC*> Full;
    {
        TUpdateBracket Bracket(O);
        // Declared after Bracket and so destroyed before it: the owner hears of the new children
        // while its update is still open, and the rows and the quickbar are brought up to date
        // even when adding throws.
        struct TFinish {
            TKCTreeView* View;
            TKC* Owner;
            ~TFinish()
            {
                if (Owner)
                    Owner->ChildrenAdded();
                View->InvalidateRows();
                View->BuildQuickbar();
            }
        } Finish{this, O};
        // The rounds are the outer loop, so the selected folders fill up side by side. With Count
        // 2 and folders A and B the order is A, B, A, B, and Last ends as the second child of B.
        for (int32_t n = 0; n < Count; ++n)
            for (TKCItem* S : Sel) {
                TKC* SK = S->AsContainer();
                if (!SK || SK->HasOption(ioNoAdd))
                    continue;
                // A record keeps at most MaxBufCount children: more could never be saved.
                if (size_t(SK->GetCount()) >= MaxBufCount) {
                    // A full folder is met again in each later round, so it is noted once and
                    // gives one message, not one per round.
                    if (std::find(Full.begin(), Full.end(), SK) == Full.end())
                        Full.push_back(SK);
                    continue;
                }
                if (TKCItem* Child = SK->AddAddableChild(Kind)) {
                    if (AfterAddHook)
                        AfterAddHook(Child);
                    Last = Child;
                }
            }
    }
    // Reported after the bracket has closed, so that no message waits for the user in the middle
    // of an owner's update.
    for (TKC* F : Full)
        ::ShowError("The folder \"" + F->GetName() + "\" is full: it holds " +
                    std::to_string(MaxBufCount) +
                    " items, the most a folder can keep. Add the new items to another folder.");
    // Done last, because the rows must have been invalidated before the new child can be found
    // among them.
    if (FSelectAddedChild && Last)
        SelectItem(Last, true, false);
}

void TKCTreeView::AddMultiple(int32_t Kind)
{
    std::string Answer = "1";
    if (!InputQuery(T(tvAddMultipleItems), T(tvNumberToAdd), Answer))
        return;
    // An answer that is no whole number comes back as -1 and so falls under the same range message
    // as 0 or 101.
    const int32_t n = ReadCount(Answer);
    if (n < 1 || n > 100) {
        ::ShowError(T(tvAddMultipleRange));
        return;
    }
    AddChildren(Kind, n);
}

// ---- tools ----

void TKCTreeView::RunClassTool(int32_t Index)
{
    const TKCItemList Sel = GetSelection();
    // Index counts the tools of the first selected item. Its handler gets the whole selection, so
    // it must expect items of other classes in it.
    if (Sel.empty() || Index < 0 || Index >= Sel.front()->ToolCount())
        return;
    if (TKCToolHandler H = Sel.front()->GetToolHandler(Index))
        H(this, Sel);
}

void TKCTreeView::RunPluginTool(int32_t Index)
{
    TkcPluginManager* P = TkcPluginManager::AccessInstance(0);
    // Index counts the tools of the plugin manager, not those of an item class as in RunClassTool.
    // Without a manager, or with an index out of range, nothing happens.
    if (P && Index >= 0 && Index < P->GetToolCount())
        P->GetTool(Index)->Execute();
}

// ---- export and import ----

void TKCTreeView::ExportSelected()
{
    const TKCItemList Sel = GetSelection();
    // The export form comes before the test for an empty selection, so a registered form also runs
    // with no items and has to cope with that. The built-in export below writes just the first
    // selected item.
    if (!UseDefaultExport && FExportFormClass) {
        RunItemForm(FExportFormClass, this, Sel);
        return;
    }
    if (Sel.empty())
        return;
    TKCItem* U = Sel.front();
    ShowError(SaveItemToFile(U, true, 123123123, 0, true,
                             T(tvSave) + " " + U->GetName() + " " + T(tvAs), "", "",
                             ExportFileName(U->GetName()), "", false));
}

void TKCTreeView::ImportSelected()
{
    const TKCItemList Sel = GetSelection();
    // Same order as in ExportSelected: the form may get an empty selection, while the built-in
    // import needs a first item to load into. The suggested file name is the one that exporting
    // this item would suggest.
    if (!UseDefaultImport && FImportFormClass) {
        RunItemForm(FImportFormClass, this, Sel);
        return;
    }
    if (Sel.empty())
        return;
    TKCItem* U = Sel.front();
    ShowError(LoadItemFromFile(U, 123123123, 0, U->ClassCode(), false, true, true,
                               T(tvLoad) + " " + U->GetName() + " " + T(tvFrom), "", "",
                               ExportFileName(U->GetName()), "", false, false));
}

void TKCTreeView::ImportPackage()
{
    // Takes the registered roots whether they are shown or not, and does not look at the
    // selection.
    std::vector<TKCItem*> Targets;
    for (auto& N : Roots)
        Targets.push_back(N->Item);
    TKCFileIOManager* F = TKCFileIOManager::AccessInstance(0);
    // The package extension is never set in this program.
    const std::string ext;
    ShowError(ImportPackageFile(&Targets, F ? F->GetFileTag() : 0, F ? F->GetFileVersion() : 0,
                                true, false, T(tvImportPackageTitle),
                                "*." + ext + "|*." + ext, ext, "", ""));
}

// ---- find ----

TKCItem* TKCTreeView::Find(bool Select, bool IncludeCurrent, bool Prompt, const std::string& Text)
{
    // Tells the callers whether a search took place. It stays false when nothing is selected, the
    // prompt is cancelled or the item's root is not registered, so that they do not report "no
    // matches" for a search that never ran.
    FindRan = false;
    const TKCItemList Sel = GetSelection();
    if (Sel.empty())
        return nullptr;
    if (Prompt) {
        std::string S = LastFindText;
        if (!InputQuery(T(tvFind), T(tvLookFor), S))
            return nullptr;
        LastFindText = S;
    } else {
        // FindNextClick passes LastFindText itself as Text, so this can assign the string to
        // itself, which std::string allows.
        LastFindText = Text;
    }
    TKCItem* F = Sel.front();
    TKC* R = FindRootOf(F);
    const int32_t r = IndexOfRoot(R);
    if (r < 0)
        return nullptr;
    FindRan = true;
    TKCItem* Result = nullptr;
    TKCFastTraveler W(R);
    // The traveler is started on the root even when the search begins further down: MoveTo then
    // places it on the selected item, so the walk goes on from there through the rest of the
    // root's tree.
    W.Start(R);
    if (F != R) {
        W.MoveTo(F);
        if (!IncludeCurrent && !W.IsDone())
            W.Next();
    }
    for (size_t n = size_t(r);;) {
        for (; !W.IsDone(); W.Next())
            if (ItemContainsText(W.GetCurrent(), LastFindText, false)) {
                Result = W.GetCurrent();
                break;
            }
        if (Result)
            break;
        // On to the next shown root; never back to earlier ones.
        do
            ++n;
        while (n < Roots.size() && !Roots[n]->Shown);
        if (n >= Roots.size())
            break;
        // Later roots are searched from their top, unlike the first one, which is entered at the
        // selected item.
        W.Start(Roots[n]->Item);
    }
    if (Result && Select)
        SelectItem(Result, true, true);
    return Result;
}

void TKCTreeView::FindClick()
{
    // The selected item itself counts as a match here. When nothing is found, FindRan separates a
    // search without result from a cancelled prompt, which stays silent.
    if (Find(true, true, true, ""))
        BuildQuickbar();
    else if (FindRan)
        ShowMessage(T(tvNoMatches));
}

void TKCTreeView::FindNextClick()
{
    // Repeats the last text without asking for it, and passes false for IncludeCurrent.
    if (Find(true, false, false, LastFindText))
        BuildQuickbar();
    else if (FindRan)
        ShowMessage(T(tvNoMoreMatches));
}

// ---- search and bookmarks ----

void TKCTreeView::AddToSearchResultsClick()
{
    AddToSearchResults(GetSelection());
}

void TKCTreeView::EvaluateSearchClick(int32_t Index)
{
    // A search that fails with a standard exception ends as a message instead of leaving the click
    // handler.
    try {
        EvaluateSearch(Index, GetSelection());
    } catch (const std::exception& E) {
        ::ShowError(E.what());
    }
}

void TKCTreeView::AddToBookmarkGroupClick(int32_t GroupCode)
{
    TKC* Root = BookmarksRoot();
    // Shortcuts are made from child class 1 of the bookmarks root, so the root must offer at least
    // two classes.
    if (!Root || Root->ChildClassCount() < 2)
        return;
    // The root can be the chosen group too, and is compared on its own before the search by code.
    TKCItem* G = Root->GetUniqueCode() == GroupCode ? Root : Root->FindByCode(GroupCode, true);
    TKC* Group = G ? G->AsContainer() : nullptr;
    if (!Group)
        return;
    // The selected items stay where they are; the group gets a shortcut to each. The cast also
    // skips the case where no shortcut was created.
    for (TKCItem* I : GetSelection())
        if (auto* S = dynamic_cast<TKCShortcut*>(Group->AddChildOfClass(Root->GetChildClass(1))))
            S->SetTarget(I);
}

void TKCTreeView::GoToBookmark(int32_t Code)
{
    // The control finds the target again by its resolve string once it was freed and read
    // back, as it does for search results.
    auto* Control = dynamic_cast<TKCExtAppControl*>(TKAppControl::AccessInstance(0));
    TKC* Root = Control ? Control->BookmarksRoot : nullptr;
    // With another kind of application control, no bookmarks root or a code that matches no
    // shortcut, the pointer is null and the command does nothing.
    if (auto* B = Root ? dynamic_cast<TKCShortcut*>(Root->FindByCode(Code, true)) : nullptr)
        Control->LocateSearchResult(B);
}

// ---- copy and paste ----

void TKCTreeView::CopySelection(int32_t Mode)
{
    TKCCopyManager::Instance()->Copy(GetSelection(), uint8_t(Mode));
    BuildQuickbar();
}

void TKCTreeView::PasteIntoSelection(int32_t Mode)
{
    TKCCopyManager::Instance()->Paste(GetSelection(), Mode);
    // The row cache has to be dropped because a paste can change which items the tree holds.
    InvalidateRows();
    BuildQuickbar();
}

TKCheckListDlg* TKCTreeView::SelectPropertiesDialog(const std::string& Caption,
                                                    TKCItemClass ItemClass, bool Pasting)
{
    // One dialog is created on first use and then shared by copy and paste. Caption and options
    // are therefore set anew on each call, and the pointer returned stays owned by the view:
    // callers must not delete it.
    if (!PropertyCheckList) {
        PropertyCheckList = std::make_unique<TKCheckListDlg>(Caption, mbOKCancel, false, "");
        PropertyCheckList->SetWidth(200);
        PropertyCheckList->SetHeight(250);
    }
    TKCheckListDlg& D = *PropertyCheckList;
    D.SetCaption(Caption);
    D.Clear();
    // CheckListProps[i] is the property index behind option i. The two differ once a hidden
    // property is skipped: with properties 0 to 3 and 1 hidden, options 0, 1 and 2 stand for 0, 2
    // and 3.
    CheckListProps.clear();
    for (int32_t p = 0; p < ItemClass->PropCount(); ++p) {
        const TKCPropFlags flags = ItemClass->GetPropFlags(p);
        if (flags & pfHidden)
            continue;
        std::string text = ItemClass->GetPropName(p);
        const std::string units = ItemClass->GetPropUnits(p);
        if (!units.empty())
            text += " (" + units + ")";
        D.AddOption(text, false);
        TKCPropSubType sub = 0;
        const TKCPropType type = ItemClass->GetPropType(p, sub) & ptTypeMask;
        // When pasting, properties that are read-only or of a type listed here are greyed, not
        // left out. They still get their entry in CheckListProps, which keeps both lists parallel.
        if (Pasting && ((flags & pfReadOnly) || type == ptNone || type == ptLink ||
                        type == ptLinkType || type == ptList || type == ptBinary))
            D.SetGreyed(D.GetCount() - 1, true);
        CheckListProps.push_back(p);
    }
    return &D;
}

namespace {

// Turns the checked options back into property indices. Props must be the list filled together
// with D, and greyed options are left out even when they are checked.
std::vector<int32_t> CheckedProps(const TKCheckListDlg& D, const std::vector<int32_t>& Props)
{
    std::vector<int32_t> Out;
    for (size_t i = 0; i < Props.size(); ++i)
        if (D.GetChecked(int32_t(i)) && !D.GetGreyed(int32_t(i)))
            Out.push_back(Props[i]);
    return Out;
}

} // namespace

void TKCTreeView::PropertiesToClipboard()
{
    const TKCItemList Sel = GetSelection();
    if (Sel.empty()) {
        ShowInformation(T(tvNoItemsSelected) + ".");
        return;
    }
    // The options come from the class of the first selected item, and the indices chosen there are
    // then used for the whole selection.
    TKCheckListDlg* D =
        SelectPropertiesDialog(T(tvSelectPropsToCopy), &Sel.front()->ClassType(), false);
    if (D->Execute(true) != mrOk)
        return;
    SetClipboardText(PropertiesToText(Sel, CheckedProps(*D, CheckListProps)));
}

void TKCTreeView::PropertiesFromClipboard()
{
    const std::string Text = ClipboardText();
    if (Text.empty()) {
        ShowInformation(T(tvClipboardNoText) + ".");
        return;
    }
    const std::vector<std::string> Lines = SplitPropertyLines(Text);
    const TKCItemList Sel = GetSelection();
    // Line i belongs to the i-th selected item in tree order, so three lines need exactly three
    // selected items.
    if (Lines.size() != Sel.size()) {
        ShowInformation(T(tvCountMismatch));
        return;
    }
    TKCItem* U = Sel.front();
    TKCheckListDlg* D = SelectPropertiesDialog(T(tvSelectPropsToPaste), &U->ClassType(), true);
    if (D->Execute(true) != mrOk)
        return;
    const std::vector<int32_t> Props = CheckedProps(*D, CheckListProps);
    // Checks the lines for the whole selection before the first one is written, so a refused value
    // leaves all items as they were.
    for (size_t i = 0; i < Sel.size(); ++i) {
        const std::string why = UnstorablePastedText(Sel[i], U, Props, Lines[i]);
        if (!why.empty()) {
            ::ShowError(why);
            return;
        }
    }
    std::string NotKept;
    try {
        // Both this bracket and the copy scope end with the try block, so the update is closed
        // before an error or a warning is shown.
        TUpdateBracket Bracket(U->GetOwner());
        // Values pasted are copied from other items, as a paste of whole items is.
        const TKCRecordSourceScope Copies(TKCRecordSource::rsCopy);
        for (size_t i = 0; i < Sel.size(); ++i) {
            const std::string Line = PastePropertyLine(Sel[i], U, Props, Lines[i]);
            // The same warning often comes from several items; it is added to the text once.
            if (!Line.empty() && NotKept.find(Line) == std::string::npos)
                NotKept += (NotKept.empty() ? "" : "\n") + Line;
        }
    } catch (const std::exception& E) {
        ::ShowError(E.what());
        return;
    }
    // Pasted with a warning, as the editor stores a typed day with its time of day.
    if (!NotKept.empty()) {
        QMessageBox Box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                        ToQString(NotKept), QMessageBox::Ok, this);
        RunMessageBox(Box);
    }
}

void TKCTreeView::StructureToClipboard()
{
    TKCItem* U = GetFirstSelected();
    if (!U)
        return;
    TStringList Lines;
    ItemTreeToStrings(Lines, U);
    SetClipboardText(Lines.Text());
}

// ---- sort and move ----

void TKCTreeView::SortChildren(int32_t Mode)
{
    TKCItem* U = GetFirstSelected();
    TKC* K = U ? U->AsContainer() : nullptr;
    // With fewer than two children there is nothing to sort. The test also guarantees the first
    // child that sorting by property reads below.
    if (!K || K->HasOption(ioNoReorder) || K->GetCount() < 2)
        return;
    const TModalResult r = ConfirmYesNoCancel(T(tvSortAscending));
    if (r == mrCancel)
        return;
    // The question asks about ascending order, so Yes sorts ascending, No descending, and Cancel
    // has already left.
    const bool descending = r == mrNo;
    if (Mode == 0) {
        K->SortByName(descending);
    } else if (Mode == 1) {
        K->SortByClass(descending);
    } else if (Mode == 2) {
        TKCItem* C0 = K->GetItem(0);
        // The properties offered are those of the first child, and the index found for the chosen
        // name is applied to the sort of all children.
        TStringList Names;
        for (int32_t p = 0; p < C0->PropCount(); ++p)
            Names.Add(C0->GetPropName(p));
        TKComboboxDlg D(T(tvSortOnProperty), mbOKCancel, false, "");
        D.SetItems(Names);
        if (Names.Count() > 0)
            D.SetText(Names[0]);
        if (D.Execute(true) != mrOk)
            return;
        // The dialog hands back text, which is looked up to get the property index; text that is
        // not in the list ends the command without sorting.
        const int32_t p = Names.IndexOf(D.GetText());
        if (p < 0)
            return;
        K->SortByProperty(p, descending);
    }
    InvalidateRows();
    BuildQuickbar();
    RepaintView();
}

void TKCTreeView::MoveSelected(int32_t How)
{
    const TKCItemList Sel = GetSelection();
    if (Sel.empty())
        return;
    TKC* O = Sel.front()->GetOwner();
    if (!O)
        return;
    {
        TUpdateBracket Bracket(O);
        std::vector<TKCItem*> Items;
        // Positions count within one owner, so selected items that have another owner than the
        // first one stay where they are.
        for (TKCItem* I : Sel)
            if (I->GetOwner() == O)
                Items.push_back(I);
        // Top and Down walk last to first, so the selection keeps its order.
        if (How == 0 || How == 2)
            std::reverse(Items.begin(), Items.end());
        // Example with A B C D and B, C selected: moving down takes C first, giving A B D C, then
        // B, giving A D B C. Starting with B would give A C B D, and moving C would then undo it.
        for (TKCItem* I : Items) {
            switch (How) {
            case 0:
                O->MoveChild(I, 0);
                break;
            case 1:
                O->MoveChildBy(I, -1);
                break;
            case 2:
                O->MoveChildBy(I, 1);
                break;
            default:
                O->MoveChild(I, O->GetCount() - 1);
            }
        }
        InvalidateRows();
        BuildQuickbar();
    }
    RepaintView();
}

void TKCTreeView::MoveToTop()
{
    MoveSelected(0);
}

void TKCTreeView::MoveUp()
{
    MoveSelected(1);
}

void TKCTreeView::MoveDown()
{
    MoveSelected(2);
}

void TKCTreeView::MoveToBottom()
{
    MoveSelected(3);
}

// ---- delete, properties, help ----

void TKCTreeView::DeleteSelected()
{
    const TKCItemList Sel = GetSelection();
    if (Sel.empty())
        return;
    // The question is skipped only when there is a host and it has confirmation turned off.
    if ((!FHost || FHost->GetConfirmDelete()) && !ConfirmYesNo(T(tvConfirmDelete)))
        return;
    TKC* O = Sel.front()->GetOwner();
    // Items under another selected item go with it; a root has no owner and is not ours.
    std::vector<TKCItem*> Doomed;
    // The list is complete before the first delete, since deleting a folder frees its children and
    // would leave pointers to them dangling.
    for (TKCItem* I : Sel) {
        if (I->HasOption(ioNoDelete) || !I->GetOwner())
            continue;
        bool nested = false;
        // An owner counts here only if it will be deleted itself. With a folder and its child both
        // selected, just the folder is listed; if the folder has ioNoDelete or is a root it stays,
        // and the child is listed on its own.
        for (TKC* A = I->GetOwner(); A && !nested; A = A->GetOwner())
            nested = A->IsSelected() && std::find(Sel.begin(), Sel.end(), A) != Sel.end() &&
                     !A->HasOption(ioNoDelete) && A->GetOwner();
        if (!nested)
            Doomed.push_back(I);
    }
    {
        TUpdateBracket Bracket(O);
        // As in AddChildren, this runs before the bracket closes, and also when a delete throws.
        struct TFinish {
            TKCTreeView* View;
            TKC* Owner;
            ~TFinish()
            {
                if (Owner)
                    Owner->ChildrenDeleted();
                View->InvalidateRows();
                View->BuildQuickbar();
            }
        } Finish{this, O};
        for (TKCItem* I : Doomed)
            delete I;
    }
    RepaintView();
}

void TKCTreeView::ShowProperties()
{
    if (TKCItem* U = GetFirstSelected(); U && PropertiesDialog)
        PropertiesDialog(U);
}

void TKCTreeView::HelpClick()
{
    if (FHost)
        FHost->ShowHelp();
}
