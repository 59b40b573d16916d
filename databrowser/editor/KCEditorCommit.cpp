// The in-place editor on the current row and the commit of typed or chosen values to every
// edited item.

#include "databrowser/editor/KCEditor.h"

#include "appframework/dialogs/KCheckListDlg.h"
#include "appframework/dialogs/KDateDlg.h"
#include "appframework/dialogs/KDirDlg.h"
#include "appframework/dialogs/KListDlg.h"
#include "appframework/dialogs/KMemoDlg.h"
#include "appframework/paint/KScrollbar.h"
#include "databrowser/editor/KCDayText.h"
#include "itemframework/items/KC.h"
#include "itemframework/items/KCPropValues.h"
#include "itemframework/records/StorableText.h"
#include "itemframework/text/KCStrings.h"
#include "platform/core/DateTime.h"
#include "platform/core/KeyCodes.h"
#include "platform/widgets/QtInput.h"
#include "platform/core/QtText.h"
#include "platform/core/StringList.h"
#include "platform/widgets/MessageDialogs.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Goes through ColorToRGB first because LoadInPlaceEditor also passes system colours such as
// clBtnFace, which name a colour instead of holding its red, green and blue parts.
QColor ToQColor(TColor C)
{
    const TColor rgb = ColorToRGB(C);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// The dialogs keep their placement below "<base>Dialogs\"; the editor's key already names
// that folder.
std::string DialogKeyBase(const std::string& Key)
{
    const std::string folder = "Dialogs\\";
    // The match is exact, including case: "Base\Dialogs\" gives "Base\", and a key without that
    // ending comes back unchanged. The length test comes first because the unsigned subtraction
    // would wrap round for a shorter key.
    if (Key.size() >= folder.size() && Key.compare(Key.size() - folder.size(), folder.size(), folder) == 0)
        return Key.substr(0, Key.size() - folder.size());
    return Key;
}

// Holds the first item's owner in an update bracket, closed on every path.
class TOwnerBracket {
public:
    // A null item, or an item without an owner, makes a bracket that does nothing.
    explicit TOwnerBracket(TKCItem* First) : FOwner(First ? First->GetOwner() : nullptr)
    {
        if (FOwner)
            FOwner->BeginUpdate();
    }
    ~TOwnerBracket()
    {
        if (FOwner)
            FOwner->EndUpdate();
    }
    // A copy would call EndUpdate a second time for a single BeginUpdate.
    TOwnerBracket(const TOwnerBracket&) = delete;
    TOwnerBracket& operator=(const TOwnerBracket&) = delete;

private:
    // Borrowed, and must outlive the bracket. It is kept from the start so that EndUpdate goes to
    // the owner that got BeginUpdate, even if the item has another owner by then.
    TKC* FOwner;
};

// A typed value the field cannot take, naming the field as the user sees it and why.
std::string NoSuchValueMessage(const std::string& Field, const std::string& Text,
                               const std::string& Why)
{
    // Why is given without a closing full stop, which is added here: "Start" cannot be 31/02/2026:
    // there is no such day. Nothing was changed.
    return "\"" + Field + "\" cannot be " + Text + ": " + Why + ". Nothing was changed.";
}

} // namespace

// Does its work once; later calls return at the first test. The panel is a child of the editor,
// and the button and box are children of the panel, so Qt deletes them with their parents.
void TKCEditor::CreateInPlaceEditor()
{
    if (EditPanel)
        return;
    EditPanel = new QWidget(this);
    EditPanel->setAutoFillBackground(true);
    EditPanel->setGeometry(std::max(Split, 0) + 1, 0, 10, RowHeight - 2);
    EditPanel->hide();
    // Installed only after the provisional geometry is set, and the layout calls wait until the
    // end: a resize of the panel reaches LayoutEditButton, which uses the button and the box
    // without testing them.
    EditPanel->installEventFilter(this);
    EditButton = new QToolButton(EditPanel);
    EditButton->setText(QString(QChar(0x00BB)));
    QFont bold = EditButton->font();
    bold.setBold(true);
    bold.setPointSize(12);
    EditButton->setFont(bold);
    EditButton->setAutoRaise(true);
    // A click on the button leaves the keyboard focus where it was, normally in the edit box.
    EditButton->setFocusPolicy(Qt::NoFocus);
    QObject::connect(EditButton, &QToolButton::clicked, this, [this] { OpenEditDialog(); });
    EditBox = new QLineEdit(EditPanel);
    EditBox->setFrame(false);
    EditBox->installEventFilter(this);
    LayoutInPlaceEditor();
    LayoutEditButton();
}

