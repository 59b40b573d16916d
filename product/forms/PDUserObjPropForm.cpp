/*
 * Builds a small tool window with a tab bar over stacked pages, a toolbar of map modes and a Close
 * button, and fills it from whatever selection is bound. BindSelection stores the pointer and
 * calls SelectionChanged, which rebuilds the tabs, sets which tools are visible, passes the page's
 * part filter to the selection and runs the loader of each kind of object present. The loaders
 * raise the shared Loading flag, so CanEdit refuses edits while the controls are being filled. The
 * editing mode is not stored here: tools set it through the binding and their check marks are read
 * back from it. The constructor makes the pages before the actions, because tool visibility
 * depends on the current page.
 */
#include "product/forms/PDUserObjPropForm.h"

#include "appframework/dialogs/KMemoDlg.h"
#include "gps/GPSPlottedLine.h"
#include "itemframework/text/KCStrings.h"
#include "itemframework/text/KCTexts.h"
#include "mapengine/legend/KIconSelectForm.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "mapengine/view/KMOMapper.h"
#include "platform/core/QtText.h"
#include "platform/core/StringList.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageList.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/ColorDialog.h"
#include "platform/widgets/StayOnTop.h"
#include "product/data/PDIconPoint.h"
#include "product/data/PDUserMapObjs.h"
#include "product/forms/PDColorSwatch.h"
#include "product/forms/PDIconFilesForm.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>


