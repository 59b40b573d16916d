/*
 * Prints maps through a print manager and checks what comes out: pixels on an image sheet,
 * messages, file dialogs, description files and PDF files. The first fixture builds a printer that
 * keeps its pages as images, an empty map view and the manager, which borrows the view, the
 * settings items and the preview panel. A test then clicks options, sets roots and callbacks,
 * calls Print and compares the page with rectangles worked out separately or with a reference
 * picture. Tests that print to PDF put a local printer in place of the current one, let the
 * manager read it again, and put the old one back before the local one goes. The second fixture
 * does the same over a map with three named roads, to compare the printed names with those on the
 * screen.
 */
#include "mapengine/print/KMapPrintPrevManager.h"

#include "appframework/settingspanel/KCSPDisplayItems.h"
#include "appframework/paint/PaintPanel.h"
#include "itemframework/records/SafeFile.h"
#include "mapengine/objects/KDescribedMO.h"
#include "mapengine/objects/KDrawContext.h"
#include "mapengine/view/KMOMapper.h"
#include "mapengine/geometry/KMapMath.h"
#include "platform/graphics/Printer.h"
#include "platform/widgets/Screen.h"
#include "platform/core/StringList.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/mapengine/MapViewFixture.h"
#include "tests/mapengine/PrintFixture.h"
#include "tests/mapengine/ScriptedFileDialogs.h"
#include "tests/support/ImagePrinter.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A sheet of 10 x 10 inches at 100 pixels per inch, printable half an inch in: 900 x 900.
const TPrinterGeometry SquareSheet{1000, 1000, 50, 50, 900, 900, 100, 100};

// The map view of the print tests: 8980 map units square on a square screen, so that the map
// area of the printable area, (1, 1)-(899, 899) at 100 %, shows 0.1 pixels per map unit.
class PrintJobTest : public MapObjectTest {
protected:
    // The manager comes last because Initialize takes plain pointers to the view, the items and
    // the panel, which must exist by then. At 100 % the 898 pixels of the map area cover 8980 map
    // units, which gives the 0.1 pixels per unit that the tests calculate with.
    void SetUp() override
    {
        MapObjectTest::SetUp();
        Sheet = std::make_unique<TImagePrinter>(SquareSheet);
        Items = std::make_unique<TKCSPDisplayItems>(nullptr, 0, "Settings");
        Preview = std::make_unique<TPaintPanel>();
        Preview->SetBounds(0, 0, 300, 300);
        View = std::make_unique<TKMOMapper>();
        View->SetBounds(0, 0, 300, 300);
        View->SetColorMapBckGnd(clWhite);
        // The test keeps ownership of the root; the view is handed only a plain pointer to it.
        MapRoot = NewItem<TKMO>(nullptr, -1, "Map");
        View->RegisterLayer(MapRoot.get(), "Map", 0, false, false, nullptr, true, 1);
        View->SetViewRect(TKMapRect{0, 8980, 8980, 0}, false, true);
        Manager = std::make_unique<TKMapPrintPrevManager>();
        Manager->Initialize(View.get(), Items.get(), Preview.get());
        Slide(Manager->Items.ScaleSlider, 100);
    }
    void TearDown() override
    {
        // Objects go in the order of who points at whom: the manager before the view, panel and
        // items it was given, and the view before the root registered with it. The base fixture is
        // torn down last, as it was set up first.
        Manager.reset();
        View.reset();
        MapRoot.reset();
        Preview.reset();
        Items.reset();
        Sheet.reset();
        MapObjectTest::TearDown();
    }

    // Expects exactly one page since the last clear, so a test that prints repeatedly must empty
    // Sheet->Pages in between. With no page the expectation fails and a null image is returned,
    // static so that the reference stays valid. The reference otherwise points into Sheet->Pages
    // and ends with the next clear; copy the image to keep it longer.
    const QImage& Page()
    {
        EXPECT_EQ(Sheet->Pages.size(), 1u);
        static const QImage none;
        return Sheet->Pages.empty() ? none : Sheet->Pages.back();
    }

    std::unique_ptr<TImagePrinter> Sheet;
    std::unique_ptr<TKCSPDisplayItems> Items;
    std::unique_ptr<TPaintPanel> Preview;
    std::unique_ptr<TKMOMapper> View;
    std::unique_ptr<TKMO> MapRoot;
    std::unique_ptr<TKMapPrintPrevManager> Manager;
};

