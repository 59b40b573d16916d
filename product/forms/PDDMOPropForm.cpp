/*
 * Edits how a map layer is drawn: colours, line and fill styles, text, symbols, the scales at
 * which it shows, and a colour gradient, with a small preview on top. Most values live in the
 * items of the settings panel, and the getters and setters work directly on those; the three
 * scales are kept beside their sliders, which know only the steps 0 to 100. Setup has to run
 * before values are set, because it builds the items. SetLayerTypeFlags then shows what the kind
 * of layer needs and resets the line width and styles it hides. Changes that show in the preview
 * end in PreviewChanged, which asks for a repaint.
 */
#include "product/forms/PDDMOPropForm.h"

#include "appframework/paint/DrawRoutines.h"
#include "appframework/control/KCAppControl.h"
#include "appframework/settingspanel/KCSPDisplayItems.h"
#include "appframework/settingspanel/KCSPGroups.h"
#include "appframework/settingspanel/KCSPItemKinds.h"
#include "appframework/settingspanel/KCSPSliderList.h"
#include "appframework/settingspanel/KCSettingsPanel.h"
#include "appframework/paint/KHiddenCanvas.h"
#include "appframework/dialogs/KListDlg.h"
#include "mapengine/view/KMOMapper.h"
#include "mapengine/legend/KMultiGradient.h"
#include "platform/core/QtText.h"
#include "platform/widgets/Screen.h"
#include "product/forms/PDLevelSlider.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The first three fix the heights of the parts around the settings panel and are added up again in
// showEvent; the rest are sizes of items inside the panel.
constexpr int32_t PreviewHeight = 42;
constexpr int32_t GradientHeight = 33;
constexpr int32_t ButtonRowHeight = 32;
constexpr int32_t RowHeight = 19;
constexpr int32_t SliderHeight = 24;
constexpr int32_t ButtonHeight = 22;
constexpr int16_t BoxSize = 12;
constexpr int16_t ListRowHeight = 12;
// The hide slider at its right end: never hide.
constexpr double NeverHideScale = 999999;
// The "... From Current Level" buttons take a hair below the view's scale, so that the layer
// shows (or hides) at the scale the user sees now.
constexpr double CurrentLevelMargin = 0.0000001;
constexpr uint8_t ContrastThreshold = 125;

// The position in the list is the stored value: the preview casts the index straight to TPenStyle,
// so "None", the last entry, has to match psClear. Reordering the names would change the meaning
// of saved indexes.
constexpr const char* LineStyles = "Solid,Dash,Dot,\"Dash Dot\",\"Dash Dot Dot\",None";
// Tied to TBrushStyle in the same way, with "None" second to match bsClear.
constexpr const char* FillStyles = "Solid,None,Horizontal,Vertical,\"Diagonal (Forward)\","
                                   "\"Diagonal (Back)\",Cross,\"Cross (Diagonal)\"";
constexpr const char* Symbols = "Square,Circle,Triangle,Diamond";
constexpr const char* LevelTitle = "Show Level (Soon ... Late)";
constexpr const char* HideLevelTitle = "Hide Level (Soon ... Late)";

// Six rows give 6 * 12 + 4 = 76 pixels.
int32_t ListHeight(int32_t Rows) { return Rows * ListRowHeight + 4; }

std::string SizeTitle(int32_t Size) { return "Size: " + std::to_string(Size) + "m"; }

QPushButton* StripButton(const char* Caption, QWidget* Strip)
{
    auto* b = new QPushButton(QString::fromUtf8(Caption), Strip);
    b->setFixedSize(75, 25);
    return b;
}

} // namespace

