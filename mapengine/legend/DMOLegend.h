#pragma once

// TDMOLegend: the map legend. It turns the tree of dynamic map layers into display categories
// grouped by theme, shows them as colour tick buttons in a settings panel, and writes what the
// user changes back into the layers and their map objects. Schemes (legend files) save and
// load the category values; a loaded scheme is matched to the categories by Layer ID alone.
//
//     TDMOLegend Legend(Parent);
//     Legend.AddUserCategory("Water", "Sea", 2000, 256, true, false, 16711680, OnSea);
//     Legend.SetPropertyForm(&LayerDialog);      // the product's TDMOLayerPropForm
//     Legend.SetLayerRoot(MapData);              // builds categories and buttons
//     std::string Error;
//     Legend.LoadFromFile("Padrel.SCH", FileCode, Error); // then applies every category
//
// Categories hold raw pointers to their layers: the owner calls Rebuild after the layer tree
// changes, before the legend is used again.

#include "appframework/settingspanel/KCSettingsPanel.h"
#include "mapengine/legend/KDMOLegendCategory.h"

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TColorDialog;
class TKCFastTraveler;
class TKCItem;
class TKColorPosList;
class TKDMOLayer;
class TKLayerManForm;
class TKMO;
class TKMOMapper;
class TKCSPDisplayItem;

using TKLegendNotifyEvent = std::function<void(QObject* Sender)>;

// The property dialog of one category: declared here, laid out by the product.
class TDMOLayerPropForm : public QDialog {
public:
    explicit TDMOLayerPropForm(QWidget* Parent = nullptr) : QDialog(Parent) {}

    virtual TColor GetFillColor() = 0;
    virtual int32_t GetFillStyle() = 0;
    virtual TColor GetLineColor() = 0;
    virtual int32_t GetLineWidth() = 0;
    virtual bool GetVisible() = 0;
    virtual bool GetQuickDraw() = 0;
    virtual void SetFillColor(TColor Value) = 0;
    virtual void SetFillStyle(int32_t Value) = 0;
    virtual void SetLineColor(TColor Value) = 0;
    virtual void SetLineWidth(int32_t Value) = 0;
    virtual int32_t GetLineStyle() = 0;
    virtual void SetLineStyle(int32_t Value) = 0;
    virtual TColor GetTextColor() = 0;
    virtual bool GetBold() = 0;
    virtual bool GetItalic() = 0;
    virtual std::string GetFontName() = 0;
    virtual int32_t GetFontSize() = 0;
    virtual void SetTextColor(TColor Value) = 0;
    virtual void SetBold(bool Value) = 0;
    virtual void SetItalic(bool Value) = 0;
    virtual void SetFontName(const std::string& Value) = 0;
    virtual void SetFontSize(int32_t Value) = 0;
    virtual void SetVisible(bool Value) = 0;
    virtual void SetQuickDraw(bool Value) = 0;
    virtual std::string GetGradientColors() = 0;
    virtual void SetGradientColors(const std::string& Value) = 0;
    virtual double GetShowScale() = 0;
    virtual void SetShowScale(double Value) = 0;
    virtual double GetHideScale() = 0;
    virtual void SetHideScale(double Value) = 0;
    virtual double GetTextShowScale() = 0;
    virtual void SetTextShowScale(double Value) = 0;
    virtual int32_t GetSymbolType() = 0;
    virtual void SetSymbolType(int32_t Value) = 0;
    virtual int32_t GetSymbolSize() = 0;
    virtual void SetSymbolSize(int32_t Value) = 0;
    virtual bool GetShowOnGeoImages() = 0;
    virtual void SetShowOnGeoImages(bool Value) = 0;
    // The Apply button's event.
    virtual TKLegendNotifyEvent GetOnApply() = 0;
    virtual void SetOnApply(TKLegendNotifyEvent Value) = 0;
    virtual bool GetApplyVisible() = 0;
    virtual void SetApplyVisible(bool Value) = 0;
    virtual int32_t GetLayerTypeFlags() = 0;
    // Shows only the controls the flags call for.
    virtual void SetLayerTypeFlags(int32_t Value) = 0;
    // An item the caller parks in the form (the legend: the category's button).
    virtual TKCItem* GetLinkedObject() { return FLinkedObject; }
    virtual void SetLinkedObject(TKCItem* Value) { FLinkedObject = Value; }
    virtual TKMOMapper* GetMapView() = 0;
    virtual void SetMapView(TKMOMapper* Value) = 0;
    virtual void Setup() {}
    virtual TColor ColorAt(double Fraction) { return clBtnFace; }

private:
    TKCItem* FLinkedObject = nullptr;
};