namespace {

// The smallest size the window takes; FitToCaptions starts from these two and only goes up.
constexpr int32_t ClientWidth = 201;
constexpr int32_t ClientHeight = 222;
// Background of the tool pictures, turned transparent by AddMasked. A picture must not draw in
// this colour, or those pixels would become holes.
constexpr TColor ToolMask = 0xFF00FF;

// Loading on for the lifetime of the object, off again on every path.
class TLoadingScope {
public:
    // The earlier value is kept because scopes nest: SelectionChanged opens one and LoadLinesPage
    // opens another inside it. When the inner one ends, the flag goes back to true, not false, so
    // the outer load stays covered until its own end. The flag is held by reference and must
    // outlive the scope.
    explicit TLoadingScope(bool& Flag) : FFlag(Flag), FWas(Flag) { FFlag = true; }
    ~TLoadingScope() { FFlag = FWas; }
    TLoadingScope(const TLoadingScope&) = delete;
    TLoadingScope& operator=(const TLoadingScope&) = delete;

private:
    bool& FFlag;
    bool FWas;
};

// The tool pictures, by image number: 0 navigate, 1 add points, 2 delete points, 3 move
// objects, 4 rotate, 5 size, 6 centre on, 7 zoom on, 8 insert point, 9 move point.
void DrawToolPicture(TCanvas& C, int32_t Index)
{
    const TColor ink = RGB(0x20, 0x40, 0x80);
    C.Pen = TPen{ink, 1, psSolid, pmCopy};
    C.Brush = TBrush{ink, bsSolid, nullptr};
    // MoveTo and LineTo share the canvas's pen, so a change of pen width made in a case applies to
    // the lines drawn after it.
    auto line = [&](int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
        C.MoveTo(X1, Y1);
        C.LineTo(X2, Y2);
    };
    // A square of five units centred on the point: X = 8 runs from 6 to 11. It leaves its own fill
    // as the canvas's brush, so a shape drawn afterwards would be filled with that colour unless
    // the brush is set again.
    auto vertex = [&](int32_t X, int32_t Y, TColor Fill) {
        C.Brush = TBrush{Fill, bsSolid, nullptr};
        C.Rectangle(X - 2, Y - 2, X + 3, Y + 3);
    };
    auto arrows = [&] {
        line(8, 1, 8, 15);
        line(1, 8, 15, 8);
        line(8, 1, 5, 4), line(8, 1, 11, 4), line(8, 14, 5, 11), line(8, 14, 11, 11);
        line(1, 8, 4, 5), line(1, 8, 4, 11), line(14, 8, 11, 5), line(14, 8, 11, 11);
    };
    switch (Index) {
    case 0: // an arrow pointer
    {
        const TPoint Pointer[] = {{3, 1}, {3, 13}, {6, 10}, {9, 15}, {11, 14}, {8, 9}, {12, 9}};
        C.Polygon(Pointer);
        break;
    }
    case 1: // a line growing a vertex
        line(2, 13, 9, 6);
        vertex(2, 13, ink);
        vertex(9, 6, clLime);
        line(12, 1, 12, 6), line(10, 3, 15, 3);
        break;
    case 2: // a vertex struck out
        line(2, 13, 13, 2);
        vertex(8, 8, clRed);
        line(10, 3, 15, 3);
        break;
    case 3:
        arrows();
        break;
    case 4: // a turning arrow
        // Pen and brush start out solid ink. The open shapes clear the brush first, so that their
        // inside keeps the mask colour and comes out transparent.
        C.Brush.Style = bsClear;
        C.Arc(2, 2, 14, 14, 14, 8, 8, 2);
        line(8, 2, 11, 0), line(8, 2, 11, 5);
        break;
    case 5: // a box with a growing corner
        C.Brush.Style = bsClear;
        C.Rectangle(1, 5, 11, 15);
        line(6, 10, 14, 2), line(14, 2, 10, 2), line(14, 2, 14, 6);
        break;
    case 6: // a target
        C.Brush.Style = bsClear;
        C.Ellipse(2, 2, 14, 14);
        line(8, 0, 8, 16), line(0, 8, 16, 8);
        break;
    case 7: // a magnifier
        C.Brush.Style = bsClear;
        C.Ellipse(1, 1, 11, 11);
        // The thicker pen needs no resetting: each picture is drawn on a canvas of its own, and
        // the pen is set afresh at the top.
        C.Pen.Width = 2;
        line(10, 10, 15, 15);
        break;
    case 8: // a vertex set into a line
        line(1, 12, 15, 12);
        vertex(8, 12, clLime);
        line(8, 1, 8, 7), line(5, 4, 11, 4);
        break;
    default: // a vertex dragged
        line(1, 14, 6, 9);
        vertex(6, 9, clYellow);
        line(8, 7, 14, 1), line(14, 1, 10, 1), line(14, 1, 14, 5);
        break;
    }
}

// Appends the ten pictures in index order, so a picture's place in the list equals its number only
// if the list was empty before. The Image column in BuildActions relies on this.
void AddToolPictures(TImageList& List)
{
    for (int32_t i = 0; i < 10; ++i) {
        TBitmap B(List.Width(), List.Height());
        // The whole bitmap is laid in the mask colour before drawing, so everything the picture
        // leaves untouched becomes transparent.
        B.Canvas().Brush = TBrush{ToolMask, bsSolid, nullptr};
        B.Canvas().FillRect(TRect(0, 0, List.Width(), List.Height()));
        DrawToolPicture(B.Canvas(), i);
        List.AddMasked(B, ToolMask);
    }
}

QComboBox* NewList(QWidget* Parent, const std::vector<std::string>& Entries)
{
    auto* Box = new QComboBox(Parent);
    for (const std::string& E : Entries)
        Box->addItem(ToQString(E));
    // Qt makes the first item current as soon as it is added to an empty box. Going back to -1
    // leaves the list blank until a loader finds a value to show.
    Box->setCurrentIndex(-1);
    return Box;
}

QLabel* NewLabel(QWidget* Parent, const char* Caption)
{
    return new QLabel(QString::fromUtf8(Caption), Parent);
}

QGridLayout* NewGrid(QWidget* Page)
{
    auto* Grid = new QGridLayout(Page);
    Grid->setContentsMargins(3, 3, 3, 2);
    Grid->setHorizontalSpacing(3);
    Grid->setVerticalSpacing(2);
    // Column 1, which holds the fields, takes the spare width, while the captions in column 0 keep
    // their natural width.
    Grid->setColumnStretch(1, 1);
    return Grid;
}

// A swatch named Name that Label opens as well, choosing its colour through the form.
TPDColorSwatch* NewSwatch(TPDUserObjPropForm* Form, QWidget* Page, const char* Name, QLabel* Label)
{
    auto* Swatch = new TPDColorSwatch(Page);
    Swatch->setObjectName(Name);
    Swatch->SetBuddy(Label);
    // The handler keeps plain pointers to both objects. That holds because the swatch sits on a
    // page of this same form and does not outlive it.
    Swatch->OnClick = [Form, Swatch] { Form->ChooseColor(Swatch); };
    return Swatch;
}

void SetEditEnabled(QLineEdit* Edit, bool On)
{
    // Enabled edits show the window colour, disabled ones the button face.
    Edit->setEnabled(On);
    QPalette P = Edit->palette();
    // Only the Disabled group of the palette is changed, so one palette serves both states and
    // calling this repeatedly gives the same result.
    P.setColor(QPalette::Disabled, QPalette::Base, P.color(QPalette::Active, QPalette::Button));
    Edit->setPalette(P);
}

} // namespace

uint8_t TPDUserObjPropForm::PageFilter(int32_t Page)
{
    switch (Page) {
    case pgText:
        return spfTexts;
    case pgIcons:
        return spfIconPoints;
    case pgLines:
        return spfLineParts;
    case pgAll:
        return spfAll;
    default:
        // Reached by pgEmpty and by any index that is not a page, such as -1.
        return 4;
    }
}