// Lays out preview, settings, gradient and buttons from top to bottom; only the settings panel
// stretches. That panel stays empty here and is filled by BuildSettings.
TPDDMOPropForm::TPDDMOPropForm(QWidget* Parent)
    : TDMOLayerPropForm(Parent), OwnCanvas(std::make_unique<TKHiddenCanvas>())
{
    setObjectName("PDDMOPropForm");
    setWindowTitle(QStringLiteral("PDDMOPropForm"));
    setSizeGripEnabled(true);
    setMinimumSize(315, 170);
    resize(340, 420);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    TextShapePreviewPP = new TPaintPanel(this);
    TextShapePreviewPP->setObjectName("TextShapePreviewPP");
    TextShapePreviewPP->setFixedHeight(PreviewHeight);
    TextShapePreviewPP->SetIndentBorderStyle(ibsSunken);
    // The preview paints through the form's own canvas until Setup finds a shared one.
    TextShapePreviewPP->SetHiddenCanvas(OwnCanvas.get());
    TextShapePreviewPP->OnHiddenPaint = [this](QObject* Sender, TCanvas& Canvas) {
        TextShapePreviewPPHiddenPaint(Sender, Canvas);
    };
    layout->addWidget(TextShapePreviewPP);

    SettingsPanel = new TKCSettingsPanel(this);
    SettingsPanel->setObjectName("SettingsPanel");
    SettingsPanel->SetIndentBorderStyle(ibsSunken);
    SettingsPanel->SetScrollStyle(ssVertical);
    SettingsPanel->SmallChange = 15;
    SettingsPanel->LargeChange = 75;
    SettingsPanel->SetAllowFocus(false);
    layout->addWidget(SettingsPanel, 1);

    KMultiGradient = new ::TKMultiGradient(this);
    KMultiGradient->setObjectName("KMultiGradient");
    KMultiGradient->setFixedHeight(GradientHeight);
    KMultiGradient->SetIndentBorderStyle(ibsSunken);
    KMultiGradient->OnChange = [this](QObject*) { GradientChanged(); };
    layout->addWidget(KMultiGradient);

    // Copy and Paste pass the gradient as text through CopiedGradient, not through the system
    // clipboard. An empty text means that nothing has been copied yet, and Paste is then disabled
    // each time the menu opens.
    GradientPUM = new QMenu(this);
    CopyColorSettings = GradientPUM->addAction(QStringLiteral("&Copy Color Settings"));
    PasteColorSettings = GradientPUM->addAction(QStringLiteral("&Paste Color Settings"));
    connect(CopyColorSettings, &QAction::triggered, this,
            [this] { KMultiGradient->GetColorsText(CopiedGradient); });
    connect(PasteColorSettings, &QAction::triggered, this, [this] {
        if (!CopiedGradient.empty())
            KMultiGradient->SetColorsText(CopiedGradient);
    });
    connect(GradientPUM, &QMenu::aboutToShow, this,
            [this] { PasteColorSettings->setEnabled(!CopiedGradient.empty()); });
    PasteColorSettings->setEnabled(false);
    KMultiGradient->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(KMultiGradient, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { GradientPUM->popup(KMultiGradient->mapToGlobal(At)); });

    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName("ButtonPanel");
    ButtonPanel->setFixedHeight(ButtonRowHeight);
    auto* strip = new QHBoxLayout(ButtonPanel);
    strip->setContentsMargins(4, 3, 4, 4);
    strip->addStretch(1);
    OKBtn = StripButton("&OK", ButtonPanel);
    OKBtn->setDefault(true);
    CancelBtn = StripButton("&Cancel", ButtonPanel);
    ApplyBtn = StripButton("&Apply", ButtonPanel);
    ApplyBtn->setObjectName("ApplyBtn");
    strip->addWidget(OKBtn);
    strip->addWidget(CancelBtn);
    strip->addWidget(ApplyBtn);
    layout->addWidget(ButtonPanel);
    // OK and Cancel only end the dialog with their result, and the caller reads the values through
    // the getters. Apply leaves the form open and calls OnChange.
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(ApplyBtn, &QPushButton::clicked, this, [this] { ApplyClick(); });

    move((ScreenWidth() - width()) / 2, (ScreenHeight() - height()) / 2);
}

TPDDMOPropForm::~TPDDMOPropForm()
{
    // The own canvas goes before the child panels do.
    TextShapePreviewPP->SetHiddenCanvas(nullptr);
}

// Hands the application's canvas and colour dialog to the panels and builds the settings. Without
// an application control the preview keeps its own canvas and the form still works through the
// rest. A second call builds nothing new.
void TPDDMOPropForm::Setup()
{
    TKAppControl* app = TKAppControl::AccessInstance(0);
    if (TKHiddenCanvas* shared = app ? app->GetHiddenCanvas() : nullptr) {
        KMultiGradient->SetHiddenCanvas(shared);
        SettingsPanel->SetHiddenCanvas(shared);
        TextShapePreviewPP->SetHiddenCanvas(shared);
    }
    // A dynamic_cast of a null pointer gives null, so the missing application needs no test of its
    // own.
    if (auto* items = dynamic_cast<TKCAppControl*>(app))
        KMultiGradient->SetColorDialog(items->GetColorDialog());
    BuildSettings();
    SettingsPanel->SetAutoRefresh(true);
}