// Splits the grey scale in the middle, so that the softened edges of letters count as dark only
// where they are nearer to black than to white.
bool IsDark(QRgb Pixel)
{
    return qGray(Pixel) < 128;
}

// Right and Bottom are exclusive, as in the other rectangles here, and an empty rectangle gives
// false. The rectangle must lie within the image, since QImage::pixel has no defined result
// outside it.
bool AnyDark(const QImage& Image, const TRect& R)
{
    for (int y = R.Top; y < R.Bottom; ++y)
        for (int x = R.Left; x < R.Right; ++x)
            if (IsDark(Image.pixel(x, y)))
                return true;
    return false;
}

// The marker " 001 " as it must look: a white box framed black, the label 2 pixels in, in
// 8-point Arial at the printer's resolution.
QImage ReferenceMarker(const std::string& Label, int32_t Dpi)
{
    // The marker's size depends on its text, so the font is measured on a throwaway image before
    // the real one can be made.
    QImage probe(10, 10, QImage::Format_RGB32);
    TCanvas measure(&probe);
    measure.Font.Name = "Arial";
    measure.Font.PixelsPerInch = Dpi;
    measure.Font.SetSize(8);
    // The width counts a space on both sides of the label, and the 4 extra pixels are the inset of
    // 2 on each side.
    const int32_t w = measure.TextWidth(" " + Label + " ") + 4;
    const int32_t h = measure.TextHeight("0") + 4;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    canvas.Font = measure.Font;
    canvas.Font.Color = clBlack;
    canvas.Pen.Color = clBlack;
    canvas.Brush.Color = clWhite;
    canvas.Rectangle(0, 0, w, h);
    // With a clear brush the text leaves the white box behind it as it is. The trailing space that
    // was measured need not be drawn, because it leaves no mark.
    canvas.Brush.Style = bsClear;
    canvas.TextOut(2, 2, " " + Label);
    // Drawing on the image ends here, before the image is handed out.
    canvas.Release();
    return image;
}

// The marker whose box ends at the top-left corner of R, as printed.
QImage MarkerAt(const QImage& Page, const TRect& R, const QImage& Reference)
{
    // The piece has the size of the reference, so the two images can be compared with a plain ==.
    // Its last pixel is the one diagonally above and left of R's corner: for R at (101, 599) and a
    // reference of 30 x 16, it covers (71, 583)-(101, 599).
    return Page.copy(R.Left - Reference.width(), R.Top - Reference.height(), Reference.width(),
                     Reference.height());
}

// Extent is given as left, top, right, bottom with north up, so its second number is larger than
// its fourth: {1000, 3000, 1200, 2800} is 200 units square, or 20 pixels at 0.1. An empty
// Description leaves the icon without any description set, which is the case a test needs for an
// icon that gets no marker.
TKDescribedMO* AddIcon(TKMO& Root, const std::string& Name, const TKMapRect& Extent,
                       const std::vector<std::string>& Description)
{
    auto icon = NewItem<TKDescribedMO>(nullptr, -1, Name);
    const auto shape = BoxShape(Extent);
    icon->SetMapData(shape.size(), shape.data());
    TStringList lines;
    for (const std::string& s : Description)
        lines.Add(s);
    if (!Description.empty())
        icon->SetDescription(lines);
    // The smart pointer gives the icon up before it goes into Root's children; from here the tree
    // holds it, and the returned pointer is only good while Root lives.
    TKDescribedMO* raw = icon.release();
    Root.InsertChild(raw, -1, true);
    return raw;
}

TKMO* AddObject(TKMO& Root, const std::string& Name, const std::vector<TKMapPoint>& Line)
{
    // The cast holds because the child is created from TKMO's own class code. The parent keeps the
    // child, and callers get a borrowed pointer.
    auto* mo = static_cast<TKMO*>(Root.AddChild(TKMO::ClassInfo.ClassCode()));
    mo->SetName(Name);
    const auto shape = TShapeRecordWriter(0).Line(2, Line).Bytes();
    mo->SetMapData(shape.size(), shape.data());
    return mo;
}

} // namespace

