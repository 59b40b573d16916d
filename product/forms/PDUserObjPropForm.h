#pragma once

// TPDUserObjPropForm: "Properties", the small stay-on-top tool window in which the user edits
// their own selected map objects (texts, icons, lines and shapes, GPS tracks) and picks the
// map's editing mode. It never edits an object itself: every change goes through the
// selection's edit operations, so one or many objects are edited alike, and a value on which
// the selected objects disagree shows blank (lists) or hatched (colour swatches).
//
// What belongs to the application comes in through one binding, given once:
//
//     auto Form = std::make_unique<TPDUserObjPropForm>(MainForm);
//     TPDUserObjPropBinding B;
//     B.MainMap = MainMap;                                  // the map view (may be none)
//     B.Icons = Icons;                                      // the user's icon images
//     B.GetInteractorMode = [this] { return InteractorMode; };
//     B.SetInteractorMode = [this](int32_t Mode) { SetInteractorMode(Mode); };
//     B.ParsePosition = ParsePosition;                      // (Text, GridType, AsAngles, Point)
//     B.DefaultsKey = GetDefaultsKey();                     // where once-only messages remember
//     B.ColorDialog = [this] { return GetColorDialog(); };  // the shared colour dialog
//     Form->Bind(B);
//     Form->OnObjectsDeleted = [this](TPDUserObjPropForm*) { ... };
//
// and at every change of the selection:
//
//     Form->BindSelection(Selection);       // refills the window
//     if (Selection->PartCount() > 0) Form->show(); else Form->close();
//
// When the mode changes elsewhere (an add command, Esc), InteractorModeChanged() checks the
// matching tool. Closing the window (its button, its frame, or close()) clears the selection
// and sets mode 0.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "mapengine/geometry/KMapTypes.h"
#include "platform/core/Types.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolBar;
class TAction;
class TActionList;
class TColorDialog;
class TImageList;
class TKIconSelectForm;
class TKMOMapper;
class TKMemoDlg;
class TMOSelObjContainers;
class TPDColorSwatch;
class TPDIconFilesForm;
class TPDIconPoint;

// Text to map point in a grid type (0 NZMG metres, 1 NZGD49, 2 NZGD2000 latitude and
// longitude, read as angles when AsAngles); false when the text does not convert.
using TPDParsePosition = std::function<bool(const std::string& Text, uint8_t GridType,
                                            bool AsAngles, TKMapPoint& Point)>;

struct TPDUserObjPropBinding {
    TKMOMapper* MainMap = nullptr;
    const TImageList* Icons = nullptr;
    std::function<int32_t()> GetInteractorMode;
    std::function<void(int32_t Mode)> SetInteractorMode;
    TPDParsePosition ParsePosition;
    // HKEY_CURRENT_USER key of the "Show UDMD ..." values.
    std::string DefaultsKey;
    // Nil or an empty function: the window keeps a dialog of its own.
    std::function<TColorDialog*()> ColorDialog;
};

class TPDUserObjPropForm : public QWidget {
public:
    // Page indexes of Notebook, and the part filter each page edits.
    enum TPage : int32_t { pgText = 0, pgIcons, pgLines, pgAll, pgEmpty };
    static uint8_t PageFilter(int32_t Page);

    explicit TPDUserObjPropForm(QWidget* Parent = nullptr);
    ~TPDUserObjPropForm() override;

    void Bind(const TPDUserObjPropBinding& Binding);
    const TPDUserObjPropBinding& Binding() const { return FBinding; }

    void BindSelection(TMOSelObjContainers* Selection);
    TMOSelObjContainers* GetSelection() const { return Selection; }
    void SelectionChanged();
    void InteractorModeChanged();
    bool IsLoading() const { return Loading; }
    int32_t CurrentPage() const;

    std::function<void(TPDUserObjPropForm* Sender)> OnObjectsDeleted;

