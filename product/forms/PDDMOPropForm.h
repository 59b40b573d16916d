#pragma once

// TPDDMOPropForm: the product's display-properties dialog of one legend category (a group of
// map layers). The legend loads a category through the setters, shows the form modally and,
// on OK or Apply, reads the values back through the getters; the form keeps control values
// only and never touches a layer.
//
//     TPDDMOPropForm Form(MainWindow);
//     Form.SetMapView(MainMap);           // for the "... From Current Level" buttons
//     Form.Setup();                       // shared canvas, colour dialog, the settings items
//     Legend.SetPropertyForm(&Form);      // the legend sets the Apply callback
//
// The layer flags (SetLayerTypeFlags) decide which controls show; see PDDMOPropForm.cpp.

#include "mapengine/legend/DMOLegend.h"

#include <memory>
#include <string>

class QMenu;
class QPushButton;
class QAction;
class TCanvas;
class TKCSPDisplayItem;
class TKCSPDisplayItemGroup;
class TKCSPDisplayItemSplitter;
class TKCSPDIBtn;
class TKCSPDIColorBtn;
class TKCSPDICheckedBtn;
class TKCSPDIHeading;
class TKCSPDIListbox;
class TKCSPDISlider;
class TKCSettingsPanel;
class TKFontListDlg;
class TKHiddenCanvas;
class TKMultiGradient;
class TPaintPanel;

// Bits of the layer flags beyond those the legend names.
constexpr int32_t lfLineWidth = 0x10;
constexpr int32_t lfLayerLevels = 0x40;
constexpr int32_t lfNoColors = 0x80;
constexpr int32_t lfTextLevel = 0x200;

class TPDDMOPropForm : public TDMOLayerPropForm {
public:
    explicit TPDDMOPropForm(QWidget* Parent = nullptr);
    ~TPDDMOPropForm() override;

    TColor GetFillColor() override;
    int32_t GetFillStyle() override;
    TColor GetLineColor() override;
    int32_t GetLineWidth() override;
    // "Show".
    bool GetVisible() override;
    // Not "Show During Zoom/Pan": the layer is left out while the map moves.
    bool GetQuickDraw() override;
    void SetFillColor(TColor Value) override;
    void SetFillStyle(int32_t Value) override;
    void SetLineColor(TColor Value) override;
    void SetLineWidth(int32_t Value) override;
    int32_t GetLineStyle() override;
    void SetLineStyle(int32_t Value) override;
    TColor GetTextColor() override;
    bool GetBold() override;
    bool GetItalic() override;
    std::string GetFontName() override;
    int32_t GetFontSize() override;
    void SetTextColor(TColor Value) override;
    void SetBold(bool Value) override;
    void SetItalic(bool Value) override;
    void SetFontName(const std::string& Value) override;
    void SetFontSize(int32_t Value) override;
    void SetVisible(bool Value) override;
    void SetQuickDraw(bool Value) override;
    std::string GetGradientColors() override;
    void SetGradientColors(const std::string& Value) override;
    double GetShowScale() override { return ShowScale; }
    void SetShowScale(double Value) override;
    double GetHideScale() override { return HideScale; }
    void SetHideScale(double Value) override;
    double GetTextShowScale() override { return TextShowScale; }
    void SetTextShowScale(double Value) override;
    int32_t GetSymbolType() override;
    void SetSymbolType(int32_t Value) override;
    int32_t GetSymbolSize() override;
    void SetSymbolSize(int32_t Value) override;
    bool GetShowOnGeoImages() override;
    void SetShowOnGeoImages(bool Value) override;
    TKLegendNotifyEvent GetOnApply() override { return OnChange; }
    void SetOnApply(TKLegendNotifyEvent Value) override { OnChange = std::move(Value); }
    bool GetApplyVisible() override;
    void SetApplyVisible(bool Value) override;
    int32_t GetLayerTypeFlags() override { return LayerFlags; }
    void SetLayerTypeFlags(int32_t Value) override;
    TKMOMapper* GetMapView() override { return MapView; }
    void SetMapView(TKMOMapper* Value) override { MapView = Value; }
    // Once, after SetMapView.
    void Setup() override;
    TColor ColorAt(double Fraction) override;

