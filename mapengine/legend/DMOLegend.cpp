/*
 * Layers found in the tree become categories held in Categories, gathered under named groups, and
 * owner-defined categories are merged in after them. BuildPanel then gives each category a button,
 * linked both ways: the button's UserData points to the category and the category's Button points
 * back. An edit, whether from a button, the property form, the layer manager or a scheme file,
 * first changes the category; UpdateButton brings its swatch in line and ApplyCategory writes the
 * values to the layers and their objects. Categories must be built before the panel, and a
 * category rebuild cuts the button links and marks the layer manager's rows as stale.
 */
#include "mapengine/legend/DMOLegend.h"

#include "appframework/control/KCAppControl.h"
#include "appframework/settingspanel/KCSPDisplayItems.h"
#include "appframework/settingspanel/KCSPGroups.h"
#include "appframework/settingspanel/KCSPItemKinds.h"
#include "appframework/documents/KObjectFile.h"
#include "itemframework/items/KCClassManager.h"
#include "itemframework/text/KCStrings.h"
#include "itemframework/text/KCTextCase.h"
#include "itemframework/text/KCTexts.h"
#include "itemframework/items/KCTraveler.h"
#include "mapengine/mapdata/KDMO.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/legend/KLayerManForm.h"
#include "mapengine/legend/KMultiGradient.h"
#include "platform/widgets/ColorDialog.h"
#include "platform/widgets/MessageDialogs.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

constexpr int16_t CategoriesClassCode = 1234;

// Shown widths: a stored width above 5 draws as that width - 5 pixels, any other as 1.
int32_t LoadedLineWidth(int32_t Stored) { return Stored > 5 ? Stored - 5 : 1; }
// Reverse of LoadedLineWidth: 1 or less is kept as 1, 2 becomes 7, and 250 becomes 255, the most
// the byte can hold, so larger widths are capped there. A stored 6 is shown as 1 and comes back as
// 1, which draws the same.
uint8_t StoredLineWidth(int32_t Shown)
{
    return uint8_t(Shown <= 1 ? 1 : std::min(Shown, 250) + 5);
}

// Symbol sizes are shown in map metres and kept in tenths, in a 16-bit field.
int32_t StoredPointsSize(int32_t SymbolMSize) { return std::clamp(SymbolMSize, 0, 3276) * 10; }

// Quotes a comma-text item, doubling quotes inside it.
std::string Quoted(const std::string& S)
{
    std::string q = "\"";
    for (char c : S) {
        // The quote already in the text is preceded by a second one, so 5" pipe comes out as "5""
        // pipe" and a reader of comma text does not end the field early.
        if (c == '"')
            q += '"';
        q += c;
    }
    return q + '"';
}

// Suspends a tree for a run of changes and sends one cfGraphics when released.
class TGraphicsBracket {
public:
    // A null root makes the bracket do nothing, which is how ApplyCategory leaves the work to a
    // bracket its caller already holds.
    explicit TGraphicsBracket(TKC* Root) : FRoot(Root)
    {
        if (FRoot)
            FRoot->SetSuspended(true);
    }
    // Runs on every way out of the scope, exceptions included, so the tree cannot stay suspended.
    // The suspension is lifted before the event is sent, as the event has to go out from a live
    // tree.
    ~TGraphicsBracket()
    {
        if (!FRoot)
            return;
        FRoot->SetSuspended(false);
        FRoot->Notify(FRoot, cfGraphics);
    }
    // A copy would end the suspension early and send a second event.
    TGraphicsBracket(const TGraphicsBracket&) = delete;
    TGraphicsBracket& operator=(const TGraphicsBracket&) = delete;

private:
    TKC* FRoot;
};

} // namespace

// Registers the legend's item classes each time a legend is made. The codes of the group and
// category classes are what AddChild is given later to create those items.
TDMOLegend::TDMOLegend(QWidget* Owner)
    : TKCSettingsPanel(Owner),
      Categories(NewItem<TKDMOLegendCategories>(nullptr, -1, "Categories")),
      GradientStops(std::make_unique<TKColorPosList>()),
      Traveler(std::make_unique<TKCFastTraveler>(nullptr))
{
    TKClassManager* registry = TKCClassManager::Instance();
    for (const TKCClassInfo* c : {&TKDMOLegendCategories::ClassInfo, &TKDMOLegendGroup::ClassInfo,
                                  &TKDMOLegendCategory::ClassInfo})
        registry->RegisterClass(c, c->RegistryFlags());
}

TDMOLegend::~TDMOLegend()
{
    // The buttons go with the panel; the categories must not point at them meanwhile.
    for (TKDMOLegendCategory* c : Categories->AllCategories())
        c->Button = nullptr;
}

