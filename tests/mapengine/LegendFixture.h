/*
 * Lets a test drive the legend widget with a scripted property dialog and a window of its own. A
 * test adds layers and folders to the tree, and a layer with an entry name also queues a compiled
 * object in Fixture. Bind then registers what is queued and hands the root to the legend, so an
 * entry has to be queued before it. After that a test looks up a category by its names, or takes
 * an item's rectangle from BandOf and passes a point in it to Click.
 */
#pragma once

// A legend over a layer tree bound to a real ".cme" file: layers are made with their legend
// values, entries of the file give them their compiled objects.

#include "appframework/settingspanel/KCSPDisplayItems.h"
#include "appframework/settingspanel/KCSPGroups.h"
#include "appframework/settingspanel/KCSPItemKinds.h"
#include "mapengine/legend/DMOLegend.h"
#include "tests/mapengine/DMDFixture.h"

#include <QTest>
#include <QWidget>
#include <functional>
#include <string>
#include <utility>

// The product's property dialog stands in as plain fields; exec hands the fields to Edit (the
// user) and answers Result.
class TTestPropForm : public TDMOLayerPropForm {
public:
    // A value written through a setter stays in its field until Edit or the test changes it, and
    // the matching getter returns it as it is, without a range check or conversion.
    TColor FillColor = 0, LineColor = 0, TextColor = 0;
    // Flags starts with all bits set, unlike the other numbers, so a form that was never given
    // layer type flags differs from one given 0.
    int32_t FillStyle = 0, LineWidth = 0, LineStyle = 0, FontSize = 0, SymbolType = 0,
            SymbolSize = 0, Flags = -1;
    bool Visible = false, QuickDraw = false, Bold = false, Italic = false, OnImages = false,
         ApplyVisible = false;
    std::string FontName, Gradient;
    double ShowScale = 0, HideScale = 0, TextShowScale = 0;
    // The form stores this handler but never calls it: Edit or the test has to invoke it to try an
    // apply while the dialog is open.
    TKLegendNotifyEvent OnApply;
    // Stored and handed back; the form neither uses nor deletes the view.
    TKMOMapper* MapView = nullptr;
    // May be empty, in which case exec leaves the fields as they are.
    std::function<void(TTestPropForm&)> Edit;
    // Read after Edit has run, so Edit can also decide the answer, for example to cancel.
    int Result = 1;
    int Shown = 0;

    // Returns at once without an event loop, so code that opens the dialog does not block the
    // test.
    int exec() override
    {
        ++Shown;
        if (Edit)
            Edit(*this);
        return Result;
    }
    TColor GetFillColor() override { return FillColor; }
    int32_t GetFillStyle() override { return FillStyle; }
    TColor GetLineColor() override { return LineColor; }
    int32_t GetLineWidth() override { return LineWidth; }
    bool GetVisible() override { return Visible; }
    bool GetQuickDraw() override { return QuickDraw; }
    void SetFillColor(TColor V) override { FillColor = V; }
    void SetFillStyle(int32_t V) override { FillStyle = V; }
    void SetLineColor(TColor V) override { LineColor = V; }
    void SetLineWidth(int32_t V) override { LineWidth = V; }
    int32_t GetLineStyle() override { return LineStyle; }
    void SetLineStyle(int32_t V) override { LineStyle = V; }
    TColor GetTextColor() override { return TextColor; }
    bool GetBold() override { return Bold; }
    bool GetItalic() override { return Italic; }
    std::string GetFontName() override { return FontName; }
    int32_t GetFontSize() override { return FontSize; }
    void SetTextColor(TColor V) override { TextColor = V; }
    void SetBold(bool V) override { Bold = V; }
    void SetItalic(bool V) override { Italic = V; }
    void SetFontName(const std::string& V) override { FontName = V; }
    void SetFontSize(int32_t V) override { FontSize = V; }
    void SetVisible(bool V) override { Visible = V; }
    void SetQuickDraw(bool V) override { QuickDraw = V; }
    std::string GetGradientColors() override { return Gradient; }
    void SetGradientColors(const std::string& V) override { Gradient = V; }
    double GetShowScale() override { return ShowScale; }
    void SetShowScale(double V) override { ShowScale = V; }
    double GetHideScale() override { return HideScale; }
    void SetHideScale(double V) override { HideScale = V; }
    double GetTextShowScale() override { return TextShowScale; }
    void SetTextShowScale(double V) override { TextShowScale = V; }
    int32_t GetSymbolType() override { return SymbolType; }
    void SetSymbolType(int32_t V) override { SymbolType = V; }
    int32_t GetSymbolSize() override { return SymbolSize; }
    void SetSymbolSize(int32_t V) override { SymbolSize = V; }
    bool GetShowOnGeoImages() override { return OnImages; }
    void SetShowOnGeoImages(bool V) override { OnImages = V; }
    TKLegendNotifyEvent GetOnApply() override { return OnApply; }
    void SetOnApply(TKLegendNotifyEvent V) override { OnApply = std::move(V); }
    bool GetApplyVisible() override { return ApplyVisible; }
    void SetApplyVisible(bool V) override { ApplyVisible = V; }
    int32_t GetLayerTypeFlags() override { return Flags; }
    void SetLayerTypeFlags(int32_t V) override { Flags = V; }
    TKMOMapper* GetMapView() override { return MapView; }
    void SetMapView(TKMOMapper* V) override { MapView = V; }
};