    // Builds the settings items; once.
    void BuildSettings();
    bool SettingsBuilt() const { return LineColorBtn != nullptr; }
    // The preview's paint.
    void TextShapePreviewPPHiddenPaint(QObject* Sender, TCanvas& Canvas);

    // Bars and lists on the form.
    TPaintPanel* TextShapePreviewPP = nullptr;
    TKCSettingsPanel* SettingsPanel = nullptr;
    TKMultiGradient* KMultiGradient = nullptr;
    QWidget* ButtonPanel = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* ApplyBtn = nullptr;
    QMenu* GradientPUM = nullptr;
    QAction* CopyColorSettings = nullptr;
    QAction* PasteColorSettings = nullptr;

    // The settings items, null until built.
    TKCSPDisplayItemSplitter* TopArea = nullptr;
    TKCSPDisplayItemGroup* ColorColumn = nullptr;
    TKCSPDisplayItemGroup* StyleColumn = nullptr;
    TKCSPDIColorBtn* LineColorBtn = nullptr;
    TKCSPDIColorBtn* FillColorBtn = nullptr;
    TKCSPDisplayItemGroup* LineWidthGroup = nullptr;
    TKCSPDISlider* LineWidthSlider = nullptr;
    TKCSPDisplayItemGroup* LineStyleGroup = nullptr;
    TKCSPDIListbox* LineStyleList = nullptr;
    TKCSPDisplayItemGroup* FillStyleGroup = nullptr;
    TKCSPDIListbox* FillStyleList = nullptr;
    TKCSPDisplayItemGroup* TextGroup = nullptr;
    TKCSPDIColorBtn* TextColorBtn = nullptr;
    TKCSPDICheckedBtn* BoldBtn = nullptr;
    TKCSPDICheckedBtn* ItalicBtn = nullptr;
    TKCSPDISlider* TextSizeSlider = nullptr;
    TKCSPDIBtn* FontBtn = nullptr;
    TKCSPDisplayItemGroup* TextLevelGroup = nullptr;
    TKCSPDISlider* TextShowSlider = nullptr;
    TKCSPDICheckedBtn* ShowBtn = nullptr;
    TKCSPDICheckedBtn* ZoomPanBtn = nullptr;
    TKCSPDICheckedBtn* OnImagesBtn = nullptr;
    TKCSPDisplayItemGroup* LevelGroup = nullptr;
    TKCSPDISlider* ShowSlider = nullptr;
    TKCSPDISlider* HideSlider = nullptr;
    TKCSPDisplayItemGroup* SymbolGroup = nullptr;
    TKCSPDIListbox* SymbolList = nullptr;
    TKCSPDIHeading* SymbolSizeTitle = nullptr;
    TKCSPDISlider* SymbolSizeSlider = nullptr;

    // The font choice, made on first use.
    TKFontListDlg* GetFontDialog();
    void FontClick();
    void ApplyClick();
    // "Show From Current Level" and the others: 0 layer show, 1 layer hide, 2 text show.
    void FromCurrentLevel(int32_t Which);
    const std::string& GetCopiedGradient() const { return CopiedGradient; }

protected:
    void showEvent(QShowEvent* Event) override;

private:
    bool GradientMode() const;
    void PreviewChanged();
    void GradientChanged();
    void SymbolSizeChanged();

    double ShowScale = 0;
    double HideScale = 999999;
    double TextShowScale = 0;
    int32_t LayerFlags = 127;
    TKMOMapper* MapView = nullptr;
    TKLegendNotifyEvent OnChange;
    std::string CopiedGradient;
    // The preview paints through a shared canvas; this one stands in without an application.
    std::unique_ptr<TKHiddenCanvas> OwnCanvas;
    std::unique_ptr<TKFontListDlg> FontDialog;
};