// The same root again does nothing, even if the tree below it has changed; that case needs a
// direct call to Rebuild.
void TDMOLegend::SetLayerRoot(TKC* Root)
{
    if (Root == LayerRoot)
        return;
    LayerRoot = Root;
    Rebuild();
}

// The order matters: BuildPanel creates its buttons from the categories that BuildCategories has
// just made.
void TDMOLegend::Rebuild()
{
    BuildCategories();
    BuildPanel();
    Invalidate();
}

// Only records the definition; it shows up at the next BuildCategories, as does any later change
// to the returned object. The legend owns that object, and since the vector holds pointers to it,
// its address stays valid when more are added.
TDMOLegendUserCat* TDMOLegend::AddUserCategory(const std::string& GroupName,
                                               const std::string& CategoryName, int32_t LayerID,
                                               int32_t Flags, bool Visible, bool Second,
                                               TColor Color, TKLegendCategoryEvent OnApply)
{
    auto u = std::make_unique<TDMOLegendUserCat>();
    u->GroupName = GroupName;
    u->CategoryName = CategoryName;
    u->LayerID = LayerID;
    u->Flags = Flags;
    u->Visible = Visible;
    u->Second = Second;
    u->Color = Color;
    u->OnApply = std::move(OnApply);
    UserCategories.push_back(std::move(u));
    return UserCategories.back().get();
}

// The form is not owned. Its Apply handler captures this legend, so the legend must be alive
// whenever that handler can run. With a null form, editing a category does nothing.
void TDMOLegend::SetPropertyForm(TDMOLayerPropForm* Form)
{
    PropertyForm = Form;
    if (PropertyForm)
        PropertyForm->SetOnApply([this](QObject* Sender) { PropertyFormChanged(Sender); });
}

TKDMOLegendGroup* TDMOLegend::FindOrAddGroup(const std::string& Name)
{
    return FindOrAddLegendGroup(*Categories, Name);
}

namespace {

// Name must already be trimmed, because only the category's own name is trimmed here. Returns null
// when nothing in the group matches.
TKDMOLegendCategory* FindCategoryNamed(TKDMOLegendGroup* Group, const std::string& Name)
{
    for (int32_t i = 0; i < Group->GetCount(); ++i)
        // Names keep the layer's blanks; the match ignores them, or padded texts would
        // each make a category of their own.
        if (TKDMOLegendCategory* c = Group->GetCategory(i); c && SameText(Trim(c->GetName()), Name))
            return c;
    return nullptr;
}

TKDMOLegendCategory* AddCategory(TKDMOLegendGroup* Group)
{
    return static_cast<TKDMOLegendCategory*>(
        Group->AddChild(TKDMOLegendCategory::ClassInfo.ClassCode()));
}

} // namespace

TKDMOLegendGroup* FindOrAddLegendGroup(TKDMOLegendCategories& Categories, const std::string& Name)
{
    std::string name = Trim(Name);
    if (name.empty())
        name = "Other";
    // Group names are compared exactly, so "Water" and "water" make two groups, while " Water "
    // joins the first because it was trimmed above.
    for (int32_t i = 0; i < Categories.GetCount(); ++i)
        if (TKDMOLegendGroup* g = Categories.GetGroup(i); g && g->GetName() == name)
            return g;
    auto* g = static_cast<TKDMOLegendGroup*>(
        Categories.AddChild(TKDMOLegendGroup::ClassInfo.ClassCode()));
    g->SetName(name);
    return g;
}

// Several layers can share one category. The first one met supplies the values; later ones only
// join its list and keep their own look until the category is applied, when they all take the
// category's. A blue and a red layer with the same group and category text thus give one blue
// category, and applying it turns both blue.
void AddLayerCategories(TKC* LayerRoot, TKDMOLegendCategories& Into)
{
    TKCFastTraveler traveler(nullptr);
    for (traveler.Start(LayerRoot); !traveler.IsDone(); traveler.Next()) {
        auto* layer = dynamic_cast<TKDMOLayer*>(traveler.GetCurrent());
        if (!layer)
            continue;
        auto* folder = dynamic_cast<TKDMOLayerFolder*>(layer);
        // Only the folder itself is passed over; the walk carries on, so layers inside it can
        // still make categories.
        if (folder && folder->GetChildPropertyFlags() <= 0)
            continue;
        const std::string text = Trim(layer->GetCategory());
        // A layer with a blank category text stays out of the legend.
        if (text.empty())
            continue;
        TKDMOLegendGroup* group = FindOrAddLegendGroup(Into, layer->GetGroupName());
        TKDMOLegendCategory* category = FindCategoryNamed(group, text);
        if (!category) {
            category = AddCategory(group);
            TDMOLegend::LoadFromLayer(category, layer);
        }
        // Keeps a layer from being listed twice, for instance when Into already holds it from an
        // earlier call.
        if (!category->HoldsLayer(layer))
            category->Layers.push_back(layer);
    }
}