// Values for Layer and Folder. The ID and the flags are neighbouring int32_t arguments, so
// swapping them still compiles. Folder ignores Entry.
struct TLayerSpec {
    TLayerSpec(std::string C, std::string G, int32_t ID, int32_t F, std::string E = {})
        : Category(std::move(C)), Group(std::move(G)), LayerID(ID), Flags(F), Entry(std::move(E))
    {
    }
    std::string Category;
    std::string Group;
    int32_t LayerID;
    // Layer passes this to SetPropertyFlags, Folder to SetChildPropertyFlags.
    int32_t Flags;
    std::string Entry; // the compiled entry, or none
};

class LegendTest : public DMDTest {
protected:
    // The legend fills Host from (0, 0), so a point has the same coordinates in both.
    void SetUp() override
    {
        DMDTest::SetUp();
        Host.resize(240, 400);
        Legend = new TDMOLegend(&Host);
        Legend->setGeometry(0, 0, 240, 400);
    }
    // The legend goes before the base class cleans up, so it cannot outlive what that releases.
    // Deleting a child widget also takes it off its parent, so Host does not delete it again.
    void TearDown() override
    {
        delete Legend;
        DMDTest::TearDown();
    }

    TKDMOLayer* Layer(TKC* Parent, const TLayerSpec& S)
    {
        TKDMOLayer* l = AddLayer(Parent, S.Entry);
        l->SetCategory(S.Category);
        l->SetGroupName(S.Group);
        l->SetLayerID(S.LayerID);
        l->SetPropertyFlags(S.Flags);
        // The entry is queued here and not yet written; an empty name adds nothing to the file.
        if (!S.Entry.empty())
            Fixture.Entries.push_back({S.Entry, GridObject(1, 1, TDMDIndexEncoding::ChildInfo)});
        return l;
    }
    TKDMOLayerFolder* Folder(TKC* Parent, const TLayerSpec& S)
    {
        // The cast is unchecked and holds because the class code passed in is the folder's own.
        auto* f = static_cast<TKDMOLayerFolder*>(
            Parent->AddChild(TKDMOLayerFolder::ClassInfo.ClassCode()));
        f->SetCategory(S.Category);
        f->SetGroupName(S.Group);
        f->SetLayerID(S.LayerID);
        f->SetChildPropertyFlags(S.Flags);
        return f;
    }
    // Writes the entries asked for so far and binds the tree, then shows it in the legend.
    void Bind()
    {
        if (!Fixture.Entries.empty())
            Register(Fixture);
        // Comes last, so that the legend first sees the tree with its layers already bound.
        Legend->SetLayerRoot(Root.get());
    }
    TKDMOLegendCategory* Category(const std::string& Group, const std::string& Name)
    {
        // Both names have to match, as two groups may hold categories of the same name. The first
        // match wins, and null means there is none.
        for (TKDMOLegendCategory* c : Legend->GetCategories().AllCategories())
            if (c->GetName() == Name && c->GetOwner()->GetName() == Group)
                return c;
        return nullptr;
    }

    // Unfolds every group, shows the legend and answers the band of Item on the panel.
    TRect BandOf(TKCSPDisplayItem* Item)
    {
        for (int32_t i = 0; i < Legend->Items().GetCount(); ++i)
            if (auto* g = dynamic_cast<TKCSPDisplayItemGroup*>(Legend->Items().GetItem(i)))
                g->SetFoldedUp(false);
        // Later calls find Host visible and skip the wait. EXPECT is used because a failing ASSERT
        // returns without a value, which does not compile in a function that returns a TRect.
        if (!Host.isVisible()) {
            Host.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&Host));
        }
        // Probes column 40 one pixel row at a time and takes the rectangle of the first row that
        // hits Item. Nothing is scrolled, so an item below the legend's height is not found.
        for (int32_t y = 0; y < Legend->height(); ++y) {
            TRect r;
            if (Legend->ItemAtPos(40, y, r) == Item)
                return r;
        }
        // Records the failure without leaving the test, so the caller carries on with a default
        // rectangle.
        ADD_FAILURE() << "no band";
        return {};
    }
    void Click(int32_t X, int32_t Y)
    {
        QTest::mouseClick(Legend, Qt::LeftButton, Qt::NoModifier, QPoint(X, Y));
    }

    TDMDFixture Fixture;
    // Nothing in this class shows the window before BandOf does.
    QWidget Host;
    TDMOLegend* Legend = nullptr;
};
