/*
 * Walks the item tree under one root to load, list and free the map objects' cells for the views.
 * Each walk goes layer by layer and stops at a TKDMO, which is handed the view's rectangle and
 * does the work on its own cells. Loading and freeing use local guard objects whose destruction
 * order matters: the suspension ends first, then the closing notification goes out. The registered
 * rectangles serve only the freeing walk, while loading and collecting take the rectangle they are
 * given.
 */
#include "mapengine/mapdata/KDMOCrecheControl.h"

#include "appframework/control/KProcessGate.h"
#include "appframework/documents/KCCompiledFileManager.h"
#include "itemframework/items/KCTraveler.h"
#include "itemframework/records/KCRecord.h"
#include "mapengine/mapdata/KDMOLayer.h"

#include <algorithm>
#include <memory>

namespace {

// Suspends the root for one walk and ends the suspension on every path.
class TSuspension {
public:
    explicit TSuspension(TKDMORoot* Root) : FRoot(Root) { FRoot->SetSuspended(true); }
    ~TSuspension() { FRoot->SetSuspended(false); }

private:
    TKDMORoot* FRoot;
};

// Compares the exact class, so folders and the root, which derive from TKDMOLayer, are not
// counted. A dynamic_cast would accept them too.
bool IsPlainLayer(const TKCItem* Item)
{
    return &Item->ClassType() == &TKDMOLayer::ClassInfo;
}

void CloseCompiledFiles()
{
    if (TKCCompiledFileManager* m = TKCCompiledFileManager::AccessInstance(0))
        m->CloseAll();
}

} // namespace

// Keeps the pointer and not a copy, so the rectangle must stay alive until RemoveViewRect, and
// later changes to it are seen by the next freeing walk. Duplicates are judged by address: two
// views with equal coordinates both stay listed.
void TKDMOCrecheControl::AddViewRect(const TKMapRect* Rect)
{
    if (Rect && std::find(FViewRects.begin(), FViewRects.end(), Rect) == FViewRects.end())
        FViewRects.push_back(Rect);
}

void TKDMOCrecheControl::RemoveViewRect(const TKMapRect* Rect)
{
    auto it = std::find(FViewRects.begin(), FViewRects.end(), Rect);
    if (it != FViewRects.end())
        FViewRects.erase(it);
}

void TKDMOCrecheControl::SetShowProgress(bool On)
{
    // Turning progress on takes the count that LoadCellsForView divides by. Layers added
    // afterwards enter it only through another CountLayers call.
    FShowProgress = On;
    if (On)
        CountLayers();
}

void TKDMOCrecheControl::CountLayers()
{
    FLayerCount = 0;
    if (!FRoot)
        return;
    TKCFastTraveler walk(FRoot);
    // Start returns true when there is nothing to walk. Layers below hidden ones are counted here
    // too, although the loading walk skips them.
    for (bool done = walk.Start(FRoot); !done && !walk.IsDone(); walk.Next())
        if (IsPlainLayer(walk.GetCurrent()))
            ++FLayerCount;
}