// Throws away every category and makes new ones, so pointers to the old ones are invalid
// afterwards.
void TDMOLegend::BuildCategories()
{
    // ShowLayerManager compares this count with the one its rows were filled at, to tell whether
    // their category pointers are still good.
    ++CategoryGeneration;
    // The old buttons stay on the panel until BuildPanel clears it. Without their UserData,
    // CategoryOf returns null and their events do nothing instead of reaching a freed category.
    for (TKDMOLegendCategory* c : Categories->AllCategories())
        if (c->Button)
            c->Button->UserData = nullptr;
    Categories->SetSuspended(true);
    Categories->Clear();
    AddLayerCategories(LayerRoot, *Categories);
    for (const auto& u : UserCategories) {
        TKDMOLegendGroup* group = FindOrAddGroup(u->GroupName);
        // Layer categories are added first, so they win over a user category with the same group
        // and name; between two such user categories the earlier one wins.
        if (FindCategoryNamed(group, Trim(u->CategoryName)))
            continue;
        TKDMOLegendCategory* c = AddCategory(group);
        c->SetName(u->CategoryName);
        c->LayerID = u->LayerID;
        // The owner's own setting goes to UserVisible below. The Layers list stays empty, and that
        // is what marks a user category for BuildPanel and ApplyCategory.
        c->Visible = false;
        c->QuickDraw = false;
        c->LineColor = int32_t(clBtnFace);
        c->FillColor = int32_t(u->Color);
        c->FontColor = int32_t(clBtnText);
        c->UserFlags = u->Flags;
        c->UserVisible = u->Visible;
        c->UserSecond = u->Second;
        c->OnApply = u->OnApply;
    }
    // Sorting waits until both sources are in, because layer and user categories are appended in
    // the order they were found.
    Categories->SortByName(false);
    for (int32_t i = 0; i < Categories->GetCount(); ++i)
        Categories->GetGroup(i)->SortByName(false);
    Categories->SetSuspended(false);
}

// Takes the category's starting values from one layer, converting stored units into the ones
// shown. ApplyToObject does the reverse conversion.
void TDMOLegend::LoadFromLayer(TKDMOLegendCategory* Category, TKDMOLayer* Layer)
{
    Category->SetName(Layer->GetCategory());
    Category->LayerID = Layer->GetLayerID();
    Category->Visible = Layer->GetShowSubitems();
    Category->QuickDraw = Layer->GetQuickDraw();
    Category->LineColor = int32_t(Layer->GetLineColor());
    Category->FillColor = int32_t(Layer->GetFillColor());
    Category->FillStyle = int8_t(Layer->GetFillStyle());
    Category->LineStyle = int8_t(Layer->GetLineStyle());
    Category->FontName = Layer->GetTextFont();
    Category->FontSize = Layer->GetTextSize();
    Category->FontColor = int32_t(Layer->GetTextColor());
    // A stored 8 becomes 3 here, and StoredLineWidth turns 3 back into 8.
    Category->LineWidth = LoadedLineWidth(Layer->GetLineWidth());
    Category->FontBold = Layer->GetBoldFont();
    Category->FontItalic = Layer->GetItalicFont();
    Category->ShowScale = Layer->GetStartShowScale();
    Category->HideScale = Layer->GetEndShowScale();
    Category->TextShowScale = Layer->GetLabelShowScale();
    Category->SymbolType = int8_t(Layer->GetPointsType());
    // Whole metres only: a stored 50 becomes 5.
    Category->SymbolMSize = Layer->GetPointsSize() / 10;
    // The stops are not read from the layer; they start empty and can be filled from the property
    // form.
    Category->GradientColors.clear();
    Category->ShowOnGeoImages = Layer->GetShowOnGeoImages();
}

