/*
 * Checks the memo dialog, the rich text dialog and ShowTextViewer by working their real widgets.
 * The first two are objects held by their tests, so their editors can be read directly, open or
 * not. The viewer exists only during the ShowTextViewer call, so ShowAndRead registers a callback
 * that copies what the open window shows into a TViewerSeen and then clicks OK; the tests assert
 * on that copy afterwards.
 */
#include "appframework/dialogs/KMemoDlg.h"

#include "platform/widgets/Screen.h"
#include "platform/core/StringList.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/TempRegistry.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

const std::string KeyBase = "Software\\Korvel Software\\Test\\1.00\\";

TStringList Lines(std::initializer_list<const char*> Texts)
{
    TStringList list;
    for (const char* t : Texts)
        list.Add(t);
    return list;
}

// What the text viewer showed, read while it is open.
struct TViewerSeen {
    QString Title, PlainText, Html, Family;
    QSize Size;
    QPoint Position;
    bool Rich = false;
};

TViewerSeen ShowAndRead(bool AsRichText, const std::optional<std::string>& Font, int32_t Width,
                        int32_t Height, const TStringList& Text)
{
    TViewerSeen seen;
    WhenShown<QDialog>([&seen](QDialog* d) {
        // The caller never gets a pointer to the viewer's parts, so they are looked up by type
        // from the open dialog.
        auto* edit = d->findChild<QTextEdit*>();
        seen.Title = d->windowTitle();
        seen.Size = d->size();
        seen.Position = d->pos();
        seen.PlainText = edit->toPlainText();
        seen.Family = edit->font().family();
        // Formatted text leaves a bold fragment behind.
        seen.Rich = edit->toHtml().contains("font-weight:700") ||
                    edit->toHtml().contains("font-weight:600");
        // Comes last, because the click closes the dialog and lets ShowTextViewer return. The
        // caption is compared with its "&" shortcut mark included.
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == "&OK")
                QTest::mouseClick(b, Qt::LeftButton);
    });
    ShowTextViewer(AsRichText, "Viewer", Font, Width, Height, Text);
    return seen;
}

} // namespace

TEST(MemoDlg, EditsItsLines)
{
    TempRegistry registry;
    TKMemoDlg dialog("Attached Comments", mbOKCancel, false, KeyBase);
    EXPECT_EQ(dialog.GetDialogName(), "Memo Dialog");
    // Long lines wrap: a paragraph stays inside the default width.
    EXPECT_EQ(dialog.Memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(dialog.Memo->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(dialog.Memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The escapes are UTF-8 sequences of two and three bytes, which must survive the way into Qt's
    // UTF-16 text and back.
    dialog.SetStrings(Lines({"first", "Whang\xC4\x81rei \xE6\x9D\xB1"}));
    WhenShown<QDialog>([&](QDialog*) {
        // Ctrl+End goes to the end of the whole text, so Return opens a third paragraph there
        // instead of splitting an earlier one.
        QTest::keyClick(dialog.Memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(dialog.Memo, Qt::Key_Return);
        QTest::keyClicks(dialog.Memo, "third");
        QTest::mouseClick(dialog.FindButton(mrOk), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.Execute(true), mrOk);
    TStringList lines;
    dialog.GetLines(lines);
    EXPECT_EQ(lines, Lines({"first", "Whang\xC4\x81rei \xE6\x9D\xB1", "third"}));
}

TEST(RichEditDlg, ShowsHtmlFormattedAndOtherFormatsAsTheyStand)
{
    TempRegistry registry;
    TKRichEditDlg dialog("Info", mbOKOnly, false, KeyBase);
    EXPECT_EQ(dialog.GetDialogName(), "RichEdit Dialog");
    dialog.SetRichLines(Lines({"<b>Fields</b>", "<i>two</i>"}));
    // The break between the two lines is mere white space in HTML, so they join into one
    // paragraph.
    EXPECT_EQ(dialog.RichEdit->toPlainText(), "Fields two");
    // No reader for RTF here: its text is shown plain.
    const char* rtf = "{\\rtf1\\ansi {\\b Fields}}";
    dialog.SetRichLines(Lines({rtf}));
    EXPECT_EQ(dialog.RichEdit->toPlainText(), rtf);
    // SetStrings is always plain.
    dialog.SetStrings(Lines({"<b>x</b>"}));
    EXPECT_EQ(dialog.RichEdit->toPlainText(), "<b>x</b>");
}

TEST(TextViewer, SizeRulesAndCentring)
{
    TempRegistry registry;
    // Width and height are judged separately. The built size is 320 by 240, yet a height of 130 is
    // taken, while a width of 51 leaves 320.
    struct {
        int32_t Width, Height;
        QSize Expected;
    } const rows[] = {
        {600, 400, {600, 400}},
        {40, 300, {320, 300}}, // 40 keeps the built width
        {600, 40, {600, 240}}, // 40 keeps the built height
        {51, 130, {320, 130}}, // above 50, but below the minimum width: refused
    };
    for (const auto& r : rows) {
        const TViewerSeen seen =
            ShowAndRead(false, std::nullopt, r.Width, r.Height, Lines({"plain"}));
        EXPECT_EQ(seen.Size, r.Expected) << r.Width << "x" << r.Height;
        // Centring uses the size the window ended up with, not the one asked for: for 40 by 300 on
        // a screen 1920 wide, the left edge is (1920 - 320) / 2 = 800.
        EXPECT_EQ(seen.Position, QPoint((ScreenWidth() - r.Expected.width()) / 2,
                                        (ScreenHeight() - r.Expected.height()) / 2));
        EXPECT_EQ(seen.Title, "Viewer");
    }
}

TEST(TextViewer, PlainOrRichTextInTheFontAsked)
{
    TempRegistry registry;
    const TStringList html = Lines({"<p><b>Name</b> text</p>"});
    const TViewerSeen plain = ShowAndRead(false, std::string("Courier"), 600, 400, html);
    EXPECT_EQ(plain.PlainText, "<p><b>Name</b> text</p>");
    // QFont::family returns the family requested, so this holds even where Courier is not
    // installed.
    EXPECT_EQ(plain.Family, "Courier");
    EXPECT_FALSE(plain.Rich);
    const TViewerSeen rich = ShowAndRead(true, std::nullopt, 600, 400, html);
    EXPECT_EQ(rich.PlainText, "Name text");
    EXPECT_TRUE(rich.Rich);
}