TEST_F(PrintJobTest, WithoutAPrinterNothingStarts)
{
    MessageCatcher catcher;
    Sheet->SetInstalled(false);
    // The manager has already looked at the printer, so it has to read it again to notice that
    // none is installed.
    Manager->ReadPrinter();
    Manager->Print(nullptr, "Padrel Map");
    // The assertion guards the index on the next line. The two checks after it show that Print
    // stopped before a job was opened, not that it opened one and gave it up.
    ASSERT_EQ(catcher.Texts().size(), 1u);
    EXPECT_EQ(catcher.Texts()[0], "No printer selected.");
    EXPECT_TRUE(Sheet->Started.empty());
    EXPECT_FALSE(Sheet->Printing());
}

TEST_F(PrintJobTest, BorderFramesTheMapArea)
{
    for (bool border : {true, false}) {
        SCOPED_TRACE(border);
        // Page expects a single page, so the one from the previous pass has to go.
        Sheet->Pages.clear();
        // A click toggles the option, so it is made only when the current state differs from the
        // wanted one; the test then doesn't depend on the initial setting.
        if (Manager->PrintBorder != border)
            Click(Manager->Items.Border);
        Manager->Print(nullptr, "Padrel Map");
        EXPECT_EQ(Sheet->Started.back(), "Padrel Map");
        const QImage& page = Page();
        ASSERT_EQ(page.size(), QSize(900, 900));
        // Without a border the same four pixels must be white like the rest. The area's right and
        // bottom are exclusive, so 898 is its last pixel, not 899.
        const QRgb frame = border ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        // The map area (1, 1)-(899, 899) and its frame on its outermost pixels.
        for (const QPoint& p : {QPoint(1, 450), QPoint(898, 450), QPoint(450, 1), QPoint(450, 898)})
            EXPECT_EQ(page.pixel(p), frame) << p.x() << "," << p.y();
        // One pixel outside the frame and one in the middle: the border must neither spill over
        // the map area nor fill it. The map is empty and its background white, so both stay white.
        EXPECT_EQ(page.pixel(0, 450), qRgb(255, 255, 255));
        EXPECT_EQ(page.pixel(450, 450), qRgb(255, 255, 255));
    }
}