// Order matters here. The pages must exist before BuildActions, which asks for the current page,
// and FitToCaptions comes last because it measures the finished tabs, toolbar, pages and button
// panel.
TPDUserObjPropForm::TPDUserObjPropForm(QWidget* Parent)
    : QWidget(Parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    GiveWayToModalDialogs(this);
    TLoadingScope Scope(Loading);
    setWindowTitle(QStringLiteral("Properties"));
    setFixedSize(ClientWidth, ClientHeight);
    // The small font of tool windows: the pages are laid out for 201 pixels.
    QFont Small = font();
    // Widgets without a font of their own inherit this one, so the size hints that FitToCaptions
    // adds up are based on it.
    Small.setPointSizeF(7.5);
    setFont(Small);

    auto* Main = new QVBoxLayout(this);
    Main->setContentsMargins(0, 0, 0, 0);
    Main->setSpacing(0);

    PageTC = new QTabBar(this);
    PageTC->setObjectName("PageTC");
    PageTC->setExpanding(false);
    PageTC->setDrawBase(true);
    // A tab's position says nothing about its page, since only the kinds selected get a tab: with
    // just lines selected, tab 0 stands for pgLines, which is 2. The page index therefore travels
    // as the tab's data. Qt reports -1 when no tab is left, and that is ignored.
    connect(PageTC, &QTabBar::currentChanged, this, [this](int Tab) {
        if (Tab >= 0)
            ShowPage(PageTC->tabData(Tab).toInt());
    });
    Main->addWidget(PageTC);

    LineMapInteractorsTB = new QToolBar(this);
    LineMapInteractorsTB->setObjectName("LineMapInteractorsTB");
    LineMapInteractorsTB->setIconSize(QSize(16, 16));
    LineMapInteractorsTB->setToolButtonStyle(Qt::ToolButtonIconOnly);
    LineMapInteractorsTB->setMovable(false);
    LineMapInteractorsTB->setFloatable(false);
    LineMapInteractorsTB->setContentsMargins(0, 0, 0, 0);
    LineMapInteractorsTB->layout()->setSpacing(0);
    Main->addWidget(LineMapInteractorsTB);

    Notebook = new QStackedWidget(this);
    Notebook->setObjectName("Notebook");
    // Must stay in the order of TPage: the pages are fetched by that index just below, and
    // CurrentPage returns the notebook's index as a page number.
    const char* Names[] = {"TxtPage", "IonsPage", "LinePage", "AllPage", "EmptyPage"};
    for (const char* Name : Names) {
        auto* Page = new QWidget(Notebook);
        Page->setObjectName(Name);
        Notebook->addWidget(Page);
    }
    BuildTextPage(Notebook->widget(pgText));
    BuildIconsPage(Notebook->widget(pgIcons));
    BuildLinesPage(Notebook->widget(pgLines));
    BuildAllPage(Notebook->widget(pgAll));
    Notebook->setCurrentIndex(pgEmpty);
    Main->addWidget(Notebook, 1);

    Panel3 = new QWidget(this);
    Panel3->setObjectName("Panel3");
    auto* Bottom = new QHBoxLayout(Panel3);
    Bottom->setContentsMargins(4, 2, 4, 4);
    Bottom->addStretch(1);
    CloseBtn = new QPushButton(QStringLiteral("Close"), Panel3);
    CloseBtn->setObjectName("CloseBtn");
    connect(CloseBtn, &QPushButton::clicked, this, [this] { close(); });
    Bottom->addWidget(CloseBtn);
    Main->addWidget(Panel3);
    auto* Esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Works wherever the focus is within this window. It clicks the Close button rather than
    // hiding the window directly, so Esc also passes through closeEvent and its clearing of
    // selection and mode.
    Esc->setContext(Qt::WindowShortcut);
    connect(Esc, &QShortcut::activated, CloseBtn, &QPushButton::click);

    BuildActions();
    setWindowTitle(QStringLiteral("Properties"));
    FitToCaptions();
}

void TPDUserObjPropForm::FitToCaptions()
{
    // The field of the font list takes the width the other pages give it; the open list shows
    // every name whole.
    TextFontCB->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With this policy the box's size hint comes from 12 characters instead of the longest font
    // name, which would otherwise widen the whole window.
    TextFontCB->setMinimumContentsLength(12);
    // Laid out for 201 x 222 pixels; wider and higher where the screen's fonts need more for
    // every caption and choice of the pages to show whole.
    const QSize Pages = Notebook->sizeHint();
    const int32_t Above = PageTC->sizeHint().height() + LineMapInteractorsTB->sizeHint().height();
    setFixedSize(std::max(ClientWidth, Pages.width()),
                 std::max(ClientHeight, Above + Pages.height() + Panel3->sizeHint().height()));
}

// Members are destroyed before the QWidget base deletes its children. TBImages would thus be freed
// while ActionList1, a child, still pointed at it, so the link is cut first.
TPDUserObjPropForm::~TPDUserObjPropForm()
{
    // The actions' list goes with the form; the image list must not outlive its use.
    ActionList1->SetImages(nullptr);
}

void TPDUserObjPropForm::BuildTextPage(QWidget* Page)
{
    QGridLayout* Grid = NewGrid(Page);
    MapTextEdit = new QLineEdit(Page);
    MapTextEdit->setObjectName("MapTextEdit");
    // editingFinished comes on Return or when the field loses focus, giving one commit per edit
    // instead of one per key. Setting the text from a loader does not raise it.
    connect(MapTextEdit, &QLineEdit::editingFinished, this, [this] { MapTextCommit(); });
    Grid->addWidget(NewLabel(Page, "Map Text"), 0, 0);
    Grid->addWidget(MapTextEdit, 0, 1);

    QLabel* ColorLabel = NewLabel(Page, "Color");
    TextColorShape = NewSwatch(this, Page, "TextColorShape", ColorLabel);
    Grid->addWidget(ColorLabel, 1, 0);
    Grid->addWidget(TextColorShape, 1, 1);

    std::vector<std::string> Fonts;
    GetFontNames(Fonts, true);
    TextFontCB = NewList(Page, Fonts);
    TextFontCB->setObjectName("TextFontCB");
    // activated is raised only by a choice of the user, not by setCurrentIndex, so loading a page
    // does not come back as an edit. The other lists of the form use the same signal.
    connect(TextFontCB, &QComboBox::activated, this, [this](int I) { TextFontChosen(I); });
    Grid->addWidget(NewLabel(Page, "Text Font"), 2, 0);
    Grid->addWidget(TextFontCB, 2, 1);
    // The empty row under the last field takes the spare height and keeps the fields together at
    // the top.
    Grid->setRowStretch(3, 1);
}