// Creates the items once and keeps pointers to those the getters, setters and flags need. A null
// item pointer thus means that the settings are not built yet.
void TPDDMOPropForm::BuildSettings()
{
    if (SettingsBuilt())
        return;
    TKCSPDisplayItems& I = SettingsPanel->Items();
    // Suspended while the items are added; the single cfLoaded notice at the end stands for all of
    // them.
    I.SetSuspended(true);
    const auto preview = [this](TKCSPDisplayItem*) { PreviewChanged(); };
    const auto group = [&I](TKCSPDisplayItem* Parent, const std::string& Name) {
        return I.AddGroup(Parent, 0, 0, 0, 0, 0, Name);
    };
    const auto title = [&I](TKCSPDisplayItem* Parent, const std::string& Text) {
        return I.AddTitle(Parent, RowHeight, Text, 0, clBtnFace, clBtnText, false);
    };
    const auto check = [&](TKCSPDisplayItem* Parent, const std::string& Text, bool On,
                           TKCSPItemEvent OnClick) {
        return I.AddCheckButton(Parent, Text, std::move(OnClick), On, RowHeight, BoxSize, false,
                                Text);
    };
    // A title, a slider from 0 to 100 and a button that takes over the scale of the map view.
    // Which tells FromCurrentLevel whose scale is meant: 0 show, 1 hide, 2 text.
    const auto level = [&](TKCSPDisplayItem* Parent, const char* Title, const char* Button,
                           TKCSPItemEvent OnChange, int32_t Which) {
        title(Parent, Title);
        TKCSPDISlider* s = I.AddSlider(Parent, SliderHeight, 0, 100, 0, 10, std::move(OnChange),
                                       Title);
        I.AddButton(
            Parent, Button, [this, Which](TKCSPDisplayItem*) { FromCurrentLevel(Which); },
            ButtonHeight, Button);
        return s;
    };

    // Colours on the left, the two style lists on the right.
    TopArea = I.AddSplitter(nullptr, 0, 50, 2, 2, 2, 2);
    ColorColumn = group(TopArea->GetLeft(), "Colors");
    LineColorBtn =
        I.AddColorButton(ColorColumn, "Line Color", preview, 0xFF0000, RowHeight, BoxSize,
                         "Line Color");
    FillColorBtn =
        I.AddColorButton(ColorColumn, "Fill Color", preview, 255, RowHeight, BoxSize, "Fill Color");
    LineWidthGroup = group(ColorColumn, "Line Width");
    title(LineWidthGroup, "Line Width");
    LineWidthSlider = I.AddSlider(LineWidthGroup, SliderHeight, 1, 20, 1, 1, preview, "Line Width");
    StyleColumn = group(TopArea->GetRight(), "Styles");
    LineStyleGroup = group(StyleColumn, "Line Style");
    title(LineStyleGroup, "Line Style");
    // The row counts here and for the fill styles equal the number of names in the two lists, so
    // all entries fit. A new name needs a new count.
    LineStyleList = I.AddListbox(LineStyleGroup, ListHeight(6), preview, LineStyles, 0, "Line Style");
    FillStyleGroup = group(StyleColumn, "Fill Style");
    title(FillStyleGroup, "Fill Style");
    FillStyleList = I.AddListbox(FillStyleGroup, ListHeight(8), preview, FillStyles, 0, "Fill Style");

    // Text on the left, the layer's switches and levels and the symbol on the right.
    TKCSPDisplayItemSplitter* lower = I.AddSplitter(nullptr, 0, 50, 2, 2, 2, 2);
    TextGroup = group(lower->GetLeft(), "Text");
    TextColorBtn =
        I.AddColorButton(TextGroup, "Text Color", preview, 0, RowHeight, BoxSize, "Text Color");
    BoldBtn = check(TextGroup, "Bold", false, preview);
    ItalicBtn = check(TextGroup, "Italic", false, preview);
    title(TextGroup, "Text Size");
    TextSizeSlider = I.AddSlider(TextGroup, SliderHeight, 6, 24, 10, 1, preview, "Text Size");
    FontBtn = I.AddButton(
        TextGroup, "Arial", [this](TKCSPDisplayItem*) { FontClick(); }, ButtonHeight, "Font");
    TextLevelGroup = group(lower->GetLeft(), "Text Level");
    // The handler reaches the slider through the member when it runs, because the member is
    // assigned only after this call returns. The two level sliders below work the same way.
    TextShowSlider = level(
        TextLevelGroup, LevelTitle, "Show From Current Level",
        [this](TKCSPDisplayItem*) { TextShowScale = LevelSliderScale(TextShowSlider->GetPosition()); },
        2);

    TKCSPDisplayItem* layer = lower->GetRight();
    // Only this switch repaints the preview, which stays blank for a hidden layer. The next two do
    // not appear in it and need no handler.
    ShowBtn = check(layer, "Show", true, preview);
    ZoomPanBtn = check(layer, "Show During Zoom/Pan", true, nullptr);
    OnImagesBtn = check(layer, "Show On Images", false, nullptr);
    LevelGroup = group(layer, "Levels");
    ShowSlider = level(
        LevelGroup, LevelTitle, "Show From Current Level",
        [this](TKCSPDisplayItem*) { ShowScale = LevelSliderScale(ShowSlider->GetPosition()); }, 0);
    HideSlider = level(
        LevelGroup, HideLevelTitle, "Hide From Current Level",
        [this](TKCSPDisplayItem*) {
            // The last step is not converted like the others but stands for 999999, a scale the
            // view is not expected to reach. Position 99 still goes through LevelSliderScale.
            const int32_t p = HideSlider->GetPosition();
            HideScale = p == 100 ? NeverHideScale : LevelSliderScale(p);
        },
        1);
    SymbolGroup = group(layer, "Symbol");
    I.AddSpacer(SymbolGroup, 6);
    title(SymbolGroup, "Symbol");
    // No handler, as the preview draws no symbol.
    SymbolList = I.AddListbox(SymbolGroup, ListHeight(4), nullptr, Symbols, 0, "Symbol");
    SymbolSizeTitle = title(SymbolGroup, SizeTitle(8));
    SymbolSizeSlider = I.AddSlider(
        SymbolGroup, SliderHeight, 1, 100, 8, 10, [this](TKCSPDisplayItem*) { SymbolSizeChanged(); },
        "Symbol Size");

    I.SetSuspended(false);
    I.Notify(&I, cfLoaded);
    // Flags given before the build could only be stored and applied to the gradient, so they are
    // applied to the new items now.
    SetLayerTypeFlags(LayerFlags);
}