// A category the owner defines instead of layers: a colour button and a callback.
class TDMOLegendUserCat {
public:
    std::string GroupName;
    std::string CategoryName;
    int32_t LayerID = -1;
    int32_t Flags = 0;
    bool Visible = true;
    bool Second = false;
    TColor Color = 16711680;
    TKLegendCategoryEvent OnApply;
};

// The group of that name (trimmed; "Other" when blank), appended when there is none.
TKDMOLegendGroup* FindOrAddLegendGroup(TKDMOLegendCategories& Categories, const std::string& Name);
// The categories a legend makes of a layer tree before any scheme: one per group and category
// text, with the values of its first layer, appended to Into unsorted. A legend builds its own
// with it; a scheme written without a legend (the shipped colours) is made of the same.
void AddLayerCategories(TKC* LayerRoot, TKDMOLegendCategories& Into);

class TDMOLegend : public TKCSettingsPanel {
public:
    explicit TDMOLegend(QWidget* Owner = nullptr);
    ~TDMOLegend() override;

    TKC* GetLayerRoot() const { return LayerRoot; }
    // Rebuilds when Root differs from the one shown.
    void SetLayerRoot(TKC* Root);
    void Rebuild();
    TDMOLegendUserCat* AddUserCategory(const std::string& GroupName,
                                       const std::string& CategoryName, int32_t LayerID,
                                       int32_t Flags, bool Visible, bool Second, TColor Color,
                                       TKLegendCategoryEvent OnApply);
    void SetPropertyForm(TDMOLayerPropForm* Form);
    TDMOLayerPropForm* GetPropertyForm() const { return PropertyForm; }

    TKDMOLegendCategories& GetCategories() const { return *Categories; }
    void BuildCategories();
    void BuildPanel();
    TKDMOLegendGroup* FindOrAddGroup(const std::string& Name);
    static void LoadFromLayer(TKDMOLegendCategory* Category, TKDMOLayer* Layer);
    void ApplyToObject(TKDMOLegendCategory* Category, TKMO* Object, bool WithShow, TColor Color,
                       bool UseColor);
    void ApplyCategory(TKDMOLegendCategory* Category, bool VisibleOnly, bool Bracket);
    void ApplyAll();
    void UpdateButton(TKDMOLegendCategory* Category);
    void UpdateAllButtons();
    void Refresh();

    // Button events (Sender: the category's button).
    void CategoryColorChanged(TKCSPDisplayItem* Sender);
    void CategoryCheckChanged(TKCSPDisplayItem* Sender);
    void UserCategoryColorClick(TKCSPDisplayItem* Sender);

    void LoadPropertyForm(TKDMOLegendCategory* Category);
    void StorePropertyForm(TKDMOLegendCategory* Category);
    void EditCategory(TKDMOLegendCategory* Category);
    void PropertyFormChanged(QObject* Sender);

    // Error stays as the object-file routines left it, empty on success.
    void LoadFromFile(const std::string& FileName, int32_t AppFileCode, std::string& Error);
    void SaveToFile(const std::string& FileName, int32_t AppFileCode, std::string& Error);

    // For a compiled map object: the category of its nearest layer, else of a layer further
    // up; Layer is the layer found (none when no category answers).
    TKDMOLegendCategory* FindCategoryOfObject(TKCItem* Object, TKCItem*& Layer);

    void ShowLayerManager();
    int32_t ExecuteLayerManager();
    // 0 show, 1 hide, 2 change colour, 3 change properties, 4 show on top of images, 5 do not
    // show on images; on the selected rows of the layer manager.
    void LayerManagerAction(int32_t Action);
    TKLayerManForm* GetLayerManagerForm() const { return LayerManagerForm.get(); }
    // The colour dialog of the layer manager; none: the application control's shared one.
    void SetColorDialog(TColorDialog* Dialog) { ColorDialog = Dialog; }

    TKLegendNotifyEvent OnLegendChanged;
    TKLegendCategoryEvent OnCategoryShown;

private:
    static TKDMOLegendCategory* CategoryOf(TKCSPDisplayItem* Button);
    // The dialog set, else the application control's shared one; none without either.
    TColorDialog* SharedColorDialog() const;
    void FillLayerManagerRows();
    void RefreshLayerManagerRow(int32_t Row, TKDMOLegendCategory* Category);

    TKC* LayerRoot = nullptr;
    std::vector<std::unique_ptr<TDMOLegendUserCat>> UserCategories;
    std::unique_ptr<TKDMOLegendCategories> Categories;
    std::unique_ptr<TKColorPosList> GradientStops;
    std::unique_ptr<TKCFastTraveler> Traveler;
    TDMOLayerPropForm* PropertyForm = nullptr;
    TColorDialog* ColorDialog = nullptr;
    std::unique_ptr<TKLayerManForm> LayerManagerForm;
    // Counts category rebuilds, so that layer-manager rows never outlive their categories.
    uint32_t CategoryGeneration = 0;
    uint32_t RowsGeneration = 0;
};
