/*
 * Checks the modules that hold the product's pictures. The default module is asked for its image
 * provider by interface id, as a caller would, and has to hand back its own lists. Then every list
 * of both modules is measured, and the grey toolbar buttons are compared with the coloured ones
 * pixel by pixel. Last, known places are converted to map coordinates and looked up in the small
 * country picture, which ties the drawing to the rectangle it is placed in.
 */
#include "product/app/PDDataModules.h"

#include "mapengine/geometry/KMapMath.h"
#include "product/app/PDArtwork.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(PDDataModulesTest, TheDefaultModuleIsTheImageProvider)
{
    TPDDefDataModule Module;
    void* Obj = nullptr;
    ASSERT_EQ(Module.QueryInterface(IID_IKCImageProvider, &Obj), S_OK);
    auto* Provider = static_cast<IKCImageProvider*>(Obj);
    // The pointer came back through void*, which loses any base class offset, so it must already
    // be the address of the provider part and not merely that of the module.
    ASSERT_EQ(Provider, static_cast<IKCImageProvider*>(&Module));
    EXPECT_EQ(Provider->GetActionImages(), &Module.ActionImages);
    EXPECT_EQ(Provider->GetItemImages(), &Module.KCImages);
    EXPECT_EQ(Provider->GetTreeImages(), nullptr);
    // Any other interface is refused and the pointer cleared.
    TGUID Other = IID_IKCImageProvider;
    // Flipping one bit of the last byte gives an id that differs as little as possible, so a
    // comparison that stops early would be caught.
    Other.D4[7] ^= 1;
    // Starts out non-null, so that the clearing can be seen.
    Obj = &Module;
    EXPECT_EQ(Module.QueryInterface(Other, &Obj), E_NOINTERFACE);
    EXPECT_EQ(Obj, nullptr);
    // Counting is switched off: the owner frees the module.
    EXPECT_EQ(Module._AddRef(), 1);
    EXPECT_EQ(Module._Release(), 1);
    // Through the application control's class hook.
    auto Made = NewPDDefDataModule();
    EXPECT_NE(dynamic_cast<IKCImageProvider*>(Made.get()), nullptr);
}

TEST(PDDataModulesTest, ListsHoldEveryPictureTheProductNames)
{
    TPDDefDataModule Def;
    TPDToolbarDataModule Bar;
    struct {
        const char* Name;
        const TImageList& List;
        int32_t Width, Height, AtLeast;
    } Cases[] = {
        // The class image indexes of the product's items go up to 82.
        {"KCImages", Def.KCImages, 16, 16, 83},
        {"NZCompSmallImages", Def.NZCompSmallImages, 80, 112, 1},
        {"ActionImages", Def.ActionImages, 16, 16, 23},
        {"LargeGrey", Bar.LargeGrey(), 32, 32, 17},
        {"LargeColour", Bar.LargeColour(), 32, 32, 17},
        {"SmallGrey", Bar.SmallGrey(), 18, 18, 17},
        {"SmallColour", Bar.SmallColour(), 18, 18, 17},
    };
    for (const auto& K : Cases) {
        EXPECT_EQ(K.List.Width(), K.Width) << K.Name;
        EXPECT_EQ(K.List.Height(), K.Height) << K.Name;
        // Indexes count from 0, so a highest index of 82 needs at least 83 pictures.
        EXPECT_GE(K.List.Count(), K.AtLeast) << K.Name;
        for (int32_t I = 0; I < K.List.Count(); ++I)
            ASSERT_FALSE(K.List.Image(I).isNull()) << K.Name << " " << I;
    }
    // The grey buttons are the coloured ones in grey.
    for (int32_t I = 0; I < Bar.LargeColour().Count(); ++I) {
        const QImage& Grey = Bar.LargeGrey().Image(I);
        const QImage& Colour = Bar.LargeColour().Image(I);
        int Coloured = 0;
        for (int Y = 0; Y < Colour.height(); ++Y)
            for (int X = 0; X < Colour.width(); ++X) {
                const QColor G = Grey.pixelColor(X, Y), C = Colour.pixelColor(X, Y);
                ASSERT_EQ(G.alpha(), C.alpha()) << I << " at " << X << "," << Y;
                // The colour of a fully transparent pixel does not show, so only its alpha has to
                // agree.
                if (C.alpha() == 0)
                    continue;
                ASSERT_TRUE(G.red() == G.green() && G.green() == G.blue()) << I;
                // qGray weighs the channels as (11 red + 16 green + 5 blue) / 32: a pixel of 200,
                // 100, 50 gives 4050 / 32 = 126.
                ASSERT_EQ(G.red(), qGray(C.rgb())) << I << " at " << X << "," << Y;
                Coloured += !(C.red() == C.green() && C.green() == C.blue());
            }
        // Without this, a "coloured" list that held grey pictures would pass.
        EXPECT_GT(Coloured, 0) << I;
    }
}

// The country picture is drawn over the composite's country rectangle: land where the towns
// are, sea where the Tasman is.
TEST(PDDataModulesTest, CountryPictureMatchesTheCountryRectangle)
{
    TPDDefDataModule Def;
    const QImage& Picture = Def.NZCompSmallImages.Image(0);
    ASSERT_EQ(Picture.width(), 80);
    ASSERT_EQ(Picture.height(), 112);
    auto PixelOf = [&](double Lat, double Long) {
        double E = 0, N = 0;
        EXPECT_TRUE(LatLongToNZMG(E, N, Lat, Long));
        const TKMapRect& R = NZCompCountryRect;
        // Map coordinates are ten to the metre, hence the factor. A place a quarter of the way
        // across falls at X = 20, and one a quarter of the way down at Y = 28. Northings grow
        // upwards and picture rows downwards, so Y is measured from the top.
        const int X = int(std::lround((E * 10 - R.Left) / MapRectWidth(R) * 80));
        const int Y = int(std::lround((R.Top - N * 10) / MapRectHeight(R) * 112));
        return Picture.pixelColor(X, Y);
    };
    auto IsLand = [](const QColor& C) { return C.green() > C.red() && C.green() > C.blue(); };
    struct {
        const char* Place;
        double Lat, Long;
        bool Land;
    } Cases[] = {
        {"Taupo", -38.70, 176.08, true},      {"Christchurch", -43.53, 172.2, true},
        {"Queenstown", -45.03, 168.66, true}, {"Tasman Sea", -39.5, 169.0, false},
        {"Pacific", -44.0, 176.5, false},     {"Cook Strait", -41.1, 174.4, false},
    };
    for (const auto& K : Cases)
        EXPECT_EQ(IsLand(PixelOf(K.Lat, K.Long)), K.Land) << K.Place;
}

} // namespace