// Getters and setters. Before the settings are built the getters answer fixed defaults.

TColor TPDDMOPropForm::GetFillColor() { return FillColorBtn ? FillColorBtn->GetColor() : 0; }
int32_t TPDDMOPropForm::GetFillStyle() { return FillStyleList ? FillStyleList->GetItemIndex() : 0; }
TColor TPDDMOPropForm::GetLineColor() { return LineColorBtn ? LineColorBtn->GetColor() : 0; }
int32_t TPDDMOPropForm::GetLineWidth()
{
    return LineWidthSlider ? LineWidthSlider->GetPosition() : 1;
}
bool TPDDMOPropForm::GetVisible() { return ShowBtn && ShowBtn->GetChecked(); }
// The box says the opposite of the value: a tick at "Show During Zoom/Pan" means no quick drawing.
bool TPDDMOPropForm::GetQuickDraw() { return ZoomPanBtn && !ZoomPanBtn->GetChecked(); }
int32_t TPDDMOPropForm::GetLineStyle() { return LineStyleList ? LineStyleList->GetItemIndex() : 0; }
TColor TPDDMOPropForm::GetTextColor() { return TextColorBtn ? TextColorBtn->GetColor() : 0; }
// Before the build the answers differ from the values the items start with: bold is true here
// while the box starts unticked, and the font size below is 1 while its slider starts at 10.
bool TPDDMOPropForm::GetBold() { return BoldBtn ? BoldBtn->GetChecked() : true; }
bool TPDDMOPropForm::GetItalic() { return ItalicBtn ? ItalicBtn->GetChecked() : true; }
std::string TPDDMOPropForm::GetFontName() { return FontBtn ? FontBtn->GetItemText() : "Arial"; }
int32_t TPDDMOPropForm::GetFontSize() { return TextSizeSlider ? TextSizeSlider->GetPosition() : 1; }
int32_t TPDDMOPropForm::GetSymbolType() { return SymbolList ? SymbolList->GetItemIndex() : 1; }
int32_t TPDDMOPropForm::GetSymbolSize()
{
    return SymbolSizeSlider ? SymbolSizeSlider->GetPosition() : 8;
}
bool TPDDMOPropForm::GetShowOnGeoImages() { return OnImagesBtn && OnImagesBtn->GetChecked(); }

