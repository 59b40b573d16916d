/*
 * Gives legend categories their stored values by property index and answers questions about the
 * tree that holds them. The Set methods pass new values through Change, which stores and notifies;
 * the Get methods read the same public fields, and an index without a case goes to TKCItem. A
 * category's layers decide its type flags, and GetSwatch turns those flags and the stored colours
 * into the look of its button. The root collects categories group by group, and the search by
 * Layer ID runs over that list.
 */
#include "mapengine/legend/KDMOLegendCategory.h"

#include "mapengine/mapdata/KDMOLayer.h"

#include <algorithm>
#include <cmath>

namespace {

// The rows stand in the order of the pi enumerators, from piLayerID to piShowOnGeoImages, so a new
// property belongs at the same place in both. The third column tells which methods need its case:
// ptNumber in GetNumber and SetNumber, ptBoolean in GetBool and SetBool, ptString in GetText and
// SetText.
constexpr TKCPropInfo CategoryProps[] = {
    {"LID", "Layer ID", ptNumber, psInt32, 0},
    {"VIS", "Visible", ptBoolean, psYesNo, 0},
    {"LIC", "Line Color", ptNumber, psColor, 0},
    {"FIC", "Fill Color", ptNumber, psColor, 0},
    {"FIS", "Fill Style", ptNumber, psInt8, 0},
    {"LIW", "Line Width", ptNumber, psInt8, 0},
    {"LIS", "Line Style", ptNumber, psInt8, 0},
    {"FON", "Font Name", ptString, psPlainText, 0},
    {"FOS", "Font Size", ptNumber, psInt8, 0},
    {"FOC", "Font Color", ptNumber, psColor, 0},
    {"GRC", "Gradient Colors", ptString, psPlainText, 0},
    {"SHS", "Show Scale", ptNumber, psSingle, 0},
    {"SHH", "Hide Scale", ptNumber, psSingle, 0},
    {"QCD", "Quick Draw", ptBoolean, psYesNo, 0},
    {"TSS", "Text Show Scale", ptNumber, psSingle, 0},
    {"FOB", "Font Bold", ptBoolean, psYesNo, 0},
    {"FOI", "Font Italic", ptBoolean, psYesNo, 0},
    {"SYMT", "Symbol Type", ptNumber, psInt8, 0},
    {"SYMS", "Symbol M Size", ptNumber, psInt8, 0},
    {"SOGI", "Show On GeoImages", ptBoolean, psYesNo, 0},
};
constexpr const TKCClassInfo* GroupChildren[] = {&TKDMOLegendCategory::ClassInfo};
constexpr const TKCClassInfo* RootChildren[] = {&TKDMOLegendGroup::ClassInfo};

// The nearest integer (halves to even), wrapped to 32 bits as a stored word would be; values
// no word can hold give 0.
int32_t NearestInt(long double Value)
{
    // The limit stays inside the int64_t range of about 9.2e18, because converting a floating
    // value the target cannot hold is undefined.
    if (!std::isfinite(Value) || std::fabs(Value) > 1e18L)
        return 0;
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4. The step through uint32_t keeps
    // the low 32 bits, so 4294967295 becomes -1.
    return int32_t(uint32_t(int64_t(std::nearbyint(Value))));
}

// T is deduced from both Field and Value, so callers must cast to the field's exact type, as in
// int8_t(n).
template <class T> void Change(TKDMOLegendCategory& C, T& Field, const T& Value)
{
    // An equal value causes no notification. NaN never equals itself, so writing it to a scale
    // notifies each time.
    if (Field == Value)
        return;
    Field = Value;
    // Comes after the store, so that a listener reads the new value.
    C.Notify(&C, cfValue);
}

} // namespace

KC_DEFINE_ITEM_CLASS(TKDMOLegendCategory, TKCItem,
                     {.ClassCode = 1236,
                      .DisplayName = "Legend Category",
                      .PersistentCode = false,
                      .Props = CategoryProps});
KC_DEFINE_ITEM_CLASS(TKDMOLegendGroup, TKC,
                     {.ClassCode = 1235,
                      .DisplayName = "Legend Group",
                      .PersistentCode = false,
                      .ChildClasses = GroupChildren});
KC_DEFINE_ITEM_CLASS(TKDMOLegendCategories, TKC,
                     {.ClassCode = 1234,
                      .DisplayName = "Legend Categories",
                      .PersistentCode = false,
                      .ChildClasses = RootChildren});

