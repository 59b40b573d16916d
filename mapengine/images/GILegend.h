#pragma once

// TGILegend: the geo-referenced images listed like a legend: folders as fold-up headings,
// images as tick buttons. Ticking switches an image or a folder on or off and paints the images
// straight into the map view's buffer; clicking an image's name opens its property dialog,
// a TGIPropForm the product lays out.
//
//     TGILegend Panel(Parent);
//     Panel.SetMapView(View);                 // whose buffer receives the images
//     Panel.SetPropertyForm(&ImageDialog);
//     Panel.OnResolvePath = ResolveMissingFile;
//     Panel.SetImageRoot(GeoImages);          // builds the panel

#include "appframework/settingspanel/KCSettingsPanel.h"
#include "mapengine/images/KGeoImage.h"

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>

class TCanvas;
class TKCFastTraveler;
class TKCItem;
class TKCSPDisplayItem;
class TKMOMapper;

// The property dialog of one image: declared here, laid out by the product.
class TGIPropForm : public QDialog {
public:
    explicit TGIPropForm(QWidget* Parent = nullptr) : QDialog(Parent) {}

    virtual bool GetShow() = 0;
    virtual void SetShow(bool Value) = 0;
    virtual bool GetShowAuto() = 0;
    virtual void SetShowAuto(bool Value) = 0;
    virtual std::string GetSourceFile() = 0;
    virtual void SetSourceFile(const std::string& Value) = 0;
    // Pixels per map unit.
    virtual double GetShowScale() = 0;
    virtual void SetShowScale(double Value) = 0;
    virtual double GetEndShowScale() = 0;
    virtual void SetEndShowScale(double Value) = 0;
    virtual bool GetOptimise() = 0;
    virtual void SetOptimise(bool Value) = 0;
    virtual bool GetGrayscale() = 0;
    virtual void SetGrayscale(bool Value) = 0;
    virtual int32_t GetOptions() = 0;
    virtual void SetOptions(int32_t Value) = 0;
    virtual TKGeoImage* GetGeoImage() { return nullptr; }
    virtual void SetGeoImage(TKGeoImage* Image) {}
    virtual TKCItem* GetLinkedObject() = 0;
    virtual void SetLinkedObject(TKCItem* Value) = 0;
    virtual void Initialize(TCanvas* Canvas, void* Data, int32_t Value) {}
};

// The image into the form: its image, caption and values.
void LoadGeoImagePropForm(TGIPropForm* Form, TKGeoImage* Image);
// The form's values back through the image's setters (the options stay as they are).
void StoreGeoImagePropForm(TGIPropForm* Form, TKGeoImage* Image);

class TGILegend : public TKCSettingsPanel {
public:
    explicit TGILegend(QWidget* Owner = nullptr);
    ~TGILegend() override;

    TKGeoImages* GetImageRoot() const { return ImageRoot; }
    // Rebuilds when Root differs from the one shown.
    void SetImageRoot(TKGeoImages* Root);
    void Rebuild() { BuildPanel(); }
    void BuildPanel();

    void SetPropertyForm(TGIPropForm* Form) { PropertyForm = Form; }
    TGIPropForm* GetPropertyForm() const { return PropertyForm; }
    void SetMapView(TKMOMapper* View) { MapView = View; }
    TKMOMapper* GetMapView() const { return MapView; }

    void LoadPropForm(TKGeoImage* Image);
    void StorePropForm(TKGeoImage* Image);
    // Draws Image, or with none every shown image, into the map view's buffer; then the
    // layers shown on top of images again, and the view repaints.
    void RedrawImages(TKGeoImage* Image);

    // Button events (Sender: the button).
    void FolderShowClick(TKCSPDisplayItem* Sender);
    void ImageClick(TKCSPDisplayItem* Sender);
    void ImageShowClick(TKCSPDisplayItem* Sender);

    TKMissingFileCallback OnResolvePath;

private:
    // A switched-off image or folder must leave the picture: the map is drawn afresh into the
    // buffer, then the images still shown over it.
    void RedrawAfterHiding();

    TKGeoImages* ImageRoot = nullptr;
    std::unique_ptr<TKCFastTraveler> Traveler;
    TGIPropForm* PropertyForm = nullptr;
    TKMOMapper* MapView = nullptr;
};