// The pattern of the setters down to SetVisible: the item takes the value, and before the build
// the value is dropped, since nothing else would hold it. The repaint is asked for in both cases.
void TPDDMOPropForm::SetFillColor(TColor Value)
{
    if (FillColorBtn)
        FillColorBtn->SetColor(Value);
    PreviewChanged();
}

void TPDDMOPropForm::SetFillStyle(int32_t Value)
{
    if (FillStyleList)
        FillStyleList->SetItemIndex(int16_t(Value));
    PreviewChanged();
}

void TPDDMOPropForm::SetLineColor(TColor Value)
{
    if (LineColorBtn)
        LineColorBtn->SetColor(Value);
    PreviewChanged();
}

void TPDDMOPropForm::SetLineWidth(int32_t Value)
{
    if (LineWidthSlider)
        LineWidthSlider->SetPosition(Value);
    PreviewChanged();
}

void TPDDMOPropForm::SetLineStyle(int32_t Value)
{
    if (LineStyleList)
        LineStyleList->SetItemIndex(int16_t(Value));
    PreviewChanged();
}

void TPDDMOPropForm::SetTextColor(TColor Value)
{
    if (TextColorBtn)
        TextColorBtn->SetColor(Value);
    PreviewChanged();
}

void TPDDMOPropForm::SetBold(bool Value)
{
    if (BoldBtn)
        BoldBtn->SetChecked(Value);
    PreviewChanged();
}

void TPDDMOPropForm::SetItalic(bool Value)
{
    if (ItalicBtn)
        ItalicBtn->SetChecked(Value);
    PreviewChanged();
}

void TPDDMOPropForm::SetFontName(const std::string& Value)
{
    if (FontBtn)
        FontBtn->SetText(Value);
    PreviewChanged();
}

void TPDDMOPropForm::SetFontSize(int32_t Value)
{
    if (TextSizeSlider)
        TextSizeSlider->SetPosition(Value);
    PreviewChanged();
}

void TPDDMOPropForm::SetVisible(bool Value)
{
    if (ShowBtn)
        ShowBtn->SetChecked(Value);
    PreviewChanged();
}

// Turned round as in GetQuickDraw. No repaint, because the preview does not depend on it.
void TPDDMOPropForm::SetQuickDraw(bool Value)
{
    if (ZoomPanBtn)
        ZoomPanBtn->SetChecked(!Value);
}

// The gradient control is made in the constructor, so this pair works before Setup as well.
std::string TPDDMOPropForm::GetGradientColors()
{
    std::string text;
    KMultiGradient->GetColorsText(text);
    return text;
}

void TPDDMOPropForm::SetGradientColors(const std::string& Value)
{
    KMultiGradient->SetColorsText(Value);
}

// The scale is kept as given, even before the slider exists; the slider can only stand at one of
// its whole steps.
void TPDDMOPropForm::SetShowScale(double Value)
{
    ShowScale = Value;
    if (ShowSlider)
        ShowSlider->SetPosition(LevelSliderPosition(Value));
}

// Any value above 1 means never hide and puts the slider at its right end: 999999 gives position
// 100, while 0.5 is converted by LevelSliderPosition.
void TPDDMOPropForm::SetHideScale(double Value)
{
    HideScale = Value;
    if (HideSlider)
        HideSlider->SetPosition(Value > 1 ? 100 : LevelSliderPosition(Value));
}

void TPDDMOPropForm::SetTextShowScale(double Value)
{
    TextShowScale = Value;
    if (TextShowSlider)
        TextShowSlider->SetPosition(LevelSliderPosition(Value));
}

void TPDDMOPropForm::SetSymbolType(int32_t Value)
{
    if (SymbolList)
        SymbolList->SetItemIndex(int16_t(Value));
}

// The title is written from Value directly, so it does not rely on the slider calling its handler
// when code moves it.
void TPDDMOPropForm::SetSymbolSize(int32_t Value)
{
    if (SymbolSizeSlider)
        SymbolSizeSlider->SetPosition(Value);
    if (SymbolSizeTitle)
        SymbolSizeTitle->SetText(SizeTitle(Value));
}

