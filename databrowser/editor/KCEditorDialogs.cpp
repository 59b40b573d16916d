// The edit dialog of the current row: one per kind of property (edit button, Alt+Enter,
// double click).

#include "databrowser/editor/KCEditor.h"

#include "appframework/control/KAppControl.h"
#include "appframework/documents/KCFileTypeInfo.h"
#include "appframework/dialogs/KCheckListDlg.h"
#include "appframework/dialogs/KDateDlg.h"
#include "appframework/dialogs/KDirDlg.h"
#include "appframework/dialogs/KListDlg.h"
#include "appframework/dialogs/KMemoDlg.h"
#include "appframework/documents/KObjectFile.h"
#include "databrowser/treeview/KCTreeView.h"
#include "databrowser/treeview/KCTreeViewDialog.h"
#include "browserservices/KCECalculator.h"
#include "itemframework/items/KCClassInfo.h"
#include "itemframework/items/KCItem.h"
#include "platform/widgets/ColorDialog.h"
#include "platform/core/DateTime.h"
#include "platform/graphics/FontList.h"
#include "platform/core/QtText.h"
#include "platform/core/StringList.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontDialog>
#include <QMessageBox>
#include <cmath>

namespace {

// The size goes over in points and is held at 1 or more, because QFont rejects a point size of
// zero or less.
QFont ToQFont(const TFont& Font)
{
    QFont font(PlatformFontFamily(Font.Name));
    font.setPointSize(std::max(1, Font.Size()));
    font.setBold(Font.Style & fsBold);
    font.setItalic(Font.Style & fsItalic);
    return font;
}

// Writes the family, height and style over Font and leaves its other fields alone, so a colour
// already in Font survives; a QFont carries none.
void FromQFont(const QFont& Source, TFont& Font)
{
    // Points become a negative pixel height: 12 points at 96 pixels per inch give -12 * 96 / 72 =
    // -16. QFont reports -1 when its size was set in pixels, and the lower bound of 1 keeps that
    // from turning the sign.
    Font.Name = FromQString(Source.family());
    Font.Height = -std::max(1, Source.pointSize()) * Font.PixelsPerInch / 72;
    Font.Style = TFontStyles((Source.bold() ? fsBold : 0) | (Source.italic() ? fsItalic : 0));
}

// The file-name dialog: the name chosen may be that of a file still to be written, but its
// folder must exist; the dialog stays open until it does.
class TFileNameDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // Returning without calling the base method is what holds the dialog open. A chosen folder
    // skips the check and goes to QFileDialog, which in AnyFile mode enters the folder instead of
    // closing.
    void accept() override
    {
        const QStringList files = selectedFiles();
        if (!files.isEmpty()) {
            const QFileInfo chosen(files.front());
            if (!chosen.isDir() && !chosen.absoluteDir().exists()) {
                QMessageBox::warning(this, QStringLiteral("Warning"),
                                     QStringLiteral("The folder %1 does not exist.")
                                         .arg(QDir::toNativeSeparators(chosen.absolutePath())));
                return;
            }
        }
        QFileDialog::accept();
    }
};

} // namespace

// A row shown as "Width" under the caption "Pump" gives "Width (Pump)". Without a current row the
// part before the bracket is empty, so this can be called at any time.
std::string TKCEditor::DialogTitle() const
{
    const TKCEDisplayLine* line = CurrentLine();
    return (line ? line->DisplayName : std::string()) + " (" + GetCaptionText() + ")";
}

// A dialog set in ColorDialog takes precedence. Otherwise the editor makes its own on the first
// call and keeps it, so later calls get the same dialog back.
TColorDialog& TKCEditor::SharedColorDialog()
{
    if (ColorDialog)
        return *ColorDialog;
    if (!OwnColorDialog)
        OwnColorDialog = std::make_unique<TColorDialog>();
    return *OwnColorDialog;
}