TEST_F(PrintJobTest, MarkersCountOnFromIconsIntoUserObjects)
{
    auto icons = NewItem<TKMO>(nullptr, -1, "Icons");
    auto users = NewItem<TKMO>(nullptr, -1, "User");
    // Icons of 20 x 20, 9 x 9 and 10 x 10 pixels, and one without a description.
    AddIcon(*icons, "Hut", {1000, 3000, 1200, 2800}, {"Six bunks", "Water tank"});
    // At 0.1 pixels per unit the 90 units make 9 pixels and the next icon's 100 make 10. The
    // checks below expect a marker on the second only, so the pair pins the smallest icon that is
    // marked. Being skipped must not use up a number: Spring is 002 although Small stands before
    // it.
    AddIcon(*icons, "Small", {3000, 5090, 3090, 5000}, {"Too small"});
    AddIcon(*icons, "Spring", {6000, 5100, 6100, 5000}, {"Cold"});
    AddIcon(*icons, "Plain", {7000, 7200, 7200, 7000}, {});
    // User objects of 3 x 1 and 2 x 2 pixels, and one without information.
    TKMO* track = AddObject(*users, "Track", {{5000, 2000}, {5030, 2010}});
    // Track is 3 pixels wide and only 1 high and still gets a marker, while Dot with 2 x 2 gets
    // none. One side of 3 pixels is therefore enough.
    TKMO* dot = AddObject(*users, "Dot", {{2000, 6000}, {2020, 6020}});
    TKMO* quiet = AddObject(*users, "Quiet", {{4000, 7000}, {5000, 8000}});
    Manager->SetIconRoot(icons.get());
    Manager->SetUserObjectRoot(users.get());
    // Only Quiet is refused here. Dot passes this check, so its size alone keeps it unmarked, and
    // Quiet, 100 pixels on a side, is kept out by this answer alone.
    Manager->OnHasPrintInfo = [quiet](TKCItem* Item) { return Item != quiet; };
    Manager->OnGetPrintInfo = [](TKCItem* Item, TStringList& Lines) {
        Lines.Add("About " + Item->GetName());
    };
    Manager->SetObjectInfoAvailable(true);
    // Only the icon option needs a click; the assertion after it confirms that the option for user
    // objects is on as well.
    Click(Manager->Items.IconInfo);
    ASSERT_TRUE(Manager->PrintIconInfo && Manager->PrintUserObjectInfo);

    // Answering No keeps the test to the page: the question is asked, but no description file
    // comes into it.
    MessageCatcher catcher(QMessageBox::No);
    Manager->Print(nullptr, "Padrel Map");
    ASSERT_EQ(catcher.Texts().size(), 1u);
    EXPECT_EQ(catcher.Texts()[0], "Do you want to save the description/comments associated "
                                  "with the icons/user objects?");
    const QImage& page = Page();

    const TRect mapArea{1, 1, 899, 899};
    const TKMapRect view{0, 8980, 8980, 0};
    const auto iconRect = [&](const TKMapRect& E) {
        return IconScreenRect(mapArea, view, E, 0.1, nullptr, true);
    };
    const TRect hut = iconRect({1000, 3000, 1200, 2800});
    const TRect small = iconRect({3000, 5090, 3090, 5000});
    const TRect spring = iconRect({6000, 5100, 6100, 5000});
    const TRect plain = iconRect({7000, 7200, 7200, 7000});
    // These assertions make sure that the test objects really have the pixel sizes the cases rely
    // on. If rounding moved one of them across its limit, the marker checks would fail for a
    // misleading reason.
    ASSERT_EQ(RectWidth(small), 9);
    ASSERT_EQ(RectHeight(small), 9);
    ASSERT_EQ(RectWidth(spring), 10);
    const TRect trackRect = MapRectToScreenRect(mapArea, view, track->GetExtent(false), 0.1);
    const TRect dotRect = MapRectToScreenRect(mapArea, view, dot->GetExtent(false), 0.1);
    const TRect quietRect = MapRectToScreenRect(mapArea, view, quiet->GetExtent(false), 0.1);
    ASSERT_EQ(RectWidth(trackRect), 3);
    ASSERT_EQ(RectHeight(trackRect), 1);
    ASSERT_EQ(RectWidth(dotRect), 2);

    EXPECT_EQ(MarkerAt(page, hut, ReferenceMarker("001", 100)), ReferenceMarker("001", 100));
    EXPECT_EQ(MarkerAt(page, spring, ReferenceMarker("002", 100)), ReferenceMarker("002", 100));
    EXPECT_EQ(MarkerAt(page, trackRect, ReferenceMarker("003", 100)), ReferenceMarker("003", 100));
    // No marker left of and above the others.
    for (const TRect& r : {small, plain, dotRect, quietRect}) {
        // A marker would end right at the corner of r, and the last pixel of its box is black
        // frame, so this window catches one of whatever size.
        const TRect above{r.Left - 40, r.Top - 20, r.Left, r.Top};
        EXPECT_FALSE(AnyDark(page, above)) << r.Left << "," << r.Top;
    }
}

