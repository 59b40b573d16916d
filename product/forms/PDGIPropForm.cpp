/*
 * Runs the settings dialog of a map image: when it shows, how it is drawn, its source file and the
 * scales between which it appears. The constructor makes only an empty panel and the button strip;
 * Initialize supplies the canvas and map view and has BuildSettings add the items. The check boxes
 * and the source file have no copy outside their items, so setters must come after Initialize, and
 * getters read the items back. The two scale limits live in ShowScale and HideScale, which the
 * sliders, the "From Current Level" buttons and the setters all write.
 */
#include "product/forms/PDGIPropForm.h"

#include "appframework/control/KAppControl.h"
#include "appframework/settingspanel/KCSPDisplayItems.h"
#include "appframework/settingspanel/KCSPGroups.h"
#include "appframework/settingspanel/KCSPItemKinds.h"
#include "appframework/settingspanel/KCSPSliderList.h"
#include "appframework/settingspanel/KCSettingsPanel.h"
#include "appframework/dialogs/KFileDialogs.h"
#include "appframework/paint/KHiddenCanvas.h"
#include "mapengine/view/KMOMapper.h"
#include "platform/graphics/Bitmap.h"
#include "platform/core/ModalResult.h"
#include "platform/core/QtText.h"
#include "platform/widgets/Screen.h"
#include "product/forms/PDLevelSlider.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int32_t ButtonRowHeight = 32;
constexpr int32_t RowHeight = 19;
constexpr int32_t SliderHeight = 24;
constexpr int32_t ButtonHeight = 22;
constexpr int16_t BoxSize = 12;
// Subtracted from the view's scale so that a limit taken from the current level lies just below
// it, not exactly on it: a scale of 0.5 gives 0.4999999.
constexpr double CurrentLevelMargin = 0.0000001;

constexpr const char* LevelTitle = "Show Level (Soon ... Late)";
constexpr const char* HideLevelTitle = "Hide Level (Soon ... Late)";
constexpr const char* CopyTitle = "Copying Data to Local Drive";
constexpr const char* CopyText =
    "Please use the Preferences (F10) dialog Optimize page to copy the image data (Copy Data to "
    "Local Drive button). This dialog will provide you with all the options and the ability to "
    "copy many files at once.";

QPushButton* StripButton(const char* Caption, QWidget* Strip)
{
    auto* b = new QPushButton(QString::fromUtf8(Caption), Strip);
    b->setFixedSize(75, 25);
    return b;
}

} // namespace

TPDGIPropForm::TPDGIPropForm(QWidget* Parent) : TGIPropForm(Parent)
{
    setObjectName("PDGIPropForm");
    setWindowTitle(QStringLiteral("PDGIPropForm"));
    setSizeGripEnabled(true);
    setMinimumSize(315, 170);
    resize(315, 300);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    SettingsPanel = new TKCSettingsPanel(this);
    SettingsPanel->setObjectName("SettingsPanel");
    SettingsPanel->SetIndentBorderStyle(ibsSunken);
    SettingsPanel->SetScrollStyle(ssVertical);
    SettingsPanel->SmallChange = 15;
    SettingsPanel->LargeChange = 75;
    SettingsPanel->SetAllowFocus(false);
    layout->addWidget(SettingsPanel, 1);

    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName("ButtonPanel");
    ButtonPanel->setFixedHeight(ButtonRowHeight);
    auto* strip = new QHBoxLayout(ButtonPanel);
    strip->setContentsMargins(4, 3, 4, 4);
    strip->addStretch(1);
    OKBtn = StripButton("&OK", ButtonPanel);
    OKBtn->setDefault(true);
    CancelBtn = StripButton("&Cancel", ButtonPanel);
    strip->addWidget(OKBtn);
    strip->addWidget(CancelBtn);
    layout->addWidget(ButtonPanel);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

    move((ScreenWidth() - width()) / 2, (ScreenHeight() - height()) / 2);
}

TPDGIPropForm::~TPDGIPropForm() = default;

