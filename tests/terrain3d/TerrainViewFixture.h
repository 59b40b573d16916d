#pragma once

// A compiled map with an island (sea level) and a hill of contours at 10 to 40 m on it, drawn by a
// map view, and the 3D window over it: the view (0, 750)-(1000, 0) fills 800 x 600 pixels at 0.8
// pixels a map unit, so its centred square is map (125..875) x (0..750), pixels 100..700 across.

#include "terrain3d/KC3DOpenGLFm.h"
#include "terrain3d/KDTMBuilder.h"
#include "tests/mapengine/MapViewFixture.h"

#include <cmath>
#include <memory>

// An octagon about (cx, cy) of radius r, closed; map units.
inline std::vector<TKMapPoint> Octagon(int32_t cx, int32_t cy, int32_t r)
{
    std::vector<TKMapPoint> p;
    for (int i = 0; i <= 8; ++i) {
        const double a = (i % 8) * M_PI / 4 + M_PI / 8;
        p.push_back({cx + int32_t(std::lround(r * std::cos(a))),
                     cy + int32_t(std::lround(r * std::sin(a)))});
    }
    return p;
}

class TerrainViewTest : public MapViewTest {
protected:
    static constexpr TKMapRect Whole{0, 750, 1000, 0};
    static constexpr TKMapRect Square{125, 750, 875, 0};

    void BuildMap()
    {
        TDMDFixture f;
        auto entry = [&](const std::string& Name, uint8_t Kind, int32_t Radius) {
            TDMDObject o;
            o.DrawBounds = Whole;
            o.MapData = TShapeRecordWriter(0).Line(Kind, Octagon(500, 375, Radius)).Bytes();
            f.Entries.push_back({Name, o});
        };
        entry("land", skPolygon, 360);
        for (int h = 1; h <= 4; ++h)
            entry("c" + std::to_string(100 * h), skPolyline, 360 - 80 * h);
        TKDMOLayer* land = FilledLayer("land", clGreen);
        land->SetLayerID(1001);
        auto* folder =
            static_cast<TKDMOLayerFolder*>(Root->AddChild(TKDMOLayerFolder::ClassInfo.ClassCode()));
        folder->SetLayerID(1003);
        for (int h = 1; h <= 4; ++h) {
            TKDMOLayer* c = AddLayer(folder, "c" + std::to_string(100 * h));
            c->SetName(std::to_string(10 * h) + " m");
            c->SetLineColor(RGB(160, 82, 45));
            c->SetLineWidth(2);
        }
        View->SetColorMapBckGnd(RGB(70, 110, 220)); // the sea
        Register(f);
        View->RegisterLayer(Root.get(), "Map", 0, true, false, nullptr, true, 1);
        View->SetViewRect(Whole, false, true);
        Builder.CollectHeightSources(Root.get());
    }
    void TearDown() override
    {
        Form3D.reset();
        MapViewTest::TearDown();
    }

    TDTMBuilder Builder;
    std::unique_ptr<TKC3DOpenGLForm> Form3D = std::make_unique<TKC3DOpenGLForm>(&Form);
};