void TPDDMOPropForm::SetShowOnGeoImages(bool Value)
{
    if (OnImagesBtn)
        OnImagesBtn->SetChecked(Value);
}

// isHidden tells what was set for the button itself; isVisible would also be false whenever the
// form is not on the screen.
bool TPDDMOPropForm::GetApplyVisible() { return !ApplyBtn->isHidden(); }
void TPDDMOPropForm::SetApplyVisible(bool Value) { ApplyBtn->setVisible(Value); }

TColor TPDDMOPropForm::ColorAt(double Fraction) { return KMultiGradient->ColorAt(Fraction); }

// Fits the form to the kind of layer. Hiding is not only for show: line width, line style and fill
// style get a neutral value when their group goes, and the getters then return it. Values set for
// such a group before this call are lost, and values set after it replace the neutral ones.
void TPDDMOPropForm::SetLayerTypeFlags(int32_t Value)
{
    LayerFlags = Value;
    KMultiGradient->setVisible((Value & lfGradientFolder) != 0);
    if (!SettingsBuilt())
        return;
    TKCSPDisplayItems& I = SettingsPanel->Items();
    I.SetSuspended(true);
    TextGroup->SetVisible((Value & lfText) != 0);
    const bool width = (Value & lfLineWidth) != 0;
    LineWidthGroup->SetVisible(width);
    // A hidden width must not leave an old, wider line behind in GetLineWidth.
    if (!width)
        LineWidthSlider->SetPosition(1);
    const bool lineStyle = (Value & lfLines) != 0;
    LineStyleGroup->SetVisible(lineStyle);
    if (!lineStyle)
        LineStyleList->SetItemIndex(psClear);
    const bool fillStyle = (Value & lfPolygons) != 0;
    FillStyleGroup->SetVisible(fillStyle);
    // With lines but no polygons the fill becomes bsClear, so the preview shows an outline. With
    // neither, the line is already psClear, and bsSolid keeps a filled box to look at.
    if (!fillStyle)
        FillStyleList->SetItemIndex(lineStyle ? bsClear : bsSolid);
    StyleColumn->SetVisible(lineStyle || fillStyle);
    LevelGroup->SetVisible((Value & lfLayerLevels) != 0);
    TextLevelGroup->SetVisible((Value & lfTextLevel) != 0);
    SymbolGroup->SetVisible((Value & lfPointSymbols) != 0);
    // With one colour only the line button remains, named "Color", and the preview uses it for the
    // fill too. With no colours both buttons go.
    const bool noColors = (Value & lfNoColors) != 0;
    const bool oneColor = (Value & lfOneColor) != 0;
    FillColorBtn->SetVisible(!noColors && !oneColor);
    LineColorBtn->SetVisible(!noColors);
    if (!noColors)
        LineColorBtn->SetText(oneColor ? "Color" : "Line Color");
    // The column also holds the line width, so it stays for that alone. It is set before the next
    // line reads it back to decide about the whole upper area.
    ColorColumn->SetVisible(!noColors || width);
    TopArea->SetVisible(ColorColumn->GetVisible() || lineStyle || fillStyle);
    I.SetSuspended(false);
    I.Notify(&I, cfLoaded);
    PreviewChanged();
}

// Comparing with the full mask asks for both bits; a test for non-zero would accept either one.
// Lines or polygons rule this mode out, since they need the rectangle in the preview.
bool TPDDMOPropForm::GradientMode() const
{
    return (LayerFlags & (lfGradientFolder | lfNoColors)) == (lfGradientFolder | lfNoColors) &&
           !(LayerFlags & (lfLines | lfPolygons));
}

