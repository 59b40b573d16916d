// fuzz-links: mapengine
// Compiled map-data files come from CDs and copies of them: any bytes either fail to load or
// bind their layers, and every cell of every level then loads (All) and frees without a crash
// or a read past the file. The file is read from disk, as the program reads it.
#include "appframework/documents/KCCompiledFileManager.h"
#include "itemframework/items/KObserverManager.h"
#include "itemframework/items/KUniqueIDManager.h"
#include "mapengine/mapdata/DMDCompiledFile.h"
#include "mapengine/mapdata/KDMO.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "tests/fuzz/FuzzFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

void LoadEverything(TKC* Item)
{
    for (int32_t i = 0; i < Item->GetCount(); ++i) {
        TKCItem* c = Item->GetItem(i);
        auto* dmo = dynamic_cast<TKDMO*>(c);
        if (!dmo) {
            if (TKC* cc = c->AsContainer())
                LoadEverything(cc);
            continue;
        }
        std::istream* s = nullptr;
        int64_t base = 0;
        bool owned = false;
        if (dmo->OpenCellStream(s, base, owned)) {
            dmo->LoadCells({}, *s, base, 1.0, true);
            if (owned)
                delete s;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string dir = std::string(FuzzFolder()) + "/";
    if (FILE* f = std::fopen((dir + "f.cme").c_str(), "wb")) {
        if (Size)
            std::fwrite(Data, 1, Size, f);
        std::fclose(f);
    }
    auto* manager = KAccessInstance<TKCCompiledFileManager, TDMDCompiledFileManager>(1);
    {
        auto root = NewItem<TKDMORoot>(nullptr, -1, "Map");
        TDMDCompiledFile probe;
        std::vector<std::string> names;
        if (probe.Load(dir + "f.cme"))
            for (int32_t i = 1; i <= probe.GetEntryCount(); ++i)
                names.push_back(probe.GetEntryName(i));
        probe.Unload();
        // A layer for every entry name, so that every entry is bound.
        for (const std::string& n : names) {
            auto* l = static_cast<TKDMOLayer*>(root->AddChild(TKDMOLayer::ClassInfo.ClassCode()));
            l->SetFileName(n);
        }
        manager->AddSearchDir(dir);
        manager->AddRef("f.cme", false);
        manager->AddClient(root.get());
        manager->Refresh(true);
        LoadEverything(root.get());
        const TKMapRect far{-5, -5, -5, -5};
        TKMapRectList views{&far};
        for (int32_t i = 0; i < root->GetCount(); ++i)
            if (auto* l = dynamic_cast<TKDMOLayer*>(root->GetItem(i)))
                for (int32_t j = 0; j < l->GetCount(); ++j)
                    if (auto* d = dynamic_cast<TKDMO*>(l->GetItem(j)))
                        d->FreeCellsOutside(&views, false, 1.0);
        manager->CloseAll();
        manager->RemoveRef("f.cme");
        delete manager;
    }
    TKObserverManager::ReleaseInstance();
    TKUniqueIDManager::ReleaseInstance();
    std::remove((dir + "f.cme").c_str());
    return 0;
}