// DateDialog stands for the whole set: once it exists, further calls do nothing, so a later change
// of DialogRegistryKey does not reach the dialogs already made.
void TKCEditor::CreateEditDialogs()
{
    if (DateDialog)
        return;
    const std::string key = DialogKeyBase(DialogRegistryKey);
    DateDialog = std::make_unique<TKDateDlg>("", mbOKCancel, true, key);
    ListDialog = std::make_unique<TKListDlg>("", mbOKCancel, true, key);
    CheckListDialog = std::make_unique<TKCheckListDlg>("", mbOKCancel, true, key);
    MemoDialog = std::make_unique<TKMemoDlg>("", mbOKCancel, true, key);
    DirDialog = std::make_unique<TKDirDlg>("", mbOKCancel, true, key);
    CreateTreeDialog(key);
}

// Handles the panel's resize, the companion memo's loss of focus and the edit box's keys and
// double clicks. Returning true keeps an event from the watched widget; false lets the widget
// handle it as usual.
bool TKCEditor::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == EditPanel && Event->type() == QEvent::Resize) {
        LayoutEditButton();
        return false;
    }
    // The event still goes on to the memo, which needs it for its own focus handling.
    if (Watched == CompanionMemo && Event->type() == QEvent::FocusOut) {
        CommitCompanionMemo();
        return false;
    }
    if (Watched != EditBox)
        return TScrollingPaintPanel::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(Event);
        // Enter acts on key-up; its press must not reach a dialog's default button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return true;
        return false;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(Event);
        // A key held down can send repeated releases. Those are left to the box, so that holding
        // Enter acts once, on the real release.
        if (key->isAutoRepeat())
            return false;
        uint16_t vk = VirtualKeyFromQt(*key);
        EditKeyUp(vk, ShiftStateFromQt(key->modifiers()));
        // EditKeyUp receives the key by reference; a key that is 0 afterwards counts as used up
        // and does not reach the box.
        return vk == 0;
    }
    case QEvent::MouseButtonDblClick: {
        const TKCEDisplayLine* line = CurrentLine();
        // On a row without a button the double click stays with the box, which then selects a word
        // in the usual way.
        if (line && !line->NoButton) {
            OpenEditDialog();
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// Places the button at the right edge and gives the box the rest. In a panel 100 wide and 16 high
// the button starts at 86, and the box runs from 2 for 84 pixels, ending where the button begins.
// The lower bound of 0 covers a panel narrower than the two together.
void TKCEditor::LayoutEditButton()
{
    if (!EditPanel)
        return;
    const int w = EditPanel->width(), h = EditPanel->height();
    EditButton->setGeometry(w - 14, 0, 14, h);
    EditBox->setGeometry(2, 2, std::max(0, w - 14 - 2), std::max(0, h - 2));
}

// Sets the horizontal place and the size but keeps the top, which belongs to
// PositionInPlaceEditor. With a client width of 300 and Split at 120 the panel starts at 121 and
// is 178 wide, so it ends one pixel before the right edge.
void TKCEditor::LayoutInPlaceEditor()
{
    if (!EditPanel)
        return;
    const int32_t width = GetClientRect().Right - GetClientRect().Left;
    EditPanel->setGeometry(Split + 1, EditPanel->y(), std::max(0, width - Split - 2),
                           RowHeight - 2);
}

void TKCEditor::PositionInPlaceEditor()
{
    if (!EditPanel)
        return;
    // Rows count from 1 here, and a caption pushes them down by one row. Row 3 with a caption, a
    // row height of 18 and a scroll position of 10 gives (3 + 1 - 1) * 18 - 10 + 2 = 46.
    const int32_t top = (GetCurrentRow() + (DoPaintCaption ? 1 : 0) - 1) * RowHeight -
                        GetVertScrollBar().GetPosition() + 2;
    EditPanel->move(EditPanel->x(), top);
}

// Fills the box from the current row. It must run again whenever the row or its value changes,
// since CommitEdit judges the box against the LoadedText set here.
void TKCEditor::LoadInPlaceEditor(bool SelectAll)
{
    const TKCEDisplayLine* line = CurrentLine();
    if (!EditBox || !line)
        return;
    const bool readOnly = line->NoTyping || IsReadOnly;
    EditBox->setReadOnly(readOnly);
    // Tested apart from NoTyping: a row may refuse typing and still offer its dialog, while a
    // read-only editor blocks both.
    EditButton->setEnabled(!line->NoButton && !IsReadOnly);
    const QColor back = ToQColor(readOnly ? clBtnFace : GetCommonColor(line->PropIndex));
    // Both colour roles are set because the line edit paints its background with Base and the
    // auto-filled panel with Window.
    for (QWidget* w : {static_cast<QWidget*>(EditPanel), static_cast<QWidget*>(EditBox)}) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::Base, back);
        palette.setColor(QPalette::Window, back);
        w->setPalette(palette);
    }
    EditBox->setText(ToQString(GetCommonText(line->PropIndex)));
    if (SelectAll)
        EditBox->selectAll();
    // Read back from the box, not taken from GetCommonText, so that an untouched box compares
    // equal in CommitEdit even if the box or the conversion altered the text.
    LoadedText = FromQString(EditBox->text());
}