// Writes the category's style to one layer or map object. With UseColor, Color replaces the line,
// fill and text colours alike, which is how a gradient folder tints its children; otherwise Color
// is ignored.
void TDMOLegend::ApplyToObject(TKDMOLegendCategory* Category, TKMO* Object, bool WithShow,
                               TColor Color, bool UseColor)
{
    TKDMOLegendCategory& c = *Category;
    // ApplyCategory asks for this on layers only, so map objects keep their own show state and are
    // shown or hidden through their layer.
    if (WithShow) {
        Object->SetShow(c.Visible);
        Object->SetShowSubitems(c.Visible);
    }
    Object->SetLineColor(UseColor ? Color : TColor(c.LineColor));
    Object->SetFillColor(UseColor ? Color : TColor(c.FillColor));
    Object->SetTextColor(UseColor ? Color : TColor(c.FontColor));
    Object->SetLineStyle(uint8_t(c.LineStyle));
    Object->SetLineWidth(StoredLineWidth(c.LineWidth));
    Object->SetFillStyle(c.FillStyle);
    // Fill style 1 means no fill, so the fill is switched off along with it.
    Object->SetFill(c.FillStyle != 1);
    Object->SetTextFont(c.FontName);
    Object->SetTextSize(int16_t(c.FontSize));
    Object->SetStartShowScale(c.ShowScale);
    Object->SetEndShowScale(c.HideScale);
    if (auto* dmo = dynamic_cast<TKDMO*>(Object)) {
        dmo->SetLabelStyle(c.FontBold, c.FontItalic, c.TextShowScale);
        dmo->SetPointsType(uint8_t(c.SymbolType));
        // The clamp keeps the result within the 16-bit field: 5 metres is written as 50, and
        // anything above 3276 as 32760.
        dmo->SetPointsSize(StoredPointsSize(c.SymbolMSize));
    }
    if (auto* layer = dynamic_cast<TKDMOLayer*>(Object)) {
        // Layers carry the label and symbol style that their cells take over when loaded.
        layer->SetBoldFont(c.FontBold);
        layer->SetItalicFont(c.FontItalic);
        layer->SetLabelShowScale(c.TextShowScale);
        layer->SetPointsType(uint8_t(c.SymbolType));
        layer->SetPointsSize(StoredPointsSize(c.SymbolMSize));
        layer->SetQuickDraw(c.QuickDraw);
        layer->SetShowOnGeoImages(c.ShowOnGeoImages);
    }
}

// The layers themselves always receive the full style and visibility; VisibleOnly merely skips the
// walk over the objects below them. Pass Bracket as false when the caller already holds a bracket
// over the tree.
void TDMOLegend::ApplyCategory(TKDMOLegendCategory* Category, bool VisibleOnly, bool Bracket)
{
    if (!Category)
        return;
    // A category without layers is the owner's: its callback does all the work, and nothing here
    // touches the map.
    if (Category->Layers.empty()) {
        if (Category->OnApply)
            Category->OnApply(Category);
        return;
    }
    TGraphicsBracket bracket(Bracket ? Category->Layers.front()->GetRoot() : nullptr);
    for (TKDMOLayer* layer : Category->Layers) {
        ApplyToObject(Category, layer, true, TColor(Category->FillColor), false);
        auto* folder = dynamic_cast<TKDMOLayerFolder*>(layer);
        const bool gradient = folder && (folder->GetChildPropertyFlags() & lfGradientFolder);
        if (gradient) {
            // A fresh list: the end stops of an earlier category must not carry over.
            *GradientStops = TKColorPosList();
            GradientStops->SetText(Category->GradientColors);
        }
        // A folder without the gradient flag takes the values itself but does not pass them on to
        // its contents.
        if (VisibleOnly || (folder && !gradient))
            continue;
        TColor color = TColor(Category->FillColor);
        const int32_t children = layer->GetCount();
        // Traveler is a single member used by every call, so nothing run inside this loop may
        // start another walk with it.
        for (Traveler->Start(layer); !Traveler->IsDone(); Traveler->Next()) {
            auto* mo = dynamic_cast<TKMO*>(Traveler->GetCurrent());
            if (!mo)
                continue;
            // A new colour is picked only at a direct child of the folder; items deeper down keep
            // the colour of the child they belong to, which relies on the walk visiting a child
            // before its contents.
            if (gradient && Traveler->GetContainer() == layer) {
                const int32_t index = mo->GetIndex();
                // Spreads the children evenly from 0 to 1: with five children, index 2 gives 2 / 4
                // = 0.5. A single child takes the start of the gradient, which also avoids
                // dividing by zero.
                color = GradientStops->ColorAt(children > 1 ? double(index) / (children - 1) : 0.0);
            }
            ApplyToObject(Category, mo, false, color, gradient);
        }
    }
}

// One bracket over the whole tree stands in for one per category, so the map gets a single
// graphics event. Callbacks of user categories run here too.
void TDMOLegend::ApplyAll()
{
    TGraphicsBracket bracket(LayerRoot);
    for (TKDMOLegendCategory* c : Categories->AllCategories())
        ApplyCategory(c, false, false);
}

void TDMOLegend::UpdateButton(TKDMOLegendCategory* Category)
{
    if (!Category || !Category->Button)
        return;
    TKCSPDIColorBtn* b = Category->Button;
    const TKLegendSwatch s = Category->GetSwatch();
    b->SetColor(s.Color);
    b->BoxPenStyle = s.BoxPenStyle;
    b->BoxPenColor = s.BoxPenColor;
    b->BoxBrushStyle = s.BoxBrushStyle;
    b->BoxShape = s.BoxShape;
    // User categories have plain colour buttons, which carry no tick to set.
    if (auto* check = dynamic_cast<TKCSPDICheckedBtn*>(b))
        check->SetChecked(Category->Visible);
}