void TPDUserObjPropForm::BuildIconsPage(QWidget* Page)
{
    QGridLayout* Grid = NewGrid(Page);
    IconCaptionEdit = new QLineEdit(Page);
    IconCaptionEdit->setObjectName("IconCaptionEdit");
    connect(IconCaptionEdit, &QLineEdit::editingFinished, this, [this] { IconCaptionCommit(); });
    Grid->addWidget(NewLabel(Page, "Icon Caption"), 0, 0);
    Grid->addWidget(IconCaptionEdit, 0, 1, 1, 3);

    QLabel* ImageLabel = NewLabel(Page, "Image");
    // The name is needed for more than lookup: no member points to this label, and eventFilter
    // recognises it by its name alone.
    ImageLabel->setObjectName("ImageLabel");
    // A QLabel has no click signal, so clicks on this caption and on the picture are caught by the
    // form's event filter.
    ImageLabel->installEventFilter(this);
    ImageLabel->setCursor(Qt::PointingHandCursor);
    Panel2 = new QWidget(Page);
    Panel2->setObjectName("Panel2");
    Panel2->setFixedSize(40, 40);
    Panel2->setAutoFillBackground(true);
    IconImage = new QLabel(Panel2);
    IconImage->setObjectName("IconImage");
    // Placed by hand, since Panel2 has no layout: 36 pixels with a margin of 2 on each side fill
    // the 40 of the panel.
    IconImage->setGeometry(2, 2, 36, 36);
    IconImage->setAlignment(Qt::AlignCenter);
    IconImage->installEventFilter(this);
    IconImage->setCursor(Qt::PointingHandCursor);
    Grid->addWidget(ImageLabel, 1, 0);
    // Spans rows 1 and 2, so the picture stands beside both the border and the text swatch.
    Grid->addWidget(Panel2, 1, 1, 2, 1);

    QLabel* BorderLabel = NewLabel(Page, "Border");
    IconBorderShape = NewSwatch(this, Page, "IconBorderShape", BorderLabel);
    Grid->addWidget(BorderLabel, 1, 2);
    Grid->addWidget(IconBorderShape, 1, 3);
    QLabel* TextLabel = NewLabel(Page, "Text");
    IconTxtColorShape = NewSwatch(this, Page, "IconTxtColorShape", TextLabel);
    Grid->addWidget(TextLabel, 2, 2);
    Grid->addWidget(IconTxtColorShape, 2, 3);

    IconTxtButton = new QPushButton(QStringLiteral("Text"), Page);
    IconTxtButton->setObjectName("IconTxtButton");
    connect(IconTxtButton, &QPushButton::clicked, this, [this] { IconTextClick(); });
    Grid->addWidget(IconTxtButton, 3, 0, 1, 4);
    IconPhotosBtn = new QPushButton(QStringLiteral("Photos/Files"), Page);
    IconPhotosBtn->setObjectName("IconPhotosBtn");
    connect(IconPhotosBtn, &QPushButton::clicked, this, [this] { IconFilesClick(); });
    Grid->addWidget(IconPhotosBtn, 4, 0, 1, 4);
    Grid->addWidget(NewLabel(Page, "Position"), 5, 0);
    IconPinPointBtn = new QPushButton(QStringLiteral("Pin Point"), Page);
    IconPinPointBtn->setObjectName("IconPinPointBtn");
    connect(IconPinPointBtn, &QPushButton::clicked, this, [this] { PinPointClick(); });
    Grid->addWidget(IconPinPointBtn, 5, 1, 1, 3);
    Grid->setRowStretch(6, 1);
}

