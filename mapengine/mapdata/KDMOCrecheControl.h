#pragma once

// The cell-loading controller of a TKDMORoot. It keeps the view rectangles of the map views
// that show the root, loads the cells one view needs, fills a view's display list and frees
// the cells no view needs. Each walk suspends the root's notifications and sends one at its
// end (72 after loading, 4 after freeing when objects went), and loading closes every compiled
// file after it.
//
//     TKDMOCrecheControl* cc = root->GetCrecheControl();
//     cc->AddViewRect(&view.Rect);               // the view owns the rectangle
//     cc->LoadCellsForView(view.Rect, true, 1.0);
//     int32_t n = 0;
//     cc->CollectVisible(view.Rect, list, n, 1.0);  // the first entry of each object's batch
//                                                    // starts a style run
//     cc->FreeCellsOutsideViews();

#include "mapengine/mapdata/KDMO.h"

#include <cstdint>
#include <vector>

class TKDMORoot;

class TKDMOCrecheControl {
public:
    explicit TKDMOCrecheControl(TKDMORoot* Root) : FRoot(Root) {}

    void AddViewRect(const TKMapRect* Rect);
    void RemoveViewRect(const TKMapRect* Rect);
    const TKMapRectList& GetViewRects() const { return FViewRects; }

    void SetShowProgress(bool On);
    bool GetShowProgress() const { return FShowProgress; }
    int32_t GetLayerCount() const { return FLayerCount; }
    void CountLayers();

    void LoadCellsForView(const TKMapRect& Rect, bool Notify, double Factor);
    // List holds the objects to draw; the entry that starts each TKDMO's batch is marked
    // NewStyle, which the drawing reads as the start of a new style run.
    void CollectVisible(const TKMapRect& Rect, std::vector<TKDisplayEntry>& List, int32_t& Count,
                        double Factor);
    void FreeCellsOutsideViews();

private:
    TKDMORoot* FRoot;
    TKMapRectList FViewRects;
    int32_t FLayerCount = 0;
    bool FShowProgress = false;
};