// The panel is suspended for the loop and notified once at the end, rather than once for each
// button.
void TDMOLegend::UpdateAllButtons()
{
    Items().SetSuspended(true);
    for (TKDMOLegendCategory* c : Categories->AllCategories())
        UpdateButton(c);
    Items().SetSuspended(false);
    Items().Notify(&Items(), cfLoaded);
}

// Pushes the current values out to buttons and layers without rebuilding either, so it suits
// changes of value but not changes in the layer tree.
void TDMOLegend::Refresh()
{
    UpdateAllButtons();
    ApplyAll();
    if (OnLegendChanged)
        OnLegendChanged(this);
}

void TDMOLegend::BuildPanel()
{
    TKCSPDisplayItems& items = Items();
    // Clear below removes the old buttons, so the categories must let go of them first.
    for (TKDMOLegendCategory* c : Categories->AllCategories())
        c->Button = nullptr;
    SetAutoRefresh(false);
    items.SetSuspended(true);
    items.Clear();
    for (int32_t gi = 0; gi < Categories->GetCount(); ++gi) {
        TKDMOLegendGroup* group = Categories->GetGroup(gi);
        TKCSPDisplayItemGroup* fold = items.AddFoldGroup(nullptr, 20, group->GetName(), 10, true, "");
        TKCSPDisplayItemGroup* inner = items.AddGroup(fold, 0, 2, 2, 2, 2, "");
        for (int32_t ci = 0; ci < group->GetCount(); ++ci) {
            TKDMOLegendCategory* c = group->GetCategory(ci);
            const TKLegendSwatch s = c->GetSwatch();
            TKCSPDIColorBtn* button;
            // A layer category gets a tick button whose click opens the property form; a user
            // category gets a colour button that reports straight to its callback.
            if (!c->Layers.empty()) {
                TKCSPDICheckedBtn* check = items.AddColorCheckButton(
                    inner, c->GetName(),
                    [this](TKCSPDisplayItem* B) {
                        if (TKDMOLegendCategory* cat = CategoryOf(B))
                            EditCategory(cat);
                    },
                    s.Color, c->Visible, 19, 14, "", s.BoxPenStyle, s.BoxPenColor,
                    s.BoxBrushStyle);
                check->OnCheck = [this](TKCSPDisplayItem* B) { CategoryCheckChanged(B); };
                check->OnColorChange = [this](TKCSPDisplayItem* B) { CategoryColorChanged(B); };
                // The first layer decides: a category led by a folder shows its tick and name
                // without a colour box.
                if (dynamic_cast<TKDMOLayerFolder*>(c->Layers.front()))
                    check->SetShowColorBox(false);
                button = check;
            } else {
                button = items.AddColorButton(
                    inner, c->GetName(), [this](TKCSPDisplayItem* B) { UserCategoryColorClick(B); },
                    s.Color, 19, 14, "");
                button->SetOuterBevel(2);
            }
            button->BoxShape = s.BoxShape;
            // Both directions are needed: events go from button to category, updates from category
            // to button.
            button->UserData = c;
            c->Button = button;
        }
    }
    items.SetSuspended(false);
    items.Notify(&items, cfLoaded);
    SetAutoRefresh(Categories->GetCount() > 0);
}

// UserData is untyped, so the cast holds only for buttons that BuildPanel linked. A null button or
// a cut link gives null, which the handlers check for.
TKDMOLegendCategory* TDMOLegend::CategoryOf(TKCSPDisplayItem* Button)
{
    return Button ? static_cast<TKDMOLegendCategory*>(Button->UserData) : nullptr;
}

void TDMOLegend::CategoryColorChanged(TKCSPDisplayItem* Sender)
{
    TKDMOLegendCategory* c = CategoryOf(Sender);
    auto* b = dynamic_cast<TKCSPDIColorBtn*>(Sender);
    if (!c || !b)
        return;
    // The button offers one colour, so line and fill both take it. The text follows only when the
    // category has neither lines nor polygons; otherwise its own colour is kept.
    c->FillColor = c->LineColor = int32_t(b->GetColor());
    if (!(c->GetLayerTypeFlags() & (lfLines | lfPolygons)))
        c->FontColor = int32_t(b->GetColor());
    ApplyCategory(c, false, true);
}