// Tries a registered field editor first, then the font, string and number kinds, and leaves the
// rest to the switch at the end. The dialogs start from the value of the first item, and a result
// goes through CommitValue as text, number, string list or pointer; the last argument is true just
// where a number is passed. Cancelling commits nothing.
void TKCEditor::OpenEditDialog()
{
    // This test must stay first: the current line and the first item are used below without a null
    // check.
    if (!RowHasButton())
        return;
    TKCEDisplayLine& line = *CurrentLine();
    TKCItem* first = GetFirstItem();
    const int32_t p = line.PropIndex;
    // A registered editor replaces the built-in dialogs for its row. Prepare must come before Run,
    // and Run gets all of Items. CommitValue is not called on this path, so the editor has to
    // store the value itself; the change handlers run only when Run returns true.
    if (const int32_t reg = FindFieldEditor(GetCurrentRow()); reg >= 0) {
        TKCEFieldEditor& editor = *FieldEditors[size_t(reg)].Editor;
        editor.Prepare(first, line.Tag);
        if (editor.Run(Items))
            RunChangeHandlers(line.Tag);
        return;
    }
    const std::string title = DialogTitle();
    const TKCPropType type = line.PropType;
    const TKCPropSubType sub = line.PropSubType;
    TStringList choices;

    // A font property has no value type of its own; it is recognised by ptNone together with
    // psFont.
    if (type == ptNone && sub == psFont) {
        TFont font = Font;
        first->GetPropFont(p, &font);
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, ToQFont(font), this, ToQString(title));
        if (!ok)
            return;
        // The font read from the item is updated in place, so its colour is still there for the
        // row and the commit.
        FromQFont(chosen, font);
        // DrawContent paints the value cell with these two fields, so they have to follow the new
        // font.
        line.FontName = font.Name;
        line.FontColor = font.Color;
        // The pointer refers to a local variable and is good only until CommitValue returns.
        CommitValue(p, "", 0, nullptr, &font, false);
        return;
    }
    if (type == ptString) {
        const std::string value = first->GetText(p);
        switch (sub) {
        case psFileName:
            OpenFileNameDialog(line);
            return;
        case psDirectory:
            DirDialog->SetCaption(title);
            DirDialog->SetDirectory(value);
            if (DirDialog->Execute(false) == mrOk)
                CommitValue(p, DirDialog->GetDirectory(), 0, nullptr, nullptr, false);
            return;
        case psFontName: {
            TStringList names;
            // A family that is listed more than once is offered once.
            for (const TFontFamily& family : ScreenFontFamilies())
                if (names.IndexOf(family.Name) < 0)
                    names.Add(family.Name);
            ListDialog->SetCaption(title);
            ListDialog->SetSorted(true);
            ListDialog->SetStrings(names);
            ListDialog->SelectText(value);
            const bool ok = ListDialog->Execute(false) == mrOk;
            // The list dialog is shared with pick lists and indexed choices, which rely on the
            // order the item gives and do not set sorting themselves. Sorting is switched off
            // before the result is tested, so a cancelled dialog resets it too.
            ListDialog->SetSorted(false);
            if (ok)
                CommitValue(p, ListDialog->GetSelectedText(), 0, nullptr, nullptr, false);
            return;
        }
        case psMemo: {
            TStringList lines;
            lines.SetText(value);
            MemoDialog->SetCaption(title);
            MemoDialog->SetStrings(lines);
            if (MemoDialog->Execute(false) == mrOk) {
                MemoDialog->GetLines(lines);
                std::string text;
                // The line break goes before every line but the first, so "a" and "b" become
                // "a\r\nb" with nothing after the last line, and an empty list gives an empty
                // text.
                for (int i = 0; i < lines.Count(); ++i)
                    text += (i ? "\r\n" : "") + lines[i];
                CommitValue(p, text, 0, nullptr, nullptr, false);
            }
            return;
        }
        case psPickList:
            first->GetChoices(p, choices);
            ListDialog->SetCaption(title);
            ListDialog->SetStrings(choices);
            ListDialog->SelectText(value);
            if (ListDialog->Execute(false) == mrOk)
                CommitValue(p, ListDialog->GetSelectedText(), 0, nullptr, nullptr, false);
            return;
        default:
            return;
        }
    }
    if (type == ptNumber) {
        const long double number = first->GetNumber(p);
        // A null is stored as a special number, which counts as null only if the item supports
        // nulls; otherwise the same number is an ordinary value.
        const bool isNull = first->NullSupported() && number == first->NullValue();
        if (sub == psColor) {
            TColorDialog& dialog = SharedColorDialog();
            dialog.Color = TColor(std::lround(double(number)));
            if (dialog.Execute(this))
                CommitValue(p, "", double(dialog.Color), nullptr, nullptr, true);
            return;
        }
        if (sub == psDate) {
            DateDialog->SetCaption(title);
            // The fraction is cut off, so 45000.75 opens the dialog at 45000. A null opens at
            // Date(), not at the number that stands for null.
            DateDialog->SetDate(isNull ? Date() : std::trunc(double(number)));
            if (DateDialog->Execute(false) != mrOk)
                return;
            // A date typed in the dialog is taken as one typed in the row: read the same way,
            // refused with the same message.
            const std::string typed = DateDialog->GetTypedText();
            if (typed.empty())
                CommitValue(p, "", DateDialog->GetDate(), nullptr, nullptr, true);
            else
                CommitValue(p, typed, 0, nullptr, nullptr, false);
            return;
        }
        if (!Calculator)
            return;
        // A null shows as an empty field, so the user does not see the number that stands for it.
        // The result comes back as text, which leaves its conversion to CommitValue.
        Calculator->SetValueText(isNull ? std::string() : GetCommonText(p));
        if (Calculator->exec() == mrOk) {
            std::string text;
            Calculator->GetValueText(text);
            CommitValue(p, text, 0, nullptr, nullptr, false);
        }
        return;
    }
    switch (type) {
    // There is no dialog here: the button flips the value. The new value is the opposite of the
    // first item's, whatever other selected items hold.
    case ptBoolean:
        CommitValue(p, "", first->GetBool(p) ? 0.0 : 1.0, nullptr, nullptr, true);
        return;
    case ptLink:
        OpenLinkDialog(line);
        return;
    case ptLinkType: {
        first->GetChoices(p, choices);
        ListDialog->SetCaption(title);
        ListDialog->SetSorted(true);
        ListDialog->SetStrings(choices);
        ListDialog->SelectObject(first->GetClassRef(p));
        const bool ok = ListDialog->Execute(false) == mrOk;
        void* chosen = ListDialog->GetSelectedObject();
        ListDialog->SetSorted(false);
        // The chosen class reference travels in the same pointer argument as a font or a linked
        // item; the property type tells them apart.
        if (ok)
            CommitValue(p, "", 0, nullptr, chosen, false);
        return;
    }
    case ptText: {
        MemoDialog->SetCaption(title);
        MemoDialog->SetStrings(*first->GetStrings(p));
        if (MemoDialog->Execute(false) == mrOk) {
            TStringList lines;
            MemoDialog->GetLines(lines);
            CommitValue(p, "", 0, &lines, nullptr, false);
            // The companion memo shows this same property and would otherwise keep the old text.
            if (p == MemoPropIndex)
                LoadCompanionMemo();
        }
        return;
    }
    case ptListIndex: {
        first->GetChoices(p, choices);
        const auto bits = int64_t(std::llround(double(first->GetNumber(p))));
        if (sub == psFlags) {
            CheckListDialog->SetCaption(title);
            CheckListDialog->Clear();
            // Choice i stands for bit i: a value of 5 ticks choices 0 and 2. The limit of 63 keeps
            // the shift within the 64-bit type and away from its sign bit.
            for (int i = 0; i < choices.Count(); ++i)
                CheckListDialog->AddOption(choices[i], i < 63 && ((bits >> i) & 1));
            if (CheckListDialog->Execute(false) != mrOk)
                return;
            // The value is rebuilt from the ticks with the same numbering and limit: ticks on
            // choices 0 and 3 give 1 + 8 = 9.
            int64_t result = 0;
            for (int i = 0; i < CheckListDialog->GetCount() && i < 63; ++i)
                if (CheckListDialog->GetChecked(i))
                    result |= int64_t(1) << i;
            CommitValue(p, "", double(result), nullptr, nullptr, true);
            return;
        }
        ListDialog->SetCaption(title);
        ListDialog->SetStrings(choices);
        ListDialog->SetSelectedIndex(int32_t(bits));
        if (ListDialog->Execute(false) == mrOk) {
            // The stored index is a position in the item's own list of choices, so the selected
            // text is looked up there. A text that is not found gives a negative index and nothing
            // is committed.
            const int32_t index = choices.IndexOf(ListDialog->GetSelectedText());
            if (index >= 0)
                CommitValue(p, "", index, nullptr, nullptr, true);
        }
        return;
    }
    default:
        return;
    }
}

