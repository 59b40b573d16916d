#pragma once

// TPDGIPropForm: the product's display-properties dialog of one geo-referenced image: when it
// shows (on request, always), how it is drawn (grey, optimised for speed) and between which
// scales. LoadGeoImagePropForm fills it, the caller shows it modally, and on OK
// StoreGeoImagePropForm reads it back into the image.
//
//     TPDGIPropForm Form(MainWindow);
//     Form.Initialize(SharedCanvas, MainMap, false);   // the source-file button not offered
//     LoadGeoImagePropForm(&Form, Image);
//     if (Form.exec() == mrOk)
//         StoreGeoImagePropForm(&Form, Image);

#include "mapengine/images/GILegend.h"

#include <string>

class QPushButton;
class TKCSPDIBtn;
class TKCSPDICheckedBtn;
class TKCSPDISlider;
class TKCSettingsPanel;
class TKHiddenCanvas;

class TPDGIPropForm : public TGIPropForm {
public:
    explicit TPDGIPropForm(QWidget* Parent = nullptr);
    ~TPDGIPropForm() override;

    // "Show on request".
    bool GetShow() override;
    void SetShow(bool Value) override;
    // "Show always".
    bool GetShowAuto() override;
    void SetShowAuto(bool Value) override;
    std::string GetSourceFile() override;
    void SetSourceFile(const std::string& Value) override;
    double GetShowScale() override { return ShowScale; }
    void SetShowScale(double Value) override;
    double GetEndShowScale() override { return HideScale; }
    void SetEndShowScale(double Value) override;
    bool GetOptimise() override;
    void SetOptimise(bool Value) override;
    bool GetGrayscale() override;
    void SetGrayscale(bool Value) override;
    int32_t GetOptions() override { return Options; }
    // Stored only; the settings are shown again.
    void SetOptions(int32_t Value) override;
    TKGeoImage* GetGeoImage() override { return GeoImage; }
    void SetGeoImage(TKGeoImage* Image) override { GeoImage = Image; }
    TKCItem* GetLinkedObject() override { return LinkedObject; }
    void SetLinkedObject(TKCItem* Value) override { LinkedObject = Value; }
    // Canvas: the application control's shared one (else the panel paints on its own); Data:
    // the map view (a TKMOMapper); Value not 0 offers the source-file button.
    void Initialize(TCanvas* Canvas, void* Data, int32_t Value) override;
    void Initialize(TKHiddenCanvas* Canvas, TKMOMapper* View, bool OfferSourceFile);

    TKMOMapper* GetMapView() const { return MapView; }
    void SetMapView(TKMOMapper* View) { MapView = View; }
    bool SettingsBuilt() const { return ShowBtn != nullptr; }
    void BuildSettings();

    void SourceFileClick();
    void CopyToLocalClick();
    // 0 "Show From Current Level", 1 "Hide From Current Level".
    void FromCurrentLevel(int32_t Which);

    TKCSettingsPanel* SettingsPanel = nullptr;
    QWidget* ButtonPanel = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    TKCSPDIBtn* SourceFileBtn = nullptr;
    TKCSPDIBtn* CopyToLocalBtn = nullptr;
    TKCSPDICheckedBtn* ShowBtn = nullptr;
    TKCSPDICheckedBtn* ShowAutoBtn = nullptr;
    TKCSPDICheckedBtn* OptimizeBtn = nullptr;
    TKCSPDICheckedBtn* GrayscaleBtn = nullptr;
    TKCSPDISlider* ShowSlider = nullptr;
    TKCSPDISlider* HideSlider = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    double ShowScale = 0;
    double HideScale = 1.0;
    int32_t Options = 0;
    TKGeoImage* GeoImage = nullptr;
    TKCItem* LinkedObject = nullptr;
    TKMOMapper* MapView = nullptr;
    bool OfferSourceFile = true;
};