// A true answer also guarantees a first item, an edit box and a current line; CommitEdit relies on
// this and uses them without further tests.
bool TKCEditor::CanTypeIntoRow() const
{
    const TKCEDisplayLine* line = CurrentLine();
    if (!GetFirstItem() || !EditBox || !line || line->NoTyping || IsReadOnly)
        return false;
    switch (line->PropType) {
    case ptString:
    case ptNumber:
    case ptBoolean:
        return true;
    case ptLink:
        return line->PropSubType == psLinkText;
    case ptListIndex:
        return line->PropSubType != psFlags;
    default:
        return false;
    }
}

// Returns the index in FieldEditors of the first registration that fits, so the order of
// registration decides between rivals; -1 means none.
int32_t TKCEditor::FindFieldEditor(int32_t Row) const
{
    const TKCEDisplayLine* line = DisplayInfo->GetLine(Row);
    TKCItem* first = GetFirstItem();
    if (!first || !EditBox || !line || line->NoButton)
        return -1;
    for (size_t i = 0; i < FieldEditors.size(); ++i) {
        const TKCEFieldEditor* e = FieldEditors[i].Editor.get();
        if (!e)
            continue;
        // Accepts alone is enough. Otherwise class, tag, type and subtype must all agree.
        if (e->Accepts(first, line->Tag) ||
            (e->AcceptsClass(&first->ClassType()) && e->AcceptsTag(line->Tag) &&
             e->EditedType() == line->PropType && e->EditedSubType() == line->PropSubType))
            return int32_t(i);
    }
    return -1;
}

bool TKCEditor::RowHasButton() const
{
    const TKCEDisplayLine* line = CurrentLine();
    if (!GetFirstItem() || !EditBox || !line || line->NoButton)
        return false;
    // A field editor earns the row a button whatever its property type, so it is asked before the
    // rules by type.
    if (FindFieldEditor(GetCurrentRow()) >= 0)
        return true;
    if (line->PropType == ptString) {
        const TKCPropSubType s = line->PropSubType;
        return s == psFileName || s == psDirectory || s == psFontName || s == psMemo ||
               s == psPickList || s == psPropTag;
    }
    return line->PropType < 10;
}