TEST_F(PrintJobTest, DescriptionFileOnlyAfterYesAndAFile)
{
    TempDir dir;
    auto icons = NewItem<TKMO>(nullptr, -1, "Icons");
    AddIcon(*icons, "Hut", {1000, 3000, 1200, 2800}, {"Six bunks", "Water tank"});
    auto users = NewItem<TKMO>(nullptr, -1, "User");
    TKMO* track = AddObject(*users, "Track", {{5000, 2000}, {5030, 2010}});
    Manager->SetIconRoot(icons.get());
    Manager->SetUserObjectRoot(users.get());
    Manager->OnHasPrintInfo = [](TKCItem*) { return true; };
    Manager->OnGetPrintInfo = [](TKCItem* Item, TStringList& Lines) {
        Lines.Add("About " + Item->GetName());
    };
    Manager->SetObjectInfoAvailable(true);
    Click(Manager->Items.IconInfo);

    // The positions go through the same formatter with the centre of each object, so the test
    // fixes where they stand in the heading and which point they name, not how coordinates are
    // spelled.
    std::string hutAt, trackAt;
    FormatMapPosition(MapRectCenter(TKMapRect{1000, 3000, 1200, 2800}), mptNE, 1, true, hutAt);
    FormatMapPosition(MapRectCenter(track->GetExtent(false)), mptNE, 1, true, trackAt);
    // Each object gives a heading with its marker number, its lines and an empty line to close it.
    // The icon's text comes from its description, the track's from OnGetPrintInfo.
    const std::vector<std::string> written = {"001) Hut [" + hutAt + "]",
                                              "Six bunks",
                                              "Water tank",
                                              "",
                                              "002) Track [" + trackAt + "]",
                                              "About Track",
                                              ""};

    struct Case {
        const char* Name;
        QMessageBox::StandardButton Answer;
        std::string File; // empty: the dialog is cancelled
        bool Asked;
        bool Written;
        std::string Error;
    } cases[] = {
        {"no", QMessageBox::No, "descriptions.txt", false, false, ""},
        {"yes, cancelled", QMessageBox::Yes, "", true, false, ""},
        {"yes and a file", QMessageBox::Yes, "descriptions.txt", true, true, ""},
        {"yes and a file that cannot be made", QMessageBox::Yes, "missing/descriptions.txt", true,
         false, "Unable to create output file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A file left by an earlier case would otherwise pass for one written by this case.
        std::filesystem::remove(dir.File("descriptions.txt"));
        Sheet->Pages.clear();
        MessageCatcher catcher(c.Answer);
        TScriptedFileDialogs dialogs;
        // With no scripted answer the dialog counts as cancelled.
        if (!c.File.empty())
            dialogs.Answers = {dir.File(c.File)};
        Manager->Print(nullptr, "Padrel Map");
        // The page is printed in all four cases; neither the answer nor a failed file may cost the
        // user the print.
        EXPECT_EQ(Sheet->Pages.size(), 1u);
        ASSERT_EQ(dialogs.Asked.size(), c.Asked ? 1u : 0u);
        if (c.Asked) {
            EXPECT_TRUE(dialogs.Saving);
            EXPECT_EQ(dialogs.Asked[0].Title, "Associated Text Filename");
            EXPECT_EQ(dialogs.Asked[0].FileName, "Padrel Descriptions.txt");
            EXPECT_EQ(dialogs.Asked[0].DefaultExt, "txt");
            EXPECT_EQ(dialogs.Asked[0].Filter, "Text Files|*.txt");
            EXPECT_TRUE(dialogs.Asked[0].Options & ofOverwritePrompt);
        }
        EXPECT_EQ(std::filesystem::exists(dir.File("descriptions.txt")), c.Written);
        if (c.Written) {
            TStringList lines;
            ASSERT_EQ(LoadStringsFromFile(dir.File("descriptions.txt"), &lines, 100), "");
            std::vector<std::string> got;
            for (int i = 0; i < lines.Count(); ++i)
                got.push_back(lines[i]);
            EXPECT_EQ(got, written);
        }
        const std::vector<std::string> question = {
            "Do you want to save the description/comments associated with the icons/user "
            "objects?"};
        // The question comes once in each case, and a failure to create the file adds its message
        // after it.
        std::vector<std::string> expected = question;
        if (!c.Error.empty())
            expected.push_back(c.Error);
        EXPECT_EQ(catcher.Texts(), expected);
    }

    // One kind of information names only its own kind; none asks nothing.
    MessageCatcher catcher(QMessageBox::No);
    // Both options are on at this point. The first click turns icons off, leaving user objects;
    // the next two swap them, leaving icons; the last turns icons off too. Three prints thus give
    // two questions, the third print having nothing to save.
    Click(Manager->Items.IconInfo);
    Manager->Print(nullptr, "Padrel Map");
    Click(Manager->Items.UserObjectInfo);
    Click(Manager->Items.IconInfo);
    Manager->Print(nullptr, "Padrel Map");
    Click(Manager->Items.IconInfo);
    Manager->Print(nullptr, "Padrel Map");
    EXPECT_EQ(catcher.Texts(),
              (std::vector<std::string>{
                  "Do you want to save the description/comments associated with the user "
                  "objects?",
                  "Do you want to save the description/comments associated with the icons?"}));
}

TEST_F(PrintJobTest, ConnectorsNameTheNeighbours)
{
    Click(Manager->Items.Mural);
    Click(Manager->Items.Connectors);
    Slide(Manager->Items.MuralSlider, 3);
    // The boxes are sized for two digits in bold 12-point type plus 10 pixels each way, whatever
    // number they hold. All of them therefore share one w and h.
    QImage probe(10, 10, QImage::Format_RGB32);
    TCanvas measure(&probe);
    measure.Font.Name = "Arial";
    measure.Font.PixelsPerInch = 100;
    measure.Font.Style = fsBold;
    measure.Font.SetSize(12);
    const int32_t w = measure.TextWidth("00") + 10, h = measure.TextHeight("00") + 10;

    struct Box {
        const char* Name;
        TRect Rect;
        QPoint Arrow; // (-1, -1): none
    };
    // The middle of the 900-pixel sheet. Boxes keep 15 pixels from the edge, hence 885 on the far
    // sides, and the arrows are probed in that strip, 8 pixels in.
    const int32_t c = 450;
    // The right side is written as left + w, not c + w / 2, so that an odd width isn't cut short:
    // for w = 27 the box runs from 437 to 464, where the shorter form would end at 463.
    const Box top{"above", {c - w / 2, 15, c - w / 2 + w, 15 + h}, {c, 8}};
    const Box bottom{"below", {c - w / 2, 885 - h, c - w / 2 + w, 885}, {c, 892}};
    const Box left{"left", {15, c - h / 2, 15 + w, c - h / 2 + h}, {8, c}};
    const Box right{"right", {885 - w, c - h / 2, 885, c - h / 2 + h}, {892, c}};
    const Box corner{"this page", {885 - w, 15, 885, 15 + h}, {-1, -1}};
    // Probes the middle of each side for the frame, then the pixel just inside the corner, which
    // must be white, so the frame is one pixel thick there and the box is filled. Dark pixels
    // further in are the number.
    const auto drawn = [&](const QImage& Page, const Box& B) {
        SCOPED_TRACE(B.Name);
        const TRect& r = B.Rect;
        EXPECT_TRUE(IsDark(Page.pixel(r.Left, (r.Top + r.Bottom) / 2)));
        EXPECT_TRUE(IsDark(Page.pixel(r.Right - 1, (r.Top + r.Bottom) / 2)));
        EXPECT_TRUE(IsDark(Page.pixel((r.Left + r.Right) / 2, r.Top)));
        EXPECT_TRUE(IsDark(Page.pixel((r.Left + r.Right) / 2, r.Bottom - 1)));
        EXPECT_EQ(Page.pixel(r.Left + 1, r.Top + 1), qRgb(255, 255, 255));
        EXPECT_TRUE(AnyDark(Page, {r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2}));
        if (B.Arrow.x() >= 0) {
            EXPECT_TRUE(IsDark(Page.pixel(B.Arrow)));
        }
    };
    // Only for boxes that have an arrow: the arrow's pixel is read without a check, and the corner
    // box holds (-1, -1) there.
    const auto absent = [&](const QImage& Page, const Box& B) {
        SCOPED_TRACE(B.Name);
        EXPECT_FALSE(AnyDark(Page, B.Rect));
        EXPECT_FALSE(IsDark(Page.pixel(B.Arrow)));
    };

    // The middle page has all four neighbours.
    Manager->SelectedMuralColumn = 2;
    Manager->SelectedMuralRow = 2;
    Manager->Print(nullptr, "Padrel Mural 5");
    // A copy, not a reference, because the pages are cleared before the second print and this
    // image is compared with that one at the end.
    const QImage middle = Page();
    for (const Box& b : {top, bottom, left, right, corner})
        drawn(middle, b);

    // The first page has none above and none to its left.
    Sheet->Pages.clear();
    Manager->SelectedMuralColumn = 1;
    Manager->SelectedMuralRow = 1;
    Manager->Print(nullptr, "Padrel Mural 1");
    const QImage first = Page();
    for (const Box& b : {bottom, right, corner})
        drawn(first, b);
    for (const Box& b : {top, left})
        absent(first, b);
    // The page numbers differ where the neighbours do: 8 below the middle, 4 below the first.
    EXPECT_NE(middle.copy(bottom.Rect.Left, bottom.Rect.Top, w, h),
              first.copy(bottom.Rect.Left, bottom.Rect.Top, w, h));
}

TEST_F(PrintJobTest, MuralPageToAOnePagePdf)
{
    TempDir dir;
    auto users = NewItem<TKMO>(nullptr, -1, "User");
    AddObject(*users, "Track", {{500, 500}, {8000, 8000}});
    AddObject(*users, "Road", {{500, 8000}, {8000, 500}});
    // Registering the roads as a layer gives the page something to draw. The view then points at
    // an object local to this test, so it has to let go of it before the test returns.
    View->RegisterLayer(users.get(), "User", 1, false, false, nullptr, true, 2);
    // The PDF writer as a machine without a print system has it: no file named yet.
    TPrinter pdf;
    // The PDF writer is the last entry in the list of printers, which the assertion confirms.
    pdf.SetPrinterIndex(int32_t(pdf.Printers().size()) - 1);
    ASSERT_TRUE(pdf.IsPdfWriter());
    const std::string file = dir.File("mural.pdf");
    TPrinter* old = SetPrinter(&pdf);
    Manager->ReadPrinter();
    Click(Manager->Items.Mural);
    Click(Manager->Items.Connectors);
    Manager->SelectedMuralColumn = 2;
    Manager->SelectedMuralRow = 1;
    const std::string title = "Padrel Mural " + std::to_string(Manager->GetSelectedMuralPage());
    {
        // Each print asks for the file; a cancel prints nothing.
        TScriptedFileDialogs cancelled;
        Manager->Print(nullptr, title);
        ASSERT_EQ(cancelled.Asked.size(), 1u);
        EXPECT_TRUE(cancelled.Saving);
        EXPECT_EQ(cancelled.Asked[0].Title, "Print to PDF File");
        EXPECT_EQ(cancelled.Asked[0].FileName, "Padrel Mural 2.pdf");
        EXPECT_EQ(cancelled.Asked[0].Filter, "PDF Files|*.pdf");
        EXPECT_TRUE(cancelled.Asked[0].Options & ofOverwritePrompt);
        EXPECT_FALSE(pdf.Printing());
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    }
    TScriptedFileDialogs dialogs;
    dialogs.Answers = {file};
    Manager->Print(nullptr, title);
    // The next print proposes the file printed to last.
    TScriptedFileDialogs again;
    Manager->Print(nullptr, title);
    ASSERT_EQ(again.Asked.size(), 1u);
    EXPECT_EQ(again.Asked[0].FileName, file);
    // The printer and the layer are both local to the test, while the manager and the view live on
    // until TearDown. Both are detached here, before they are destroyed.
    SetPrinter(old);
    View->UnregisterAll();

    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the file begins with the PDF signature.
    EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
    EXPECT_NE(bytes.find("%%EOF"), std::string::npos);
    // The lookahead keeps "/Type /Pages", the node of the page tree, from being counted as a page.
    static const std::regex page(R"(/Type\s*/Page(?![a-zA-Z]))");
    EXPECT_EQ(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page),
                            std::sregex_iterator()),
              1);
    // The job's title, as the document's title in UTF-16.
    std::string utf16 = "\xFE\xFF";
    for (char ch : title)
        utf16 += std::string(1, '\0') + ch;
    EXPECT_NE(bytes.find(utf16), std::string::npos);
    // With this variable set, the file is copied to the path it names, for a look by eye; the
    // temporary folder doesn't keep it.
    if (const char* keep = std::getenv("PADREL_KEEP_PRINT"))
        std::filesystem::copy_file(file, keep, std::filesystem::copy_options::overwrite_existing);
}