// Untyped entry that forwards to the typed overload. Data must have been a TKMOMapper* before it
// became void*, since static_cast cannot check it; a nonzero Value offers the source file button.
// The panel gets the shared hidden canvas only if Canvas is that canvas's own; for another canvas,
// null, or no application control, it gets null.
void TPDGIPropForm::Initialize(TCanvas* Canvas, void* Data, int32_t Value)
{
    // Only the application control's shared canvas can be lent to a panel.
    TKAppControl* app = TKAppControl::AccessInstance(0);
    TKHiddenCanvas* shared = app ? app->GetHiddenCanvas() : nullptr;
    if (shared && Canvas != &shared->GetBitmap().Canvas())
        shared = nullptr;
    Initialize(shared, static_cast<TKMOMapper*>(Data), Value != 0);
}

void TPDGIPropForm::Initialize(TKHiddenCanvas* Canvas, TKMOMapper* View, bool Offer)
{
    // Must be set before BuildSettings, which reads it once for the button's visibility. On a
    // second call the items already exist, so a different Offer no longer changes the button,
    // while the canvas and map view are still replaced.
    OfferSourceFile = Offer;
    MapView = View;
    SettingsPanel->SetHiddenCanvas(Canvas);
    BuildSettings();
    SettingsPanel->SetAutoRefresh(true);
}

void TPDGIPropForm::BuildSettings()
{
    if (SettingsBuilt())
        return;
    TKCSPDisplayItems& I = SettingsPanel->Items();
    // The items are added while the collection is suspended; one cfLoaded notice at the end, sent
    // after the suspension is lifted, stands for the whole batch.
    I.SetSuspended(true);
    TKCSPDisplayItemGroup* g = I.AddGroup(nullptr, 0, 2, 2, 2, 2, "Image");
    // The caption doubles as the item's name, so rewording a check box renames its item too.
    const auto check = [&](const std::string& Text, bool On) {
        return I.AddCheckButton(g, Text, nullptr, On, RowHeight, BoxSize, false, Text);
    };
    const auto button = [&](const std::string& Text, TKCSPItemEvent OnClick, const std::string& Name) {
        return I.AddButton(g, Text, std::move(OnClick), ButtonHeight, Name);
    };
    const auto title = [&](const std::string& Text) {
        I.AddTitle(g, RowHeight, Text, 0, clBtnFace, clBtnText, false);
    };
    // The button's text is the file path itself, filled in by SetSourceFile, so the item gets its
    // fixed name separately.
    SourceFileBtn = button("", [this](TKCSPDisplayItem*) { SourceFileClick(); }, "Source File");
    SourceFileBtn->SetVisible(OfferSourceFile);
    CopyToLocalBtn = button(
        "Copy to local hard drive", [this](TKCSPDisplayItem*) { CopyToLocalClick(); },
        "Copy to local hard drive");
    ShowBtn = check("Show on request", true);
    ShowAutoBtn = check("Show always", true);
    OptimizeBtn = check("Optimize For Speed", false);
    GrayscaleBtn = check("Show Grayscale", false);
    title(LevelTitle);
    // The callback reads the ShowSlider member, which is assigned only when AddSlider returns, so
    // it relies on not being called during the add. Moving the slider replaces ShowScale with the
    // scale of the new position.
    ShowSlider = I.AddSlider(
        g, SliderHeight, 0, 100, 0, 10,
        [this](TKCSPDisplayItem*) { ShowScale = LevelSliderScale(ShowSlider->GetPosition()); },
        LevelTitle);
    button(
        "Show From Current Level", [this](TKCSPDisplayItem*) { FromCurrentLevel(0); },
        "Show From Current Level");
    title(HideLevelTitle);
    HideSlider = I.AddSlider(
        g, SliderHeight, 0, 100, 0, 10,
        [this](TKCSPDisplayItem*) { HideScale = LevelSliderScale(HideSlider->GetPosition()); },
        HideLevelTitle);
    button(
        "Hide From Current Level", [this](TKCSPDisplayItem*) { FromCurrentLevel(1); },
        "Hide From Current Level");
    I.SetSuspended(false);
    I.Notify(&I, cfLoaded);
}

