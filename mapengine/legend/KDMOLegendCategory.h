#pragma once

// The legend's own small item tree: a TKDMOLegendCategories root holds TKDMOLegendGroups, each
// holding TKDMOLegendCategory items. A category carries the display values of the layers it
// stands for (twenty stored properties) and, not stored, those layers and its panel button.
//
//     auto Root = NewItem<TKDMOLegendCategories>(nullptr, -1, "Categories");
//     auto* g = static_cast<TKDMOLegendGroup*>(Root->AddChild(TKDMOLegendGroup::ClassInfo.ClassCode()));
//     auto* c = static_cast<TKDMOLegendCategory*>(g->AddChild(TKDMOLegendCategory::ClassInfo.ClassCode()));
//     c->LayerID = 17;
//     Root->FindByLayerID(17);                   // c
//
// A scheme file is the record of such a root; categories are matched by Layer ID alone.

#include "itemframework/items/KC.h"
#include "platform/core/Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TKCSPDIColorBtn;
class TKDMOLayer;
class TKDMOLegendCategory;

using TKLegendCategoryEvent = std::function<void(TKDMOLegendCategory* Category)>;

// Bits of a layer's DMO property flags that the legend reads.
constexpr int32_t lfGradientFolder = 0x02;
constexpr int32_t lfLines = 0x04;
constexpr int32_t lfText = 0x08;
constexpr int32_t lfPolygons = 0x20;
constexpr int32_t lfOneColor = 0x100;
constexpr int32_t lfPointSymbols = 0x400;

// What the category's button shows.
struct TKLegendSwatch {
    TColor Color = 0;
    uint8_t BoxPenStyle = 5;
    TColor BoxPenColor = 0;
    uint8_t BoxBrushStyle = 0;
    uint8_t BoxShape = 0;
};

class TKDMOLegendCategory : public TKCItem {
    KC_ITEM_CLASS(TKDMOLegendCategory)
    enum : int32_t {
        piLayerID = TKCItem::PropEnd,
        piVisible,
        piLineColor,
        piFillColor,
        piFillStyle,
        piLineWidth,
        piLineStyle,
        piFontName,
        piFontSize,
        piFontColor,
        piGradientColors,
        piShowScale,
        piHideScale,
        piQuickDraw,
        piTextShowScale,
        piFontBold,
        piFontItalic,
        piSymbolType,
        piSymbolMSize,
        piShowOnGeoImages,
        PropEnd
    };
    using TKCItem::TKCItem;

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;
    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;

    // The DMO property flags of the first layer (a folder's child flags); without layers
    // UserFlags when above 0, else 256.
    int32_t GetLayerTypeFlags() const;
    // The same, but 0 without layers (what the property dialog is told).
    int32_t GetFirstLayerFlags() const;
    TKLegendSwatch GetSwatch() const;
    bool HoldsLayer(const TKCItem* Layer) const;

    // Not stored.
    TKCSPDIColorBtn* Button = nullptr;
    std::vector<TKDMOLayer*> Layers; // layers or layer folders, not owned

    int32_t LayerID = -1;
    bool Visible = true;
    bool QuickDraw = false;
    int32_t LineColor = 0;
    int32_t FillColor = 16777215;
    int8_t FillStyle = 0;
    // Pixels drawn (1 to 20).
    int32_t LineWidth = 1;
    int8_t LineStyle = 0;
    std::string FontName = "Arial";
    int32_t FontSize = 10;
    int32_t FontColor = 0;
    bool FontBold = false;
    bool FontItalic = false;
    std::string GradientColors;
    double ShowScale = 0.0;
    double HideScale = 999999.0;
    double TextShowScale = 0.0;
    int8_t SymbolType = 0;
    // Metres: map units / 10.
    int32_t SymbolMSize = 8;
    bool ShowOnGeoImages = false;

    int32_t UserFlags = -1;
    bool UserVisible = false;
    bool UserSecond = false;
    TKLegendCategoryEvent OnApply;
};

class TKDMOLegendGroup : public TKC {
    KC_ITEM_CLASS(TKDMOLegendGroup)
    using TKC::TKC;
    TKDMOLegendCategory* GetCategory(int32_t Index) const;
};

class TKDMOLegendCategories : public TKC {
    KC_ITEM_CLASS(TKDMOLegendCategories)
    using TKC::TKC;
    TKDMOLegendGroup* GetGroup(int32_t Index) const;
    // The first category, in group and then category order, with that Layer ID; none for
    // ID <= 0.
    TKDMOLegendCategory* FindByLayerID(int32_t ID) const;
    // Every category in group order.
    std::vector<TKDMOLegendCategory*> AllCategories() const;
};

// Every stored property except the name and the Layer ID.
void AssignValues(TKDMOLegendCategory* Target, const TKDMOLegendCategory* Source);