TEST_F(PrintJobTest, AFailureWhilePrintingEndsTheJobAndWritesNoFile)
{
    TempDir dir;
    auto users = NewItem<TKMO>(nullptr, -1, "User");
    // At 3 x 1 pixels the track is large enough to be marked, so the print does reach the callback
    // that throws.
    AddObject(*users, "Track", {{5000, 2000}, {5030, 2010}});
    Manager->SetUserObjectRoot(users.get());
    Manager->OnHasPrintInfo = [](TKCItem*) { return true; };
    Manager->OnGetPrintInfo = [](TKCItem*, TStringList&) {
        throw std::runtime_error("comments unreadable");
    };
    Manager->SetObjectInfoAvailable(true);
    // The answer Yes and a file name are both ready, so a missing file afterwards is due to the
    // failure and not to a refusal.
    MessageCatcher catcher(QMessageBox::Yes);
    TScriptedFileDialogs dialogs;
    dialogs.Answers = {dir.File("descriptions.txt")};
    // Print must pass the exception on and still leave things in order: the job closed with its
    // one page, the normal cursor back, and no half-collected lines for the next print to pick up.
    EXPECT_THROW(Manager->Print(nullptr, "Padrel Map"), std::runtime_error);
    EXPECT_FALSE(Sheet->Printing());
    EXPECT_EQ(Sheet->Pages.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir.File("descriptions.txt")));
    EXPECT_EQ(GetScreenCursor(), crDefault);
    EXPECT_EQ(Manager->DescriptionLines->Count(), 0);
}