void TDMOLegend::CategoryCheckChanged(TKCSPDisplayItem* Sender)
{
    TKDMOLegendCategory* c = CategoryOf(Sender);
    auto* b = dynamic_cast<TKCSPDICheckedBtn*>(Sender);
    if (!c || !b)
        return;
    c->Visible = b->GetChecked();
    // VisibleOnly suffices here, since the tick changes the layers and not the objects in them.
    ApplyCategory(c, true, true);
    // Raised only when the category is switched on, after the layers have been updated.
    if (c->Visible && OnCategoryShown)
        OnCategoryShown(c);
}

void TDMOLegend::UserCategoryColorClick(TKCSPDisplayItem* Sender)
{
    TKDMOLegendCategory* c = CategoryOf(Sender);
    auto* b = dynamic_cast<TKCSPDIColorBtn*>(Sender);
    if (!c || !b)
        return;
    c->FillColor = int32_t(b->GetColor());
    if (c->OnApply)
        c->OnApply(c);
}

// Fills the form from the category; StorePropertyForm is its counterpart, and a value added to one
// belongs in the other as well.
void TDMOLegend::LoadPropertyForm(TKDMOLegendCategory* Category)
{
    TDMOLayerPropForm* f = PropertyForm;
    if (!f || !Category)
        return;
    const int32_t flags = Category->GetFirstLayerFlags();
    const TKDMOLegendCategory& c = *Category;
    // PropertyFormChanged has no category passed to it and finds it again through this button.
    f->SetLinkedObject(c.Button);
    f->setWindowTitle(QString::fromUtf8(c.GetName().c_str()));
    f->SetLayerTypeFlags(flags);
    f->SetVisible(c.Visible);
    f->SetQuickDraw(c.QuickDraw);
    // With lfOneColor the line colour control stands for both colours, so it is loaded with the
    // fill colour that the swatch and objects use; StorePropertyForm copies it back to both.
    f->SetLineColor(TColor((flags & lfOneColor) ? c.FillColor : c.LineColor));
    f->SetFillColor(TColor(c.FillColor));
    // Only polygons have a fill style of their own. Lines are given 1, which ApplyToObject later
    // turns into no fill, and other types 0.
    f->SetFillStyle((flags & lfPolygons) ? c.FillStyle : (flags & lfLines) ? 1 : 0);
    f->SetLineWidth(c.LineWidth);
    f->SetLineStyle(c.LineStyle);
    f->SetFontName(c.FontName);
    f->SetFontSize(c.FontSize);
    f->SetTextColor(TColor(c.FontColor));
    f->SetBold(c.FontBold);
    f->SetItalic(c.FontItalic);
    f->SetGradientColors(c.GradientColors);
    f->SetShowScale(c.ShowScale);
    f->SetHideScale(c.HideScale);
    f->SetTextShowScale(c.TextShowScale);
    f->SetSymbolType(c.SymbolType);
    f->SetSymbolSize(c.SymbolMSize);
    f->SetShowOnGeoImages(c.ShowOnGeoImages);
    f->SetApplyVisible(true);
}

void TDMOLegend::StorePropertyForm(TKDMOLegendCategory* Category)
{
    TDMOLayerPropForm* f = PropertyForm;
    if (!f || !Category)
        return;
    TKDMOLegendCategory& c = *Category;
    c.Visible = f->GetVisible();
    c.QuickDraw = f->GetQuickDraw();
    c.LineColor = int32_t(f->GetLineColor());
    c.FillColor = int32_t((f->GetLayerTypeFlags() & lfOneColor) ? f->GetLineColor()
                                                                 : f->GetFillColor());
    c.FillStyle = int8_t(f->GetFillStyle());
    c.LineWidth = f->GetLineWidth();
    c.LineStyle = int8_t(f->GetLineStyle());
    c.FontName = f->GetFontName();
    c.FontSize = f->GetFontSize();
    c.FontColor = int32_t(f->GetTextColor());
    c.FontBold = f->GetBold();
    c.FontItalic = f->GetItalic();
    c.GradientColors = f->GetGradientColors();
    c.ShowScale = f->GetShowScale();
    c.HideScale = f->GetHideScale();
    c.TextShowScale = f->GetTextShowScale();
    c.SymbolType = int8_t(f->GetSymbolType());
    c.SymbolMSize = f->GetSymbolSize();
    c.ShowOnGeoImages = f->GetShowOnGeoImages();
}

// Apply can run PropertyFormChanged any number of times while the form is open. An exec result of
// 1 means accepted and stores once more; cancelling does not undo what Apply has already written.
void TDMOLegend::EditCategory(TKDMOLegendCategory* Category)
{
    if (!PropertyForm || !Category)
        return;
    LoadPropertyForm(Category);
    if (PropertyForm->exec() == 1)
        PropertyFormChanged(PropertyForm);
}