long double TKDMOLegendCategory::GetNumber(int32_t Index)
{
    switch (Index) {
    case piLayerID:
        return LayerID;
    case piLineColor:
        return LineColor;
    case piFillColor:
        return FillColor;
    case piFillStyle:
        return FillStyle;
    case piLineWidth:
        return LineWidth;
    case piLineStyle:
        return LineStyle;
    case piFontSize:
        return FontSize;
    case piFontColor:
        return FontColor;
    case piShowScale:
        return ShowScale;
    case piHideScale:
        return HideScale;
    case piTextShowScale:
        return TextShowScale;
    case piSymbolType:
        return SymbolType;
    case piSymbolMSize:
        return SymbolMSize;
    default:
        return TKCItem::GetNumber(Index);
    }
}

void TKDMOLegendCategory::SetNumber(int32_t Index, long double Value)
{
    // Whole-number fields take the rounded n, so a line width of 2.6 is stored as 3. The three
    // scales and the base class get the unrounded Value.
    const int32_t n = NearestInt(Value);
    switch (Index) {
    case piLayerID:
        return Change(*this, LayerID, n);
    case piLineColor:
        return Change(*this, LineColor, n);
    case piFillColor:
        return Change(*this, FillColor, n);
    case piFillStyle:
        // The cast keeps the low 8 bits: 200 would be stored as -56. LineStyle and SymbolType
        // behave alike.
        return Change(*this, FillStyle, int8_t(n));
    case piLineWidth:
        return Change(*this, LineWidth, n);
    case piLineStyle:
        return Change(*this, LineStyle, int8_t(n));
    case piFontSize:
        return Change(*this, FontSize, n);
    case piFontColor:
        return Change(*this, FontColor, n);
    case piShowScale:
        return Change(*this, ShowScale, double(Value));
    case piHideScale:
        return Change(*this, HideScale, double(Value));
    case piTextShowScale:
        return Change(*this, TextShowScale, double(Value));
    case piSymbolType:
        return Change(*this, SymbolType, int8_t(n));
    case piSymbolMSize:
        return Change(*this, SymbolMSize, n);
    default:
        TKCItem::SetNumber(Index, Value);
    }
}

bool TKDMOLegendCategory::GetBool(int32_t Index)
{
    switch (Index) {
    case piVisible:
        return Visible;
    case piQuickDraw:
        return QuickDraw;
    case piFontBold:
        return FontBold;
    case piFontItalic:
        return FontItalic;
    case piShowOnGeoImages:
        return ShowOnGeoImages;
    default:
        return TKCItem::GetBool(Index);
    }
}

void TKDMOLegendCategory::SetBool(int32_t Index, bool Value)
{
    switch (Index) {
    case piVisible:
        return Change(*this, Visible, Value);
    case piQuickDraw:
        return Change(*this, QuickDraw, Value);
    case piFontBold:
        return Change(*this, FontBold, Value);
    case piFontItalic:
        return Change(*this, FontItalic, Value);
    case piShowOnGeoImages:
        return Change(*this, ShowOnGeoImages, Value);
    default:
        TKCItem::SetBool(Index, Value);
    }
}

std::string TKDMOLegendCategory::GetText(int32_t Index)
{
    switch (Index) {
    case piFontName:
        return FontName;
    case piGradientColors:
        return GradientColors;
    default:
        return TKCItem::GetText(Index);
    }
}

void TKDMOLegendCategory::SetText(int32_t Index, const std::string& S)
{
    switch (Index) {
    case piFontName:
        return Change(*this, FontName, S);
    case piGradientColors:
        return Change(*this, GradientColors, S);
    default:
        TKCItem::SetText(Index, S);
    }
}

int32_t TKDMOLegendCategory::GetFirstLayerFlags() const
{
    if (Layers.empty())
        return 0;
    // The first entry speaks for the whole category, even when the others are of another kind. It
    // is dereferenced below, so it must not be null.
    const TKDMOLayer* first = Layers.front();
    if (auto* folder = dynamic_cast<const TKDMOLayerFolder*>(first))
        return folder->GetChildPropertyFlags();
    return first->GetPropertyFlags();
}

