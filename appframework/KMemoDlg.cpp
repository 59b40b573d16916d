/*
 * Builds two text dialogs, one around a plain memo and one around a rich text edit, and a
 * ready-made viewer on top of the second. Text goes in and out as vectors of lines, joined and
 * split at line feeds.
 */
#include "appframework/KMemoDlg.h"

#include "platform/QtText.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// No lines and one empty line both give an empty text, so SplitLines cannot tell them apart.
QString JoinLines(const std::vector<std::string>& Lines)
{
    QStringList list;
    list.reserve(qsizetype(Lines.size()));
    for (const std::string& line : Lines)
        list << ToQString(line);
    return list.join(QLatin1Char('\n'));
}

std::vector<std::string> SplitLines(const QString& Text)
{
    std::vector<std::string> lines;
    // Splitting an empty text would give one empty line; here it gives none. A closing line feed
    // does count: "a\n" gives "a" and "".
    if (Text.isEmpty())
        return lines;
    for (const QString& line : Text.split(QLatin1Char('\n')))
        lines.push_back(FromQString(line));
    return lines;
}

} // namespace

TKMemoDlg::TKMemoDlg(const std::string& Caption, TKDialogButtons Buttons, bool RememberPosition,
                     const std::string& RegistryKeyBase)
{
    // Create comes first because the memo takes Form() as its parent, which then owns it.
    // PlaceForm comes last, once the control is in the form.
    Create(Caption, Buttons, RememberPosition, RegistryKeyBase);
    Memo = new QPlainTextEdit(Form());
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AlignClient(Memo);
    FMainControl = Memo;
    PlaceForm();
}

void TKMemoDlg::SetStrings(const std::vector<std::string>& Strings)
{
    Memo->setPlainText(JoinLines(Strings));
}

std::vector<std::string> TKMemoDlg::GetLines() const { return SplitLines(Memo->toPlainText()); }

TKRichEditDlg::TKRichEditDlg(const std::string& Caption, TKDialogButtons Buttons,
                             bool RememberPosition, const std::string& RegistryKeyBase)
{
    Create(Caption, Buttons, RememberPosition, RegistryKeyBase);
    RichEdit = new QTextEdit(Form());
    RichEdit->setLineWrapMode(QTextEdit::NoWrap);
    RichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AlignClient(RichEdit);
    FMainControl = RichEdit;
    PlaceForm();
}

void TKRichEditDlg::SetStrings(const std::vector<std::string>& Strings)
{
    RichEdit->setPlainText(JoinLines(Strings));
}

void TKRichEditDlg::SetRichLines(const std::vector<std::string>& Lines)
{
    // The lines are joined before the test, so the text is taken as HTML or as plain text as a
    // whole. After HTML, GetLines answers the displayed text without the markup.
    const QString text = JoinLines(Lines);
    if (Qt::mightBeRichText(text))
        RichEdit->setHtml(text);
    else
        RichEdit->setPlainText(text);
}

std::vector<std::string> TKRichEditDlg::GetLines() const
{
    return SplitLines(RichEdit->toPlainText());
}

void ShowTextViewer(bool AsRichText, const std::string& Caption,
                    const std::optional<std::string>& FontName, int32_t Width, int32_t Height,
                    const std::vector<std::string>& Lines)
{
    TKRichEditDlg dialog(Caption, mbOKOnly, false, "");
    // A width or height of 50 or less, such as 0, leaves the dialog's own size. Centring follows
    // because it depends on the final size.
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
        // The inner block ends the hourglass once the text is loaded, before the dialog runs.
        TKHourGlass busy;
        if (AsRichText)
            dialog.SetRichLines(Lines);
        else
            dialog.SetStrings(Lines);
    }
    dialog.Execute(false);
}