void TPDUserObjPropForm::BuildLinesPage(QWidget* Page)
{
    QGridLayout* Grid = NewGrid(Page);
    EBName = new QLineEdit(Page);
    EBName->setObjectName("EBName");
    // Unlike the caption and text fields, the name is handled at each keystroke. textEdited is
    // raised by typing but not by setText, so LoadLinesPage does not trigger it.
    connect(EBName, &QLineEdit::textEdited, this, [this] { NameChanged(); });
    Grid->addWidget(NewLabel(Page, "Name"), 0, 0);
    Grid->addWidget(EBName, 0, 1);

    // The order is tied to the numbering of part kinds: LoadLinesPage selects the entry at kind
    // minus 1, so kind 1 is the polygon and kind 3 the polypoint.
    CBShapeType = NewList(Page, {"Closed Line (Polygon)", "Line (Polyline)", "Point (Polypoint)"});
    CBShapeType->setObjectName("CBShapeType");
    connect(CBShapeType, &QComboBox::activated, this, [this](int I) { ShapeTypeChosen(I); });
    Grid->addWidget(NewLabel(Page, "Shape Type"), 1, 0);
    Grid->addWidget(CBShapeType, 1, 1);

    std::vector<std::string> Names;
    FillPenStyleNames(Names);
    LineTypeCB = NewList(Page, Names);
    LineTypeCB->setObjectName("LineTypeCB");
    connect(LineTypeCB, &QComboBox::activated, this, [this](int I) { LineTypeChosen(I); });
    Grid->addWidget(NewLabel(Page, "Line Type"), 2, 0);
    Grid->addWidget(LineTypeCB, 2, 1);

    Names.clear();
    // Entry 0 is width 1 and entry 9 is width 10. LoadLinesPage counts on this when it turns a
    // stored width value into an entry.
    for (int32_t W = 1; W <= 10; ++W)
        Names.push_back(std::to_string(W));
    LineWidthCB = NewList(Page, Names);
    LineWidthCB->setObjectName("LineWidthCB");
    connect(LineWidthCB, &QComboBox::activated, this, [this](int I) { LineWidthChosen(I); });
    Grid->addWidget(NewLabel(Page, "Line Width (Solid)"), 3, 0);
    Grid->addWidget(LineWidthCB, 3, 1);

    Names.clear();
    FillBrushStyleNames(Names);
    FillStyleCB = NewList(Page, Names);
    FillStyleCB->setObjectName("FillStyleCB");
    connect(FillStyleCB, &QComboBox::activated, this, [this](int I) { FillStyleChosen(I); });
    Grid->addWidget(NewLabel(Page, "Fill Style"), 4, 0);
    Grid->addWidget(FillStyleCB, 4, 1);

    // The two colours share one row in a layout of their own, so that their four widgets do not
    // affect the widths of the grid's columns.
    auto* Colors = new QHBoxLayout;
    QLabel* LineLabel = NewLabel(Page, "Line Color");
    LineColorShape = NewSwatch(this, Page, "LineColorShape", LineLabel);
    QLabel* FillLabel = NewLabel(Page, "Fill Color");
    FillColorShape = NewSwatch(this, Page, "FillColorShape", FillLabel);
    Colors->addWidget(LineLabel);
    Colors->addWidget(LineColorShape, 1);
    Colors->addWidget(FillLabel);
    Colors->addWidget(FillColorShape, 1);
    Grid->addLayout(Colors, 5, 0, 1, 2);
    Grid->setRowStretch(6, 1);
}

void TPDUserObjPropForm::BuildAllPage(QWidget* Page)
{
    QGridLayout* Grid = NewGrid(Page);
    // Button is a reference to the form's own member, which the helper fills. The click handler
    // outlives this function, so it captures the member pointer by value and not the helper's
    // locals.
    auto add = [&](QPushButton*& Button, const char* Caption, const char* Name, int Row, int Col,
                   int Span, void (TPDUserObjPropForm::*Handler)()) {
        Button = new QPushButton(QString::fromUtf8(Caption), Page);
        Button->setObjectName(Name);
        connect(Button, &QPushButton::clicked, this, [this, Handler] { (this->*Handler)(); });
        Grid->addWidget(Button, Row, Col, 1, Span);
    };
    add(ShowBtn, "Show", "ShowBtn", 0, 0, 1, &TPDUserObjPropForm::ShowClick);
    add(HideBtn, "Hide", "HideBtn", 0, 1, 1, &TPDUserObjPropForm::HideClick);
    add(VisibleFromCurrentBtn, "Visible From Current Zoom Level", "VisibleFromCurrentBtn", 1, 0, 2,
        &TPDUserObjPropForm::VisibleFromCurrentClick);
    add(VisibleAtAnyBtn, "Visible At Any Zoom Level", "VisibleAtAnyBtn", 2, 0, 2,
        &TPDUserObjPropForm::VisibleAtAnyClick);
    add(BringToFrontBtn, "Bring To Front", "BringToFrontBtn", 3, 0, 1,
        &TPDUserObjPropForm::BringToFrontClick);
    add(SendToBackBtn, "Send To Back", "SendToBackBtn", 3, 1, 1,
        &TPDUserObjPropForm::SendToBackClick);
    add(DeleteBtn, "Delete", "DeleteBtn", 4, 0, 2, &TPDUserObjPropForm::DeleteClick);
    // NewGrid already stretches column 1; stretching column 0 as well shares the width evenly
    // between paired buttons such as Show and Hide.
    Grid->setColumnStretch(0, 1);
    Grid->setRowStretch(5, 1);
}