// Until this has been called TreeDialog is empty, and OpenLinkDialog can offer trees only through
// TreeChooser. PanelHost has to be set beforehand, since the connection is made only here. A
// second call replaces the earlier dialog.
void TKCEditor::CreateTreeDialog(const std::string& KeyBase)
{
    TreeDialog = std::make_unique<TKCTreeViewDialog>("", KeyBase, true);
    // Connected, the picker's tree has the item images, the popup menu and the quickbar.
    if (PanelHost)
        TreeDialog->GetTreeView()->ConnectAppControl(*PanelHost);
}

// Chooses between two pickers by the names of the choices: a tree if all of them are unnamed,
// otherwise a plain list of the named ones. Two empty names lead to the tree, while "Main" and an
// empty name lead to a list with "Main" alone.
void TKCEditor::OpenLinkDialog(TKCEDisplayLine& Line)
{
    TKCItem* first = GetFirstItem();
    const int32_t p = Line.PropIndex;
    TStringList choices;
    first->GetChoices(p, choices);
    TKCItem* current = first->GetObject(p);
    // An empty list of choices must not count as unnamed, so it goes to the list dialog.
    bool allUnnamed = choices.Count() > 0;
    for (int i = 0; i < choices.Count(); ++i)
        allUnnamed = allUnnamed && choices[i].empty();
    if (allUnnamed) {
        // Unnamed choices are the roots of trees to pick from.
        TKCItemList roots;
        for (int i = 0; i < choices.Count(); ++i)
            if (auto* root = choices.ObjectAs<TKCItem>(i))
                roots.push_back(root);
        // This flag, not the target, decides whether to commit, so a confirmed null target is
        // committed as a null link. With neither a chooser nor a tree dialog it stays false and
        // nothing happens.
        bool chosen = false;
        TKCItem* target = nullptr;
        if (TreeChooser) {
            target = TreeChooser(this, DialogTitle(), roots, current, chosen);
        } else if (TreeDialog) {
            TreeDialog->SetCaption(DialogTitle());
            // The dialog is kept between calls, so the roots of the previous property are cleared
            // before the new ones are added. The current item is selected after that, when its
            // tree is in place.
            TreeDialog->SetRoot(nullptr, false);
            for (TKCItem* root : roots)
                TreeDialog->SetRoot(root, true);
            TreeDialog->GetTreeView()->SelectItem(current, true, false);
            chosen = TreeDialog->Execute(false) == mrOk;
            target = chosen ? TreeDialog->GetChosenItem() : nullptr;
        }
        if (chosen)
            CommitValue(p, "", 0, nullptr, target, false);
        return;
    }
    // Each name keeps its object, so the selection is set and read by object and does not depend
    // on the text.
    TStringList named;
    for (int i = 0; i < choices.Count(); ++i)
        if (!choices[i].empty())
            named.AddObject(choices[i], choices.Objects(i));
    ListDialog->SetCaption(DialogTitle());
    ListDialog->SetStrings(named);
    ListDialog->SelectObject(current);
    if (ListDialog->Execute(false) == mrOk)
        CommitValue(p, "", 0, nullptr, ListDialog->GetSelectedObject(), false);
}