void TDMOLegend::PropertyFormChanged(QObject* Sender)
{
    if (!PropertyForm)
        return;
    // Only tick buttons are accepted, so a form linked to a user category's colour button, or to
    // nothing, changes nothing.
    auto* check = dynamic_cast<TKCSPDICheckedBtn*>(PropertyForm->GetLinkedObject());
    TKDMOLegendCategory* c = CategoryOf(check);
    if (!c)
        return;
    StorePropertyForm(c);
    UpdateButton(c);
    ApplyCategory(c, false, true);
}

// Writes the whole category tree as one item. Exceptions do not leave the method; they end up as
// text in Error.
void TDMOLegend::SaveToFile(const std::string& FileName, int32_t AppFileCode, std::string& Error)
{
    try {
        Error = SaveItemToFile(Categories.get(), true, AppFileCode, 0, false, "", "", "", FileName,
                               "", false);
    } catch (...) {
        Error = "Save failed";
    }
}

void TDMOLegend::LoadFromFile(const std::string& FileName, int32_t AppFileCode, std::string& Error)
{
    std::error_code ec;
    // A missing file is not an error: the legend keeps its values and Error is left as the caller
    // passed it. The name is taken as UTF-8.
    if (!std::filesystem::exists(std::filesystem::u8path(FileName), ec))
        return;
    try {
        // The file is read into a separate tree, so a failed read leaves the categories in use
        // untouched.
        auto scheme = NewItem<TKDMOLegendCategories>(nullptr, -1, "Categories");
        Error = LoadItemFromFile(scheme.get(), AppFileCode, 0, CategoriesClassCode, true, false,
                                 true, "", "", "", FileName, "", false, false);
        if (!Error.empty())
            return;
        // Values go into the existing categories, which stay the same objects with their button
        // links, so Refresh is enough and no rebuild is needed.
        for (TKDMOLegendCategory* from : scheme->AllCategories())
            AssignValues(Categories->FindByLayerID(from->LayerID), from);
        Refresh();
    } catch (...) {
        Error = "Load failed";
    }
}

// The search starts at the object's owner, never at the object itself. If the nearest layer has no
// category but the folder above it does, the folder's category is returned and Layer is set to the
// folder. When no owner answers, the climb ends with Layer null.
TKDMOLegendCategory* TDMOLegend::FindCategoryOfObject(TKCItem* Object, TKCItem*& Layer)
{
    Layer = nullptr;
    if (!dynamic_cast<TKDMO*>(Object))
        return nullptr;
    for (TKCItem* o = Object->GetOwner(); o; o = o->GetOwner())
        if (dynamic_cast<TKDMOLayer*>(o)) {
            Layer = o;
            break;
        }
    for (; Layer; Layer = Layer->GetOwner())
        for (TKDMOLegendCategory* c : Categories->AllCategories())
            if (c->HoldsLayer(Layer))
                return c;
    return nullptr;
}

TColorDialog* TDMOLegend::SharedColorDialog() const
{
    if (ColorDialog)
        return ColorDialog;
    auto* app = dynamic_cast<TKCAppControl*>(TKAppControl::AccessInstance(0));
    return app ? app->GetColorDialog() : nullptr;
}

// Column numbers follow the field order written by FillLayerManagerRows: group, visibility,
// colour, type flags, images. Group and flags are left alone because the edits made here do not
// change them.
void TDMOLegend::RefreshLayerManagerRow(int32_t Row, TKDMOLegendCategory* Category)
{
    TKLayerManForm& f = *LayerManagerForm;
    f.SetSubItem(Row, 1, OnOffText(Category->Visible));
    if (Category->GetLayerTypeFlags() != 0)
        f.SetSubItem(Row, 2, std::to_string(int32_t(Category->GetSwatch().Color)));
    f.SetSubItem(Row, 4, OnOffText(Category->ShowOnGeoImages));
}

void TDMOLegend::FillLayerManagerRows()
{
    TKLayerManForm& f = *LayerManagerForm;
    f.ClearRows();
    for (int32_t gi = 0; gi < Categories->GetCount(); ++gi) {
        TKDMOLegendGroup* g = Categories->GetGroup(gi);
        for (int32_t ci = 0; ci < g->GetCount(); ++ci) {
            TKDMOLegendCategory* c = g->GetCategory(ci);
            const int32_t flags = c->GetLayerTypeFlags();
            std::string text = Quoted(g->GetName()) + "," + OnOffText(c->Visible) + ",";
            // A category without type flags has no colour to show; the quoted blank holds the
            // place so that the later fields stay in their columns.
            text += flags != 0 ? std::to_string(int32_t(c->GetSwatch().Color)) + "," : "\" \",";
            text += std::to_string(flags) + "," + OnOffText(c->ShowOnGeoImages);
            // The row keeps a plain pointer to its category, valid only until the next
            // BuildCategories.
            f.AddRow(c->GetName(), c, text);
        }
    }
    RowsGeneration = CategoryGeneration;
}