// Paints the ground first, so a hidden layer leaves an empty panel. After that comes either the
// gradient or a rectangle with the sample text over it. The margin of 8 on each side leaves 26 of
// the 42 pixels in height.
void TPDDMOPropForm::TextShapePreviewPPHiddenPaint(QObject*, TCanvas& Canvas)
{
    const TRect whole(0, 0, TextShapePreviewPP->width(), TextShapePreviewPP->height());
    FillRectColor(Canvas, whole, clWindow);
    if (!GetVisible())
        return;
    const TRect inner(whole.Left + 8, whole.Top + 8, whole.Right - 8, whole.Bottom - 8);
    if (GradientMode()) {
        KMultiGradient->DrawGradient(Canvas, inner);
        return;
    }
    TColor pen = clWindowText, brush = clWindowText;
    // One colour serves as both pen and brush. Without layer colours, a text layer gets a box that
    // contrasts with its text colour so that the word stays readable, and any other layer keeps
    // the window text colour.
    if (!(LayerFlags & lfNoColors)) {
        pen = GetLineColor();
        brush = (LayerFlags & lfOneColor) ? GetLineColor() : GetFillColor();
    } else if (LayerFlags & lfText) {
        pen = brush = GetContrastColor(GetTextColor(), ContrastThreshold);
    }
    // The lists hold no index outside their items, but may hold none at all (-1).
    const int32_t fill = GetFillStyle(), line = GetLineStyle();
    // An index of -1 therefore draws as solid and is never cast to a style that does not exist.
    const TBrushStyle brushStyle = fill >= bsSolid && fill <= bsDiagCross ? TBrushStyle(fill) : bsSolid;
    const TPenStyle penStyle = line >= psSolid && line <= psClear ? TPenStyle(line) : psSolid;
    DrawRect(Canvas, inner, pen, brush, brushStyle, GetLineWidth(), penStyle);
    if (LayerFlags & lfText) {
        SetCanvasFont(Canvas, GetFontName(), GetFontSize(), GetTextColor(), GetBold(), GetItalic());
        // Set after the rectangle is drawn: a clear brush lets the letters stand on it without a
        // filled background of their own.
        Canvas.Brush.Style = bsClear;
        DrawTextCentered(Canvas, whole, "Preview");
    }
}

// Only asks for a repaint. The drawing happens later in TextShapePreviewPPHiddenPaint, which reads
// the values through the getters at that time.
void TPDDMOPropForm::PreviewChanged() { TextShapePreviewPP->Invalidate(); }

// Outside gradient mode the preview does not show the gradient, so there is nothing to repaint.
void TPDDMOPropForm::GradientChanged()
{
    if (GradientMode())
        PreviewChanged();
}

void TPDDMOPropForm::SymbolSizeChanged()
{
    SymbolSizeTitle->SetText(SizeTitle(SymbolSizeSlider->GetPosition()));
}

// Made at first use and kept by the form, so callers must not delete it. Without an application
// control it gets an empty key.
TKFontListDlg* TPDDMOPropForm::GetFontDialog()
{
    if (!FontDialog) {
        auto* app = TKAppControl::AccessInstance(0);
        FontDialog = std::make_unique<TKFontListDlg>("Select Font", mbOKCancel, false,
                                                     app ? app->GetAppKey() : std::string());
    }
    return FontDialog.get();
}

// The caption of the button is the font name itself, which GetFontName reads back. Cancelling or
// choosing nothing leaves it as it was.
void TPDDMOPropForm::FontClick()
{
    if (!FontBtn)
        return;
    TKFontListDlg* d = GetFontDialog();
    d->SelectText(FontBtn->GetItemText());
    if (d->Execute(true) != mrOk)
        return;
    const std::string chosen = d->GetSelectedText();
    if (chosen.empty())
        return;
    FontBtn->SetText(chosen);
    PreviewChanged();
}

// Tells the owner to take over the current values while the form stays open. With no handler set
// the click does nothing.
void TPDDMOPropForm::ApplyClick()
{
    if (OnChange)
        OnChange(this);
}

void TPDDMOPropForm::FromCurrentLevel(int32_t Which)
{
    if (!MapView)
        return;
    const double scale = MapView->GetScale() - CurrentLevelMargin;
    switch (Which) {
    case 0:
        SetShowScale(scale);
        break;
    case 1:
        SetHideScale(scale);
        break;
    default:
        SetTextShowScale(scale);
    }
}

// Fits the height to the settings now visible, so the layer flags should be set before the form is
// shown. A content of 300 pixels gives 300 + 42 + 32 + 4 = 378, or 411 with the gradient. The
// width stays as it is.
void TPDDMOPropForm::showEvent(QShowEvent* Event)
{
    int32_t height = SettingsPanel->GetContentHeight() + PreviewHeight + ButtonRowHeight + 4;
    if (!KMultiGradient->isHidden())
        height += GradientHeight;
    resize(width(), height);
    TDMOLayerPropForm::showEvent(Event);
}