void TKDMOCrecheControl::LoadCellsForView(const TKMapRect& Rect, bool Notify, double Factor)
{
    if (!FRoot || !FRoot->GetShow())
        return;
    // Declared before the suspension and so destroyed after it, which lets Notify reach a root
    // that is no longer suspended. The catch keeps an exception from leaving the destructor, which
    // would end the program, and lets the compiled files be closed even then.
    struct TAfterWalk {
        TKDMOCrecheControl* Self;
        bool Notify;
        ~TAfterWalk()
        {
            try {
                if (Notify)
                    Self->FRoot->Notify(Self->FRoot, cfGraphics | cfChildAdded);
                if (Self->FShowProgress)
                    TKProcessGate::Instance()->NotifyProgress(Self, 0);
            } catch (...) {
            }
            CloseCompiledFiles();
        }
    } after{this, Notify};
    TSuspension suspended(FRoot);
    // The cells are records of a few classes: each class's layout is built once for the walk.
    TKCRecordBatch batch;
    int32_t layers = 0;
    TKCFastTraveler walk(FRoot);
    bool done = walk.Start(FRoot);
    while (!done && !walk.IsDone()) {
        TKCItem* item = walk.GetCurrent();
        if (auto* dmo = dynamic_cast<TKDMO*>(item)) {
            std::istream* stream = nullptr;
            int64_t base = 0;
            bool owned = false;
            if (dmo->OpenCellStream(stream, base, owned)) {
                // Takes ownership only of a stream opened for this object; a shared one is left
                // open for the next.
                std::unique_ptr<std::istream> own(owned ? stream : nullptr);
                dmo->LoadCells(Rect, *stream, base, Factor, false);
            }
            // SkipChildren itself moves the walk on, hence the continue: calling Next as well
            // would pass over an item.
            walk.SkipChildren();
            continue;
        }
        if (auto* layer = dynamic_cast<TKDMOLayer*>(item)) {
            if (IsPlainLayer(item)) {
                ++layers;
                // Reports every tenth plain layer: with 40 counted, the tenth gives 10 / 40 =
                // 0.25. The test for a count above 0 guards the division.
                if (FShowProgress && FLayerCount > 0 && layers % 10 == 0)
                    TKProcessGate::Instance()->NotifyProgress(this, double(layers) / FLayerCount);
            }
            if (!layer->GetShow()) {
                walk.SkipChildren();
                continue;
            }
        }
        walk.Next();
    }
}

void TKDMOCrecheControl::CollectVisible(const TKMapRect& Rect, std::vector<TKDisplayEntry>& List,
                                        int32_t& Count, double Factor)
{
    if (!FRoot || !FRoot->GetShow())
        return;
    TSuspension suspended(FRoot);
    TKCFastTraveler walk(FRoot);
    bool done = walk.Start(FRoot);
    while (!done && !walk.IsDone()) {
        TKCItem* item = walk.GetCurrent();
        if (auto* dmo = dynamic_cast<TKDMO*>(item)) {
            // Remembers where this object's batch begins. With Count at 5 and three entries added,
            // Count becomes 8 and List[5] is marked; an object that adds nothing marks nothing.
            // Count is not reset here, so the caller sets its start.
            const int32_t c0 = Count;
            dmo->CollectVisible(Rect, &List, Count, Factor);
            if (Count > c0)
                List[size_t(c0)].NewStyle = true;
            walk.SkipChildren();
            continue;
        }
        if (auto* layer = dynamic_cast<TKDMOLayer*>(item); layer && !layer->GetShow()) {
            walk.SkipChildren();
            continue;
        }
        walk.Next();
    }
}

void TKDMOCrecheControl::FreeCellsOutsideViews()
{
    if (!FRoot)
        return;
    // Told only when objects went: a notification that changed nothing would redraw the views
    // for nothing and mark the layer tree's document changed.
    struct TAfterWalk {
        TKDMORoot* Root;
        bool Freed = false;
        ~TAfterWalk()
        {
            try {
                if (Freed)
                    Root->Notify(Root, cfChildRemoved);
            } catch (...) {
            }
        }
    } after{FRoot};
    TSuspension suspended(FRoot);
    TKCFastTraveler walk(FRoot);
    bool done = walk.Start(FRoot);
    while (!done && !walk.IsDone()) {
        TKCItem* item = walk.GetCurrent();
        if (auto* dmo = dynamic_cast<TKDMO*>(item)) {
            TKC* owner = dmo->GetOwner();
            auto* layer = dynamic_cast<TKDMOLayer*>(owner);
            // Looks only at the direct owner: true when that layer has its subitems switched off.
            // Hidden layers are walked as well, unlike in loading.
            const bool h = layer && !layer->GetShowSubitems();
            // The call stands left of the || so that it runs for each object. With the operands
            // swapped, the first success would stop all later freeing.
            after.Freed = dmo->FreeCellsOutside(&FViewRects, h, 1.0) || after.Freed;
            walk.SkipChildren();
            continue;
        }
        walk.Next();
    }
}