// Creates or updates the form but does not open it; ExecuteLayerManager does that. The handlers
// are set once, on creation, and their numbers are the actions LayerManagerAction expects.
void TDMOLegend::ShowLayerManager()
{
    if (!LayerManagerForm) {
        LayerManagerForm = std::make_unique<TKLayerManForm>(window());
        TKLayerManForm& f = *LayerManagerForm;
        f.OnShowLayers = [this](QObject*) { LayerManagerAction(0); };
        f.OnHideLayers = [this](QObject*) { LayerManagerAction(1); };
        f.OnChangeColor = [this](QObject*) { LayerManagerAction(2); };
        f.OnChangeProperties = [this](QObject*) { LayerManagerAction(3); };
        f.OnShowOnImages = [this](QObject*) { LayerManagerAction(4); };
        f.OnHideOnImages = [this](QObject*) { LayerManagerAction(5); };
        FillLayerManagerRows();
        return;
    }
    // Rows of categories since rebuilt would point at freed ones: fill them anew.
    if (RowsGeneration != CategoryGeneration) {
        FillLayerManagerRows();
        return;
    }
    // The categories are still the same ones, so only the cells that can change are written again.
    for (int32_t r = 0; r < LayerManagerForm->GetRowCount(); ++r)
        RefreshLayerManagerRow(r, static_cast<TKDMOLegendCategory*>(LayerManagerForm->GetData(r)));
}

int32_t TDMOLegend::ExecuteLayerManager()
{
    ShowLayerManager();
    return LayerManagerForm->exec();
}

// Works in three steps: ask the user for what the action needs, change the categories and their
// rows, then apply them to the map. Each early return comes before the first change, so a
// cancelled dialog leaves everything as it was.
void TDMOLegend::LayerManagerAction(int32_t Action)
{
    if (!LayerManagerForm || Action < 0 || Action > 5)
        return;
    TKLayerManForm& f = *LayerManagerForm;
    const std::vector<int32_t> rows = f.SelectedRows();
    if (rows.empty())
        return;
    auto categoryAt = [&f](int32_t Row) { return static_cast<TKDMOLegendCategory*>(f.GetData(Row)); };
    TColor chosen = 0;
    TKDMOLegendCategory* edited = nullptr;
    if (Action == 2) {
        TColorDialog* dialog = SharedColorDialog();
        if (!dialog)
            return;
        dialog->Color = categoryAt(f.GetSelectedRow())->GetSwatch().Color;
        if (!dialog->Execute(&f))
            return;
        chosen = dialog->Color;
    } else if (Action == 3) {
        // The form shows controls for one set of type flags and its values go to every selected
        // row, so a mixed selection is refused.
        std::set<int32_t> flags;
        for (int32_t r : rows)
            flags.insert(categoryAt(r)->GetLayerTypeFlags());
        if (flags.size() > 1) {
            ShowInformation("Layer(s) types have to be similar to change their properties.");
            return;
        }
        edited = categoryAt(f.GetSelectedRow());
        if (!PropertyForm)
            return;
        LoadPropertyForm(edited);
        // Must follow LoadPropertyForm, which turns the button on. Apply would write to the one
        // linked category only, not to the whole selection.
        PropertyForm->SetApplyVisible(false);
        if (PropertyForm->exec() != 1)
            return;
        StorePropertyForm(edited);
    }
    const bool value = Action == 0 || Action == 4;
    for (int32_t r : rows) {
        TKDMOLegendCategory* c = categoryAt(r);
        const int32_t flags = c->GetLayerTypeFlags();
        switch (Action) {
        case 0:
        case 1:
            c->Visible = value;
            break;
        case 2:
            // Categories without type flags have no colour of their own and are left out.
            if (flags != 0) {
                c->FillColor = c->LineColor = int32_t(chosen);
                if (!(flags & (lfLines | lfPolygons)))
                    c->FontColor = int32_t(chosen);
            }
            break;
        case 3:
            AssignValues(c, edited);
            break;
        // Only 4 and 5 can get here, because the range was checked at the top.
        default:
            c->ShowOnGeoImages = value;
        }
        UpdateButton(c);
        RefreshLayerManagerRow(r, c);
    }
    {
        // Opened after all categories are changed and closed at the end of this block, so the
        // whole selection costs one graphics event; hence ApplyCategory is told not to make its
        // own.
        TGraphicsBracket bracket(LayerRoot);
        // Showing needs only the layers written; the other actions go through the map objects as
        // well.
        for (int32_t r : rows)
            ApplyCategory(categoryAt(r), Action == 0, false);
    }
    if (Action == 3)
        Invalidate();
}