namespace {

// Three named roads of a compiled layer, east-west across a map 30 km wide: at the 800 pixels
// of the screen their names are drawn along them.
class PrintNamedRoadsTest : public MapViewTest {
protected:
    static constexpr TKMapRect Area{0, 225000, 300000, 0};
    static constexpr const char* Names[] = {"Kaimanawa Road", "Rangipo Street", "Moawhango Way"};
    // 300000 units over 800 pixels are 375 units per pixel, counted down from the top at 225000:
    // (225000 - 168750) / 375 = 150.
    static constexpr MapUnit Northings[] = {168750, 112500, 56250}; // pixels 150, 300, 450

    void SetUp() override
    {
        // The base fixture goes first because it supplies Root and View. The view belongs to it,
        // so the manager gets that pointer as it is.
        MapViewTest::SetUp();
        TShapeRecordWriter roads(0);
        for (int i = 0; i < 3; ++i)
            roads.NamedLine(0, Names[i], {{20000, Northings[i]}, {280000, Northings[i]}});
        TDMDObject top;
        top.DrawBounds = Area;
        top.MapData = roads.Bytes();
        TDMDFixture f;
        f.Entries.push_back({"roads", top});
        TKDMOLayer* layer = AddLayer(Root.get(), "roads");
        layer->SetLineColor(RGB(240, 130, 20)); // orange: light beside the black names
        layer->SetLineWidth(2);
        Register(f);
        View->RegisterLayer(Root.get(), "Map", 0, true, false, nullptr, true, 1);
        View->SetViewRect(Area, false, true);
        Items = std::make_unique<TKCSPDisplayItems>(nullptr, 0, "Settings");
        Preview = std::make_unique<TPaintPanel>();
        Preview->SetBounds(0, 0, 300, 300);
        Manager = std::make_unique<TKMapPrintPrevManager>();
        Manager->Initialize(View, Items.get(), Preview.get());
        Slide(Manager->Items.ScaleSlider, 100);
    }
    void TearDown() override
    {
        // The manager goes before the panel and the items it points at, and the base fixture, with
        // the view, after all of them.
        Manager.reset();
        Preview.reset();
        Items.reset();
        MapViewTest::TearDown();
    }
    // Dark pixels of the picture in the band of 15 pixels about a road, beside its ends.
    int TextPixelsAlong(int Road)
    {
        const int y = 150 * (Road + 1);
        int n = 0;
        for (int yy = y - 15; yy <= y + 15; ++yy)
            for (int x = 80; x < 720; ++x)
                n += qGray(Picture().pixel(x, yy)) < 100;
        return n;
    }