// True means that the row takes typing, not that something was stored: it is also returned for
// unchanged text and for a value that CommitValue refused.
bool TKCEditor::CommitEdit(bool Force)
{
    if (!CanTypeIntoRow())
        return false;
    const std::string text = FromQString(EditBox->text());
    // Leaving an untouched row must not write. Where two items hold "A" and "B" the box shows no
    // common value, and storing it would overwrite both. Force skips this test.
    if (Force || text != LoadedText)
        CommitValue(CurrentLine()->PropIndex, text, 0, nullptr, nullptr, false);
    return true;
}

// Only the allowed limits refuse a value; the probable ones fill Msg and still return true. With 0
// to 100 allowed and 10 to 50 probable, 120 is refused, 60 passes with a warning and 30 passes
// with Msg empty. A value equal to a limit passes.
bool TKCEditor::CheckRange(double Value, int32_t Row, std::string& Msg) const
{
    Msg.clear();
    const TKCEDisplayLine* line = DisplayInfo->GetLine(Row);
    if (!line)
        return true;
    const auto& on = line->RangeEnabled;
    const auto& limit = line->RangeLimits;
    if (on[rlMinAllowed] && Value < limit[rlMinAllowed]) {
        // Begins with a space because CommitNumberText puts the typed text in front of it.
        Msg = " is smaller than minimum allowed value!";
        return false;
    }
    if (on[rlMaxAllowed] && Value > limit[rlMaxAllowed]) {
        Msg = " is greater than maximum allowed value!";
        return false;
    }
    if (on[rlMinProbable] && Value < limit[rlMinProbable])
        Msg = " is smaller than minimum probable value.";
    else if (on[rlMaxProbable] && Value > limit[rlMaxProbable])
        Msg = " is greater than maximum probable value.";
    return true;
}

void TKCEditor::ShowMessageBox(bool IsError, const std::string& Text)
{
    QMessageBox box(IsError ? QMessageBox::Critical : QMessageBox::Warning,
                    IsError ? QStringLiteral("Error") : QStringLiteral("Warning"), ToQString(Text),
                    QMessageBox::Ok, this);
    // Taken before the box opens and takes the focus. The QPointer turns null if the widget is
    // deleted while the box runs its own event loop.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    RunMessageBox(box);
    // The window manager may hand the focus to the main window when the box closes; the user
    // was typing here and goes on here.
    if (window()->isVisible()) {
        window()->activateWindow();
        if (focused && focused->isVisible())
            focused->setFocus();
    }
}