bool TPDGIPropForm::GetShow() { return ShowBtn && ShowBtn->GetChecked(); }
bool TPDGIPropForm::GetShowAuto() { return ShowAutoBtn && ShowAutoBtn->GetChecked(); }
// The button's text is the only place the path is kept.
std::string TPDGIPropForm::GetSourceFile()
{
    return SourceFileBtn ? SourceFileBtn->GetItemText() : std::string();
}
// Until the items are built this and GetGrayscale answer true, whereas GetShow and GetShowAuto
// answer false.
bool TPDGIPropForm::GetOptimise() { return OptimizeBtn ? OptimizeBtn->GetChecked() : true; }
bool TPDGIPropForm::GetGrayscale() { return GrayscaleBtn ? GrayscaleBtn->GetChecked() : true; }

// A value set before the items exist is dropped, as in the other check box setters and
// SetSourceFile.
void TPDGIPropForm::SetShow(bool Value)
{
    if (ShowBtn)
        ShowBtn->SetChecked(Value);
}

void TPDGIPropForm::SetShowAuto(bool Value)
{
    if (ShowAutoBtn)
        ShowAutoBtn->SetChecked(Value);
}

void TPDGIPropForm::SetSourceFile(const std::string& Value)
{
    if (SourceFileBtn)
        SourceFileBtn->SetText(Value);
}

void TPDGIPropForm::SetShowScale(double Value)
{
    // Kept even without a slider, but BuildSettings does not move a new slider to a value stored
    // earlier, so call this after Initialize for the two to agree.
    ShowScale = Value;
    if (ShowSlider)
        ShowSlider->SetPosition(LevelSliderPosition(Value));
}

void TPDGIPropForm::SetEndShowScale(double Value)
{
    // Stored before the slider is touched, so HideScale can hold a limit that the slider has no
    // position for.
    HideScale = Value;
    // Above 1 the position lies past the slider's end, which then stays where it was.
    if (HideSlider)
        HideSlider->SetPosition(LevelSliderPosition(Value));
}

void TPDGIPropForm::SetOptimise(bool Value)
{
    if (OptimizeBtn)
        OptimizeBtn->SetChecked(Value);
}

void TPDGIPropForm::SetGrayscale(bool Value)
{
    if (GrayscaleBtn)
        GrayscaleBtn->SetChecked(Value);
}

void TPDGIPropForm::SetOptions(int32_t Value)
{
    Options = Value;
    SettingsPanel->Invalidate();
}

void TPDGIPropForm::SourceFileClick()
{
    TKFileDialogParams p;
    p.Title = "Select Compiled Image File";
    p.DefaultExt = "cmi";
    p.Filter = "Compiled Image Files|*.cmi";
    p.FileName = GetSourceFile();
    p.Options = DefaultOpenOptions | ofPathMustExist | ofFileMustExist;
    // Starts as the current path; the button changes only when OpenFileName returns true, so
    // cancelling keeps the old file.
    std::string chosen = p.FileName;
    if (FileDialogs().OpenFileName(p, chosen))
        SetSourceFile(chosen);
}

void TPDGIPropForm::CopyToLocalClick()
{
    // Copies nothing itself: with an image set, it only shows a message pointing to the
    // Preferences dialog.
    if (!GeoImage)
        return;
    QMessageBox box(QMessageBox::Information, QString::fromUtf8(CopyTitle),
                    QString::fromUtf8(CopyText), QMessageBox::Ok, this);
    box.exec();
}

// Which 0 sets the show limit and any other value the hide limit. Going through the setters moves
// the slider along with the stored scale. Without a map view nothing changes.
void TPDGIPropForm::FromCurrentLevel(int32_t Which)
{
    if (!MapView)
        return;
    const double scale = MapView->GetScale() - CurrentLevelMargin;
    if (Which == 0)
        SetShowScale(scale);
    else
        SetEndShowScale(scale);
}

void TPDGIPropForm::showEvent(QShowEvent* Event)
{
    // Fits the height to the items before the base class handles the show: content 250 high gives
    // 250 + 32 + 4 = 286. The width stays, the minimum height of 170 still holds, and a height
    // dragged by hand is lost at the next show.
    resize(width(), SettingsPanel->GetContentHeight() + ButtonRowHeight + 4);
    TGIPropForm::showEvent(Event);
}