    std::unique_ptr<TKCSPDisplayItems> Items;
    std::unique_ptr<TPaintPanel> Preview;
    std::unique_ptr<TKMapPrintPrevManager> Manager;
};

} // namespace

TEST_F(PrintNamedRoadsTest, ThePrintedPageNamesTheRoadsTheScreenNames)
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    ASSERT_FALSE(pdftotext.isEmpty()) << "poppler-utils are missing (scripts/deps.sh installs them)";
    Show();
    Paint();
    // The screen is checked first, so that names missing from both the screen and the page are not
    // taken for a fault of printing.
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(TextPixelsAlong(i), 40) << "the screen does not name " << Names[i];

    TempDir dir;
    const std::string file = dir.File("roads.pdf");
    TPrinter pdf;
    pdf.SetPrinterIndex(int32_t(pdf.Printers().size()) - 1);
    ASSERT_TRUE(pdf.IsPdfWriter());
    TPrinter* old = SetPrinter(&pdf);
    Manager->ReadPrinter();
    {
        TScriptedFileDialogs dialogs;
        dialogs.Answers = {file};
        Manager->Print(nullptr, "Padrel Map");
    }
    SetPrinter(old);
    QProcess text;
    // The "-" sends the text to standard output instead of a file. Only real text can be
    // extracted, so names drawn as mere shapes or pixels would not be found.
    text.start(pdftotext, {QString::fromStdString(file), "-"});
    // Fails if the tool has not finished within 30 seconds, rather than letting the test hang.
    ASSERT_TRUE(text.waitForFinished(30000));
    ASSERT_EQ(text.exitCode(), 0) << text.readAllStandardError().toStdString();
    const std::string page = text.readAllStandardOutput().toStdString();
    for (const char* name : Names)
        EXPECT_NE(page.find(name), std::string::npos) << name << " is not on the page:\n" << page;
}