// Parses the text, checks it against what the field can hold and then against the row's ranges,
// and only then stores it, so a refused value leaves every edited item as it was. CommitValue has
// already made sure of a first item and a valid Index.
void TKCEditor::CommitNumberText(int32_t Index, TKCPropSubType SubType, const std::string& Text)
{
    TKCItem* first = GetFirstItem();
    // Declared outside the try block because the catch block quotes it.
    std::string text = Trim(Text);
    // An empty text clears the field where the first item supports null. Elsewhere it goes on, and
    // for a plain number it ends as 0.
    if (text.empty() && first->NullSupported()) {
        for (TKCItem* item : Items)
            item->SetNumber(Index, first->NullValue());
        return;
    }
    const std::string field = first->GetPropName(Index);
    try {
        long double value = 0;
        // A time of day typed after a day, which a day field does not keep.
        std::string droppedTime;
        if (SubType == psColor)
            value = ParseColor(text);
        else if (SubType == psDate) {
            double day = ParseMonthYear(text);
            // Read leniently, 31/02/2026 would be stored as December of the year 2.
            if (!text.empty() && !ReadDayText(text, day, droppedTime)) {
                // Reported and left here, so that the user reads the reason and not the general
                // message of the catch block.
                ShowMessageBox(true, NoSuchValueMessage(field, text, "there is no such day"));
                return;
            }
            value = day;
        } else {
            const std::string typed = text;
            text = FilterNumericText(text, false, FormatSettings().DecimalSeparator);
            // Only an empty box means 0: a text without a single digit ("abc") is no number
            // the user meant, and the filter would otherwise turn it into 0 without a word.
            if (!typed.empty() && std::none_of(text.begin(), text.end(),
                                               [](char C) { return C >= '0' && C <= '9'; })) {
                // The filter may leave nothing at all; the message then quotes what was typed
                // instead of empty brackets.
                if (text.empty())
                    text = typed;
                throw std::invalid_argument(text);
            }
            if (!text.empty() && !TryStrToFloat(text, value))
                throw std::invalid_argument(text);
            // The items' setters would clamp or round a number their field cannot hold (a count
            // of -1 kept as 0): refused here instead, with what the field does hold.
            TKCNumberLimits limits;
            if (NumberLimitsOf(SubType, limits)) {
                const bool inRange =
                    std::isfinite(value) && value >= limits.Min && value <= limits.Max;
                // For whole numbers from 0 to 255, 255 passes, 300 is out of range, and 12.5 is in
                // range but differs from its truncated value 12, so it is refused too.
                if (!inRange || (limits.Whole && value != std::trunc(value))) {
                    const std::string holds = limits.Whole
                                                  ? "it holds whole numbers from " +
                                                        IntToStr(int64_t(limits.Min)) + " to " +
                                                        IntToStr(int64_t(limits.Max))
                                                  : std::string("the number is too large for it");
                    ShowMessageBox(true, NoSuchValueMessage(field, text, holds));
                    return;
                }
            } else if (!std::isfinite(value)) {
                // A subtype without known limits still refuses infinity and not-a-number.
                throw std::invalid_argument(text);
            }
        }
        std::string msg;
        // The limits come from the current row, so Index must be the property shown there, as it
        // is when CommitEdit starts the commit.
        const bool accepted = CheckRange(double(value), GetCurrentRow(), msg);
        if (accepted)
            for (TKCItem* item : Items)
                item->SetNumberValue(Index, value);
        if (!msg.empty())
            msg = text + msg;
        // Stored with a warning, as a value beyond a probable limit is.
        if (accepted && !droppedTime.empty())
            msg +=
                (msg.empty() ? "" : "\n") + TimeNotKeptMessage(field, double(value), droppedTime);
        // One box serves both outcomes: an error when the value was refused, a warning when it was
        // stored. With a probable maximum of 50, typing 60 stores it and warns "60 is greater than
        // maximum probable value."
        if (!msg.empty())
            ShowMessageBox(!accepted, msg);
    } catch (const std::exception&) {
        ShowMessageBox(true, "Illegal numeric format (" + text + ")");
    }
}

// Looks for the text among the choices first and only then reads it as a position counted from 1.
// With three choices "2" stores index 1, while "0" and "4" fit no position.
void TKCEditor::CommitListIndexText(int32_t Index, const std::string& Text)
{
    TKCItem* first = GetFirstItem();
    TStringList choices;
    first->GetChoices(Index, choices);
    int32_t found = FindListEntry(Text, choices);
    if (found < 0) {
        int32_t n = 0;
        if (TryStrToInt(Trim(Text), n) && n >= 1 && n <= choices.Count())
            found = n - 1;
    }
    // A text that matches nothing sets the field to null where the first item supports that;
    // otherwise the items keep their values and no message appears.
    if (found >= 0) {
        for (TKCItem* item : Items)
            item->SetNumber(Index, found);
    } else if (first->NullSupported()) {
        for (TKCItem* item : Items)
            item->SetNumber(Index, first->NullValue());
    }
}

