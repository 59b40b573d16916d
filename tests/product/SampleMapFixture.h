#pragma once

// The bundled sample map of the program folder (compiled by the build into the test's program
// folder), with a main map view on a window of its own, as the Map Tools window finds them.

#include "appframework/paint/KPanelHost.h"
#include "mapengine/mapdata/KDMO.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/view/KMOIconMapper.h"
#include "tools/SampleMapView.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

struct SampleMap {
    // A main map of Width x Height pixels over the whole country (cells not loaded yet).
    explicit SampleMap(int32_t Width = 300, int32_t Height = 300)
    {
        std::string error;
        Map = TSampleMapView::Open(PADREL_PROGRAM_DIR, error);
        if (!Map) {
            ADD_FAILURE() << error;
            return;
        }
        MainWindow.resize(Width, Height);
        View = Map->CreateView(&MainWindow);
        View->SetBounds(0, 0, Width, Height);
        View->SetViewRect(TSampleMapView::HomeRect(), false, false);
    }
    bool Ok() const { return View != nullptr; }
    TKDMORoot* Root() const { return Map->Root(); }
    IKPaintPanelHost* Host() const { return &Map->Host(); }

    // The compiled objects in the tree now (top objects and loaded cells).
    int32_t CompiledObjectCount() const
    {
        int32_t n = 0;
        Count(Root(), n);
        return n;
    }
    // The layers whose top objects carry map data, in tree order.
    std::vector<TKDMOLayer*> LayersWithData() const
    {
        std::vector<TKDMOLayer*> layers;
        Collect(Root(), layers);
        return layers;
    }
    static std::vector<TKDMO*> TopObjects(TKDMOLayer* Layer)
    {
        std::vector<TKDMO*> list;
        for (int32_t i = 0; i < Layer->GetCount(); ++i)
            if (auto* dmo = dynamic_cast<TKDMO*>(Layer->GetItem(i)))
                list.push_back(dmo);
        return list;
    }

    std::unique_ptr<TSampleMapView> Map;
    QWidget MainWindow;
    TKMOIconMapper* View = nullptr;

private:
    static void Count(TKC* C, int32_t& N)
    {
        for (int32_t i = 0; i < C->GetCount(); ++i) {
            TKCItem* item = C->GetItem(i);
            N += dynamic_cast<TKDMO*>(item) != nullptr;
            if (TKC* sub = item->AsContainer())
                Count(sub, N);
        }
    }
    static void Collect(TKC* C, std::vector<TKDMOLayer*>& Layers)
    {
        for (int32_t i = 0; i < C->GetCount(); ++i) {
            TKCItem* item = C->GetItem(i);
            auto* layer = dynamic_cast<TKDMOLayer*>(item);
            if (!layer)
                continue;
            bool data = false;
            for (TKDMO* dmo : TopObjects(layer))
                data = data || dmo->GetMapData();
            if (data)
                Layers.push_back(layer);
            Collect(layer, Layers);
        }
    }
};