void TPDUserObjPropForm::BuildActions()
{
    TBImages = std::make_unique<TImageList>(16, 16);
    AddToolPictures(*TBImages);
    ActionList1 = new TActionList(this);
    ActionList1->SetImages(TBImages.get());
    auto* Group = new QActionGroup(this);
    // Exclusive, so checking one mode tool unchecks the one before it.
    Group->setExclusive(true);

    struct Entry {
        // Address of the form's member, so that the table can both describe an action and say
        // where its pointer goes.
        TAction** Action;
        const char* Name;
        const char* Caption;
        const char* Hint;
        int32_t Image;
        int32_t Mode; // -1: no interactor
    };
    // Image and mode are separate numberings and need not match: Move Point uses picture 9 but
    // sets mode 4. Modes must agree with what the binding's two mode functions use.
    const Entry Entries[] = {
        {&MapInteractNavAction, "MapInteractNavAction", "NV", "Move around the map", 0, 0},
        {&MapInteractAddPntAction, "MapInteractAddPntAction", "AP", "Add Points", 1, 1},
        {&MapInteractMovePntAction, "MapInteractMovePntAction", "MP", "Move Point", 9, 4},
        {&MapInteractInsertPntAction, "MapInteractInsertPntAction", "IP", "Insert Point", 8, 3},
        {&MapInteractDelPntAction, "MapInteractDelPntAction", "DP", "Delete Points", 2, 2},
        {&MapInteractMoveAction, "MapInteractMoveAction", "MO", "Move Object(s)", 3, 5},
        {&MapInteractRotateAction, "MapInteractRotateAction", "RO", "Rotate Object(s)", 4, 6},
        {&MapInteractScaleAction, "MapInteractScaleAction", "SO", "Size the selected object(s)", 5,
         7},
        {&CentreMapOnAction, "CentreMapOnAction", "Centre Map On", "Centre Map On Selected Objects",
         6, -1},
        {&JumpToAction, "JumpToAction", "Jump To", "Zoom Map On Selected Object(s)", 7, -1},
    };
    for (const Entry& E : Entries) {
        auto* A = new TAction(ActionList1);
        A->SetName(E.Name);
        A->SetCaption(E.Caption);
        A->SetHint(E.Hint);
        A->SetImageIndex(E.Image);
        if (E.Mode >= 0) {
            // The mode rides on the action's Tag, which lets the handlers below read it from the
            // sender. Actions with mode -1 stay out of the group and get their handlers after the
            // loop.
            A->Tag = E.Mode;
            A->setCheckable(true);
            Group->addAction(A);
            A->OnExecute = [this](QObject* Sender) {
                const int32_t Mode = static_cast<TAction*>(Sender)->Tag;
                // Before Bind this function is empty, and calling an empty std::function throws.
                if (FBinding.SetInteractorMode)
                    FBinding.SetInteractorMode(Mode);
                // The check mark follows the mode reported by the application, not the click. If
                // Add Points is clicked but the mode read back is still 0, the navigate tool shows
                // as checked.
                InteractorModeChanged();
            };
            A->OnUpdate = [this](QObject* Sender) {
                auto* Self = static_cast<TAction*>(Sender);
                // Without a binding the mode counts as 0, which is the navigate tool.
                const int32_t Mode = FBinding.GetInteractorMode ? FBinding.GetInteractorMode() : 0;
                Self->setChecked(Self->Tag == Mode);
            };
        }
        *E.Action = A;
    }
    MapInteractNavAction->setChecked(true);
    // Selection is read at the moment of the click, so a later BindSelection needs no new
    // handlers, and with none bound the click does nothing.
    CentreMapOnAction->OnExecute = [this](QObject*) {
        if (Selection)
            Selection->ZoomToSelection(true);
    };
    JumpToAction->OnExecute = [this](QObject*) {
        if (Selection)
            Selection->ZoomToSelection(false);
    };
    for (TAction* A : ActionList1->Actions()) {
        // Parts the mode tools from the commands that move the view.
        if (A == CentreMapOnAction)
            LineMapInteractorsTB->addSeparator();
        LineMapInteractorsTB->addAction(A);
    }
    // Has to wait until the loop has filled all the action members, since it dereferences them
    // without a check.
    UpdateInteractActions();
}

// Takes a copy of the whole binding and refreshes the check marks only. An icon already on show is
// not redrawn with the new image list until the next load.
void TPDUserObjPropForm::Bind(const TPDUserObjPropBinding& Binding)
{
    FBinding = Binding;
    InteractorModeChanged();
}

// Only the pointer is kept; the form does not own the selection, so the caller must bind nullptr
// or another one before destroying it. Nullptr empties the window.
void TPDUserObjPropForm::BindSelection(TMOSelObjContainers* Value)
{
    Selection = Value;
    SelectionChanged();
}

// Refills the window from the selection. It can be called again at any time, as it rebuilds
// everything from the current contents. The tabs come first because they decide the current page,
// on which both the tools and the part filter depend.
void TPDUserObjPropForm::SelectionChanged()
{
    TLoadingScope Scope(Loading);
    const int32_t Parts = Selection ? Selection->PartCount() : 0;
    if (Parts == 0)
        setWindowTitle(QStringLiteral("No Objects Selected"));
    else if (Parts == 1)
        setWindowTitle(ToQString(Selection->GetContainer(0)->GetMapObject()->GetName()));
    else
        setWindowTitle(QString::number(Parts) + QStringLiteral(" Objects Selected"));
    BuildPageTabs();
    UpdateInteractActions();
    if (!Selection)
        return;
    // BuildPageTabs changes the page with the tab bar's signals blocked, so ShowPage has not run
    // and the filter must be set here.
    Selection->PartFilter = PageFilter(CurrentPage());
    // Every kind present is loaded, not just the visible page, so changing tabs later needs no
    // reload. The counts also protect the loaders: LoadLinesPage takes container 0 without
    // checking that there is one.
    if (Selection->LinePartCount() > 0)
        LoadLinesPage();
    if (Selection->IconPointCount() > 0)
        LoadIconsPage();
    if (Selection->TextCount() > 0)
        LoadTextPage();
}