    // The handlers, as the user reaches them.
    void BuildPageTabs();
    void UpdateInteractActions();
    void LoadLinesPage();
    void LoadIconsPage();
    void LoadTextPage();
    void ShowIconImage(TPDIconPoint* Icon);
    void ShowPage(int32_t Page);
    void NameChanged();
    void IconCaptionCommit();
    void MapTextCommit();
    void TextFontChosen(int32_t Index);
    void ShapeTypeChosen(int32_t Index);
    void LineTypeChosen(int32_t Index);
    void FillStyleChosen(int32_t Index);
    void LineWidthChosen(int32_t Index);
    void ChooseColor(TPDColorSwatch* Swatch);
    void ShowClick();
    void HideClick();
    void VisibleFromCurrentClick();
    void VisibleAtAnyClick();
    void BringToFrontClick();
    void SendToBackClick();
    void DeleteClick();
    void IconImageClick();
    void IconTextClick();
    void IconFilesClick();
    void PinPointClick();

    QTabBar* PageTC = nullptr;
    QToolBar* LineMapInteractorsTB = nullptr;
    QStackedWidget* Notebook = nullptr;
    QWidget* Panel3 = nullptr;
    QPushButton* CloseBtn = nullptr;

    // "TxtPage"
    QLineEdit* MapTextEdit = nullptr;
    TPDColorSwatch* TextColorShape = nullptr;
    QComboBox* TextFontCB = nullptr;
    // "IonsPage"
    QLineEdit* IconCaptionEdit = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* IconImage = nullptr;
    int32_t IconImageTag = 0;
    TPDColorSwatch* IconBorderShape = nullptr;
    TPDColorSwatch* IconTxtColorShape = nullptr;
    QPushButton* IconTxtButton = nullptr;
    QPushButton* IconPhotosBtn = nullptr;
    QPushButton* IconPinPointBtn = nullptr;
    // "LinePage"
    QLineEdit* EBName = nullptr;
    QComboBox* CBShapeType = nullptr;
    QComboBox* LineTypeCB = nullptr;
    QComboBox* LineWidthCB = nullptr;
    QComboBox* FillStyleCB = nullptr;
    TPDColorSwatch* LineColorShape = nullptr;
    TPDColorSwatch* FillColorShape = nullptr;
    // "AllPage"
    QPushButton* ShowBtn = nullptr;
    QPushButton* HideBtn = nullptr;
    QPushButton* VisibleFromCurrentBtn = nullptr;
    QPushButton* VisibleAtAnyBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    QPushButton* BringToFrontBtn = nullptr;
    QPushButton* SendToBackBtn = nullptr;

    std::unique_ptr<TImageList> TBImages;
    TActionList* ActionList1 = nullptr;
    TAction* MapInteractNavAction = nullptr;
    TAction* MapInteractAddPntAction = nullptr;
    TAction* MapInteractDelPntAction = nullptr;
    TAction* MapInteractInsertPntAction = nullptr;
    TAction* MapInteractMovePntAction = nullptr;
    TAction* MapInteractMoveAction = nullptr;
    TAction* MapInteractRotateAction = nullptr;
    TAction* MapInteractScaleAction = nullptr;
    TAction* CentreMapOnAction = nullptr;
    TAction* JumpToAction = nullptr;

    // Made on first use.
    std::unique_ptr<TKMemoDlg> TextDialog;
    std::unique_ptr<TPDIconFilesForm> FilesForm;
    std::unique_ptr<TKIconSelectForm> IconSelectForm;

protected:
    void closeEvent(QCloseEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildTextPage(QWidget* Page);
    void BuildIconsPage(QWidget* Page);
    void BuildLinesPage(QWidget* Page);
    void BuildAllPage(QWidget* Page);
    void BuildActions();
    // The window's size: its design size, or more where the fonts need it.
    void FitToCaptions();
    // True when an edit may run: a selection is bound and nothing is being loaded.
    bool CanEdit() const;
    // The first selected icon point; nil when none.
    TPDIconPoint* FirstIcon() const;
    void ShowOnce(bool Changed, const std::string& Caption, const std::string& Text,
                  const std::string& ValueName);
    void RefreshIconButtons(TPDIconPoint* Icon);
    TColorDialog& Dialog();
    void RepaintMap();

    TPDUserObjPropBinding FBinding;
    TMOSelObjContainers* Selection = nullptr;
    bool Loading = false;
    std::unique_ptr<TColorDialog> FOwnDialog;
};