int32_t TKDMOLegendCategory::GetLayerTypeFlags() const
{
    if (!Layers.empty())
        return GetFirstLayerFlags();
    // 256 is lfOneColor. UserFlags starts at -1, so a category with neither layers nor flags set
    // gets that bit, and GetSwatch then picks FillColor.
    return UserFlags > 0 ? UserFlags : 256;
}

TKLegendSwatch TKDMOLegendCategory::GetSwatch() const
{
    const int32_t f = GetLayerTypeFlags();
    TKLegendSwatch s;
    // Polygons win over lines, and lines over text; flags with none of the three also take the
    // fill colour. For 0x24, polygons with lines, the swatch has FillColor, a LineColor pen of
    // style 0 and FillStyle as its brush.
    if ((f & lfPolygons) || !(f & (lfLines | lfText)))
        s.Color = TColor(FillColor);
    else if (f & lfLines)
        s.Color = TColor(LineColor);
    else
        s.Color = TColor(FontColor);
    s.BoxPenStyle = (f & lfLines) ? 0 : 5;
    s.BoxPenColor = (f & lfLines) ? TColor(LineColor) : 0;
    s.BoxBrushStyle = (f & lfPolygons) ? uint8_t(FillStyle) : 0;
    s.BoxShape = (f & lfPointSymbols) ? uint8_t(SymbolType) : 0;
    return s;
}

bool TKDMOLegendCategory::HoldsLayer(const TKCItem* Layer) const
{
    // Compares addresses of the direct entries. A layer inside a held folder is not found, just
    // the folder itself.
    return std::any_of(Layers.begin(), Layers.end(),
                       [Layer](const TKDMOLayer* L) { return static_cast<const TKCItem*>(L) == Layer; });
}

TKDMOLegendCategory* TKDMOLegendGroup::GetCategory(int32_t Index) const
{
    // A child of another class gives a null pointer, which callers must test, as AllCategories
    // does.
    return dynamic_cast<TKDMOLegendCategory*>(GetItem(Index));
}

TKDMOLegendGroup* TKDMOLegendCategories::GetGroup(int32_t Index) const
{
    return dynamic_cast<TKDMOLegendGroup*>(GetItem(Index));
}

TKDMOLegendCategory* TKDMOLegendCategories::FindByLayerID(int32_t ID) const
{
    // A new category has LayerID -1, so without this test a search for -1 would return the first
    // one still unassigned.
    if (ID <= 0)
        return nullptr;
    for (TKDMOLegendCategory* c : AllCategories())
        if (c->LayerID == ID)
            return c;
    return nullptr;
}

std::vector<TKDMOLegendCategory*> TKDMOLegendCategories::AllCategories() const
{
    // The vector holds plain pointers and does not follow later changes to the tree, so fetch it
    // again after adding or removing categories.
    std::vector<TKDMOLegendCategory*> all;
    for (int32_t g = 0; g < GetCount(); ++g)
        if (TKDMOLegendGroup* group = GetGroup(g))
            for (int32_t i = 0; i < group->GetCount(); ++i)
                if (TKDMOLegendCategory* c = group->GetCategory(i))
                    all.push_back(c);
    return all;
}

void AssignValues(TKDMOLegendCategory* Target, const TKDMOLegendCategory* Source)
{
    if (!Target || !Source || Target == Source)
        return;
    // These writes bypass Change, so nothing is notified here and a caller that needs a refresh
    // must see to it. LayerID stays because it is the key FindByLayerID matches on; Layers, Button
    // and the User fields keep the target's values too. A new stored property has to be added to
    // this list by hand.
    Target->Visible = Source->Visible;
    Target->QuickDraw = Source->QuickDraw;
    Target->LineColor = Source->LineColor;
    Target->FillColor = Source->FillColor;
    Target->FillStyle = Source->FillStyle;
    Target->LineWidth = Source->LineWidth;
    Target->LineStyle = Source->LineStyle;
    Target->FontName = Source->FontName;
    Target->FontSize = Source->FontSize;
    Target->FontColor = Source->FontColor;
    Target->FontBold = Source->FontBold;
    Target->FontItalic = Source->FontItalic;
    Target->GradientColors = Source->GradientColors;
    Target->ShowScale = Source->ShowScale;
    Target->HideScale = Source->HideScale;
    Target->TextShowScale = Source->TextShowScale;
    Target->SymbolType = Source->SymbolType;
    Target->SymbolMSize = Source->SymbolMSize;
    Target->ShowOnGeoImages = Source->ShowOnGeoImages;
}