void TPDUserObjPropForm::InteractorModeChanged()
{
    ActionList1->UpdateActions();
}

int32_t TPDUserObjPropForm::CurrentPage() const
{
    return Notebook->currentIndex();
}

void TPDUserObjPropForm::BuildPageTabs()
{
    // Removing and adding tabs moves the current tab about. Unblocked, each move would call
    // ShowPage, switching the part filter and repainting the map for tabs that are only passing
    // through.
    const QSignalBlocker Block(PageTC);
    while (PageTC->count() > 0)
        PageTC->removeTab(0);
    auto add = [this](const char* Caption, int32_t Page) {
        PageTC->setTabData(PageTC->addTab(QString::fromUtf8(Caption)), Page);
    };
    if (Selection) {
        if (Selection->TextCount() > 0)
            add("Text", pgText);
        if (Selection->IconPointCount() > 0)
            add("Icons", pgIcons);
        if (Selection->LinePartCount() > 0)
            add("Lines", pgLines);
        if (Selection->PartCount() > 0)
            add("All", pgAll);
    }
    // A tab bar changed while its window is hidden does not tell the layout, which then keeps
    // it 0 pixels high (the height it had without tabs) when the window shows again.
    PageTC->updateGeometry();
    if (PageTC->count() == 0) {
        Notebook->setCurrentIndex(pgEmpty);
        return;
    }
    // One kind of object gives two tabs, its own and All, and its own page opens: lines alone give
    // Lines, All and tab 0. With texts and lines there are three tabs, and the last, All, opens
    // because it applies to the whole mix.
    const int Tab = PageTC->count() < 3 ? 0 : PageTC->count() - 1;
    PageTC->setCurrentIndex(Tab);
    // Set by hand, as the blocked signal does not carry the tab change over to the notebook.
    Notebook->setCurrentIndex(PageTC->tabData(Tab).toInt());
}

// Runs when the user changes tabs. The notebook switches first because UpdateInteractActions takes
// the page from it.
void TPDUserObjPropForm::ShowPage(int32_t Page)
{
    Notebook->setCurrentIndex(Page);
    if (Selection)
        Selection->PartFilter = PageFilter(Page);
    UpdateInteractActions();
    RepaintMap();
}

// Shows the tools that suit the page and selection: moving for anything selected, turning and
// sizing on the text page, point editing on the lines page. It changes visibility only and leaves
// the current mode as it is.
void TPDUserObjPropForm::UpdateInteractActions()
{
    JumpToAction->setVisible(false);
    const bool Move = Selection && Selection->PartCount() > 0;
    MapInteractMoveAction->setVisible(Move);
    const bool Turn = Move && CurrentPage() == pgText;
    MapInteractRotateAction->setVisible(Turn);
    MapInteractScaleAction->setVisible(Turn);
    // Move is tested first and already implies a selection, so the pointer is not touched when
    // there is none. A single GPS track among the selected objects is enough to hide the four
    // point tools.
    const bool Points = Move && CurrentPage() == pgLines &&
                        Selection->CountOfClass(&TPDGPSPlottedLine::ClassInfo, false) == 0;
    for (TAction* A : {MapInteractAddPntAction, MapInteractDelPntAction, MapInteractInsertPntAction,
                       MapInteractMovePntAction})
        A->setVisible(Points);
    ActionList1->UpdateActions();
}

// Needs a bound selection with at least one container. The name can be edited only for a single
// container; with several, the first one's name is shown in a disabled field.
void TPDUserObjPropForm::LoadLinesPage()
{
    TLoadingScope Scope(Loading);
    const bool One = Selection->GetCount() == 1;
    SetEditEnabled(EBName, One);
    EBName->setText(ToQString(Selection->GetContainer(0)->GetMapObject()->GetName()));

    // One common value selects its entry; none or several leave the list blank.
    auto choose = [](QComboBox* Box, int32_t Distinct, int32_t Entry) {
        // The range check turns a value without an entry into a blank list, where the index would
        // otherwise be meaningless.
        Box->setCurrentIndex(Distinct == 1 && Entry >= 0 && Entry < Box->count() ? Entry : -1);
    };
    // One variable serves all four queries. What it holds counts only when the query reports
    // exactly one distinct value, which choose checks.
    uint8_t First = 0;
    int32_t N = Selection->GetPartKinds(spfLineParts, First);
    choose(CBShapeType, N, int32_t(First) - 1);
    N = Selection->GetLineStyles(spfLineParts, First);
    choose(LineTypeCB, N, First);
    N = Selection->GetFillStyles(spfLineParts, First);
    choose(FillStyleCB, N, First);
    N = Selection->GetLineWidths(spfLineParts, First);
    // Width values start at 6 for the first entry: 6 selects "1", 8 selects entry 2, which reads
    // "3", and 5 gives -1 and a blank list.
    choose(LineWidthCB, N, int32_t(First) - 6);

    TColor Color = 0;
    // The count is stored and tested in one step. More than one colour passes true, for the
    // hatched look; with none, the swatch keeps what it showed before.
    if ((N = Selection->GetLineColors(spfLineParts, Color)) > 0)
        LineColorShape->SetColor(Color, N > 1);
    if ((N = Selection->GetFillColors(spfLineParts, Color)) > 0)
        FillColorShape->SetColor(Color, N > 1);
}