// Stores one value in every edited item. The property's type decides which argument counts:
// Strings for texts, Obj for fonts, links and class references, and for numbers, booleans and list
// indexes either Value or Text, as UseValue says. Refusals of unstorable text come before the
// bracket opens, so they touch no item.
void TKCEditor::CommitValue(int32_t Index, const std::string& Text, double Value,
                            const TStringList* Strings, void* Obj, bool UseValue)
{
    TKCItem* first = GetFirstItem();
    if (!first || Index < 0 || Index >= first->PropCount())
        return;
    TKCPropSubType sub = 0;
    // The mask drops any further bits from the type, so that the comparisons and the switch see
    // the bare type.
    const TKCPropType type = first->GetPropType(Index, sub) & ptTypeMask;
    // A text link counts as typed only when no object was chosen for it.
    const bool typedText = type == ptString || (type == ptLink && sub == psLinkText && !Obj);
    const std::string field = first->GetPropName(Index);
    std::string refused = typedText                   ? UnstorableTextMessage(field, Text)
                          : type == ptText && Strings ? UnstorableLinesMessage(field, *Strings)
                                                      : std::string();
    if (refused.empty() && type == ptString && (first->GetPropFlags(Index) & pfTimeOfDay)) {
        const std::string time = FirstImpossibleTime(Text);
        if (!time.empty())
            refused = NoSuchValueMessage(field, time, "there is no such time of day");
    }
    if (!refused.empty()) {
        // As for a value out of range: the refused text stays in the box, committed again
        // only when it changes.
        if (EditBox)
            LoadedText = FromQString(EditBox->text());
        ShowMessageBox(true, refused);
        return;
    }
    {
        // One bracket spans the writes to all items and the change handlers. The enclosing block
        // closes it before OnPPChange, so listeners run after EndUpdate.
        TOwnerBracket bracket(first);
        switch (type) {
        case ptNone:
            if (sub == psFont && Obj)
                for (TKCItem* item : Items)
                    item->SetPropFont(Index, static_cast<TFont*>(Obj));
            break;
        case ptString:
            for (TKCItem* item : Items)
                item->SetText(Index, Text);
            break;
        case ptNumber:
            if (UseValue)
                for (TKCItem* item : Items)
                    item->SetNumberValue(Index, Value);
            else
                CommitNumberText(Index, sub, Text);
            break;
        case ptBoolean:
            // From a dialog only exactly 1.0 means true; typed text is read according to the
            // subtype.
            for (TKCItem* item : Items)
                item->SetBool(Index, UseValue ? Value == 1.0 : ParseBooleanText(Text, sub));
            break;
        case ptLink:
            for (TKCItem* item : Items) {
                // Typed text goes in as text; a chosen object is set as the link. With neither,
                // SetObject receives null, which is how an emptied box clears the link.
                if (!Obj && !Text.empty() && sub == psLinkText)
                    item->SetText(Index, Text);
                else
                    item->SetObject(Index, static_cast<TKCItem*>(Obj));
            }
            break;
        case ptLinkType:
            for (TKCItem* item : Items)
                item->SetClassRef(Index, static_cast<TKCItemClass>(Obj));
            break;
        case ptText: {
            // A null Strings stores an empty list in the items.
            const TStringList empty;
            for (TKCItem* item : Items)
                item->SetStrings(Index, Strings ? *Strings : empty);
            break;
        }
        case ptListIndex:
            if (UseValue)
                for (TKCItem* item : Items)
                    item->SetNumber(Index, Value);
            else
                CommitListIndexText(Index, Text);
            break;
        default:
            break;
        }
        if (const TKCEDisplayLine* line = CurrentLine())
            RunChangeHandlers(line->Tag);
        // The text now in the box counts as loaded, so leaving the row without more typing does
        // not commit it again.
        if (EditBox)
            LoadedText = FromQString(EditBox->text());
    }
    if (OnPPChange)
        OnPPChange(this);
}

// Tests the class on the first item alone, since SetItems keeps only items of that class. Each
// matching handler runs for all items before the next handler starts. Callbacks must not add or
// remove handlers or replace the edited items, because both lists are being walked.
void TKCEditor::RunChangeHandlers(const std::string& Tag)
{
    TKCItem* first = GetFirstItem();
    if (!first)
        return;
    for (const TKCEChangeHandler& handler : ChangeHandlers)
        if (handler.Enabled && handler.Callback && handler.Tag == Tag &&
            first->IsInstanceOf(handler.ItemClass))
            for (TKCItem* item : Items)
                handler.Callback(item);
}

// The editor does not move the selection itself: it hands the tree view and the SelectNextMatch
// mode to the owner's handler, and without a handler nothing happens.
void TKCEditor::RequestNextItem()
{
    if (OnRequestNextItem)
        OnRequestNextItem(ActiveTreeView, SelectNextMatch);
}

void TKCEditor::RequestPrevItem()
{
    if (OnRequestPrevItem)
        OnRequestPrevItem(ActiveTreeView, SelectNextMatch);
}