void TKCEditor::OpenFileNameDialog(TKCEDisplayLine& Line)
{
    TKCItem* first = GetFirstItem();
    const int32_t p = Line.PropIndex;
    std::string fileName = first->GetText(p);
    // An empty property suggests the item's name as the file name.
    if (fileName.empty())
        fileName = first->GetName();
    auto* info = dynamic_cast<IKCFileTypeInfo*>(first);
    // The item may describe a file type of its own, but that counts only if it answers for this
    // property's tag. It then supplies the filter, suffix and folder, and an existing file can be
    // imported.
    const bool typed = info && info->HandlesPropTag(Line.Tag);
    TFileNameDialog dialog(this, ToQString(DialogTitle()));
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog closes through accept, which TFileNameDialog overrides to keep it open; a
    // native dialog handles its closing itself.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (typed) {
        const std::string ext = info->GetDefaultExtension();
        // The extension is expected without its dot: "Report" and "rep" give the filter "Report
        // (*.rep)", and a typed "plan" becomes "plan.rep".
        dialog.setNameFilter(ToQString(info->GetFileDescription() + " (*." + ext + ")"));
        dialog.setDefaultSuffix(ToQString(ext));
        // The name is still the item's own, so no file has been picked yet: the dialog starts in
        // the type's initial folder with a pattern such as "*.rep" in place of a name.
        if (fileName == first->GetName()) {
            dialog.setDirectory(ToQString(info->GetInitialFolder()));
            fileName = "*." + ext;
        }
    }
    dialog.selectFile(ToQString(fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const std::string chosen = FromQString(dialog.selectedFiles().front());
    // Cancel leaves the property as it was, No commits the name without reading the file, and Yes
    // loads the file into the first item before the name is committed.
    if (typed && QFileInfo::exists(ToQString(chosen))) {
        const auto answer = QMessageBox::question(
            this, QStringLiteral("Existing File"),
            QStringLiteral("Do you wish to import that file now?\n(If not then it will be overriden)"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes) {
            TKAppControl* app = TKAppControl::AccessInstance(0);
            // An empty result means success. Without an application instance the file tag and
            // version are passed as 0.
            const std::string error = LoadItemFromFile(
                first, app ? app->GetFileTag() : 0, app ? app->GetFileVersion() : 0,
                first->ClassCode(), false, false, false, "", "", "", chosen, "", false, false);
            // Committing the name of a file that could not be read would later overwrite it.
            if (!error.empty()) {
                ShowMessageBox(true, error);
                return;
            }
        }
    }
    CommitValue(p, chosen, 0, nullptr, nullptr, false);
}