// The caption and the three buttons work on one icon, so they are enabled only when exactly one is
// selected. With several, the values of the first are shown, including its colours, which are not
// compared with those of the others.
void TPDUserObjPropForm::LoadIconsPage()
{
    TLoadingScope Scope(Loading);
    const bool One = Selection->IconPointCount() == 1;
    SetEditEnabled(IconCaptionEdit, One);
    IconTxtButton->setEnabled(One);
    IconPhotosBtn->setEnabled(One);
    IconPinPointBtn->setEnabled(One);
    TPDIconPoint* Icon = FirstIcon();
    if (!Icon)
        return;
    IconCaptionEdit->setText(ToQString(Icon->GetName()));
    RefreshIconButtons(Icon);
    IconBorderShape->SetColor(Icon->GetLineColor(), false);
    IconTxtColorShape->SetColor(Icon->GetTextColor(), false);
    ShowIconImage(Icon);
}

void TPDUserObjPropForm::RefreshIconButtons(TPDIconPoint* Icon)
{
    // The list is fetched only after the icon says it has one; an icon without text or files shows
    // 0.
    const int32_t Lines = Icon->HasDescription() ? Icon->GetDescription()->Count() : 0;
    IconTxtButton->setText(QStringLiteral("Text: %1 lines").arg(Lines));
    const int32_t Files = Icon->HasMediaFiles() ? Icon->GetMediaFiles()->Count() : 0;
    IconPhotosBtn->setText(QStringLiteral("Photos/Files: %1").arg(Files));
}

void TPDUserObjPropForm::ShowIconImage(TPDIconPoint* Icon)
{
    const TKShapeRecord* Rec = Icon ? Icon->GetMapData() : nullptr;
    // Attributes count icons from 1 and the image list from 0, so attribute 5 shows image 4. An
    // attribute of 0, a missing record and a null icon all fall back to image 0.
    const uint16_t Attribute = Rec ? ShapePartAttribute(Rec, 1) : 0;
    IconImageTag = Attribute > 0 ? Attribute - 1 : 0;
    const TImageList* Icons = FBinding.Icons;
    // Before Bind there is no image list, and a number may lie past its end; either way the
    // picture is cleared while IconImageTag keeps the number.
    if (Icons && IconImageTag < Icons->Count())
        IconImage->setPixmap(QPixmap::fromImage(Icons->Image(IconImageTag)));
    else
        IconImage->clear();
}

// The text can be edited for a single object only. Colour and font come from the first selected
// text, even when others differ.
void TPDUserObjPropForm::LoadTextPage()
{
    TLoadingScope Scope(Loading);
    MapTextEdit->setEnabled(Selection->TextCount() == 1);
    auto* Text =
        dynamic_cast<TPDPolyMapText*>(Selection->FirstOfClass(&TPDPolyMapText::ClassInfo, false));
    if (!Text)
        return;
    MapTextEdit->setText(ToQString(Text->GetText()));
    TextColorShape->SetColor(Text->GetTextColor(), false);
    // findText gives -1 for a font that is not in the list, which leaves the box blank instead of
    // showing a wrong name.
    TextFontCB->setCurrentIndex(TextFontCB->findText(ToQString(Text->GetTextFont())));
}

bool TPDUserObjPropForm::CanEdit() const
{
    return Selection && !Loading;
}

TPDIconPoint* TPDUserObjPropForm::FirstIcon() const
{
    return Selection ? dynamic_cast<TPDIconPoint*>(
                           Selection->FirstOfClass(&TPDIconPoint::ClassInfo, false))
                     : nullptr;
}

// Does nothing while no map view is bound.
void TPDUserObjPropForm::RepaintMap()
{
    if (FBinding.MainMap)
        FBinding.MainMap->Invalidate();
}

void TPDUserObjPropForm::closeEvent(QCloseEvent* Event)
{
    // Skipped when nothing is selected, so a close that follows an emptied selection does not
    // clear it a second time.
    if (Selection && Selection->GetCount() > 0)
        Selection->Select(nullptr, false);
    // Back to mode 0, so that no editing tool stays active on the map after its window is gone.
    if (FBinding.SetInteractorMode)
        FBinding.SetInteractorMode(0);
    InteractorModeChanged();
    Event->accept();
}

// The mode may have changed while the window was hidden, so the check marks are read again before
// it appears.
void TPDUserObjPropForm::showEvent(QShowEvent* Event)
{
    InteractorModeChanged();
    QWidget::showEvent(Event);
}

bool TPDUserObjPropForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // The type is tested first because the cast to QMouseEvent is valid only for mouse events.
    // Acting on release of the left button makes the labels behave like buttons, and returning
    // true keeps the event from the label itself.
    if (Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton &&
        (Watched == IconImage || Watched->objectName() == "ImageLabel")) {
        IconImageClick();
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}
