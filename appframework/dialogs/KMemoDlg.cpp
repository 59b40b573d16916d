/*
 * Puts a string list into a Qt text control as one newline-joined text and splits the control's
 * text back into lines. Both dialogs share these helpers and the Ctrl+Enter shortcuts; the rich
 * one can also read its lines as HTML. ShowTextViewer builds the rich dialog, settles its size,
 * position and font, loads the text under an hourglass and then runs it.
 */
#include "appframework/dialogs/KMemoDlg.h"

#include "appframework/control/KManagerClasses.h"
#include "platform/core/QtText.h"
#include "platform/core/StringList.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

namespace {

// Newlines stand only between lines: "a" and "b" give "a\nb", so no blank line is added at the
// end.
QString JoinLines(const TStringList& Lines)
{
    QStringList list;
    list.reserve(Lines.Count());
    for (int i = 0; i < Lines.Count(); ++i)
        list << ToQString(Lines[i]);
    return list.join(QLatin1Char('\n'));
}

void SplitLines(const QString& Text, TStringList& Lines)
{
    Lines.BeginUpdate();
    Lines.Clear();
    // Splitting an empty text would give one empty line, so it is left out and the list stays
    // empty. A list of one empty string therefore comes back with no lines, while "a\n" gives "a"
    // and an empty line.
    if (!Text.isEmpty())
        for (const QString& line : Text.split(QLatin1Char('\n')))
            Lines.Add(FromQString(line));
    Lines.EndUpdate();
}

// The hourglass for the lifetime of the object, put back on every path.
class TKHourGlass {
public:
    TKHourGlass() { TKCursorManager::Instance()->PushCursor(crHourGlass); }
    ~TKHourGlass() { TKCursorManager::Instance()->PopCursor(); }
    // A copy would pop the cursor a second time when destroyed.
    TKHourGlass(const TKHourGlass&) = delete;
    TKHourGlass& operator=(const TKHourGlass&) = delete;
};

void AcceptOnCtrlEnter(TKBaseDialog* Dialog, QWidget* Editor)
{
    // Enter starts a new line in the text; Ctrl+Enter answers the default button.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Qt reports the main Return key and the keypad's Enter as different keys, so each gets
        // its own shortcut. The widget context limits it to the time the editor itself has the
        // focus.
        auto* accept = new QShortcut(QKeySequence(Qt::CTRL | key), Editor);
        accept->setContext(Qt::WidgetShortcut);
        QObject::connect(accept, &QShortcut::activated, Editor,
                         [Dialog] { Dialog->PressDefaultButton(); });
    }
}

} // namespace

TKMemoDlg::TKMemoDlg(const std::string& Caption, TKDialogButtons Buttons, bool RememberPosition,
                     const std::string& RegistryKeyBase)
{
    Create(Caption, Buttons, RememberPosition, RegistryKeyBase);
    Memo = new QPlainTextEdit(Form());
    // Long lines wrap at the memo's width, so the horizontal bar is only there when needed.
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AlignClient(Memo);
    AcceptOnCtrlEnter(this, Memo);
    FMainControl = Memo;
    PlaceForm();
}

void TKMemoDlg::SetStrings(const TStringList& Strings)
{
    Memo->setPlainText(JoinLines(Strings));
}

void TKMemoDlg::GetLines(TStringList& Lines) const
{
    SplitLines(Memo->toPlainText(), Lines);
}

TKRichEditDlg::TKRichEditDlg(const std::string& Caption, TKDialogButtons Buttons,
                             bool RememberPosition, const std::string& RegistryKeyBase)
{
    Create(Caption, Buttons, RememberPosition, RegistryKeyBase);
    RichEdit = new QTextEdit(Form());
    RichEdit->setLineWrapMode(QTextEdit::WidgetWidth);
    RichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AlignClient(RichEdit);
    AcceptOnCtrlEnter(this, RichEdit);
    FMainControl = RichEdit;
    PlaceForm();
}

void TKRichEditDlg::SetStrings(const TStringList& Strings)
{
    // Tags are not read here: "<b>x</b>" appears with its tags, where SetRichLines would show a
    // bold x.
    RichEdit->setPlainText(JoinLines(Strings));
}

void TKRichEditDlg::SetRichLines(const TStringList& Lines)
{
    const QString text = JoinLines(Lines);
    // The joined text is judged as a whole, since a tag may open on one line and close on another.
    // Plain text is kept away from setHtml, which would run its lines together.
    if (Qt::mightBeRichText(text))
        RichEdit->setHtml(text);
    else
        RichEdit->setPlainText(text);
}

void TKRichEditDlg::GetLines(TStringList& Lines) const
{
    // Only the text is read back, so formatting is dropped: HTML "<b>x</b>" returns as "x".
    SplitLines(RichEdit->toPlainText(), Lines);
}

void ShowTextViewer(bool AsRichText, const std::string& Caption,
                    const std::optional<std::string>& FontName, int32_t Width, int32_t Height,
                    const TStringList& Lines)
{
    TKRichEditDlg dialog(Caption, mbOKOnly, false, "");
    // Each side is judged alone: 600 by 0 changes only the width, and exactly 50 keeps the built
    // size. Centring comes after both, as it depends on the final size.
    if (Width > 50)
        dialog.SetWidth(Width);
    if (Height > 50)
        dialog.SetHeight(Height);
    dialog.CenterOnScreen();
    if (FontName) {
        QFont font = dialog.RichEdit->font();
        font.setFamily(ToQString(*FontName));
        dialog.RichEdit->setFont(font);
    }
    {
        // The block ends the hourglass before Execute, so the reader has the normal cursor while
        // the dialog is open.
        TKHourGlass busy;
        if (AsRichText)
            dialog.SetRichLines(Lines);
        else
            dialog.SetStrings(Lines);
    }
    dialog.Execute(false);
}
