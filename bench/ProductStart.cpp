// bench-links: product
// Padrel's start on the bundled sample map, from making the main window to the first paint of
// the map (the splash, the documents, the icons and scheme, the six layers, the cells of the
// whole country), in a copy of the program folder with a registry of its own.
//   BM_ProductStart: the product's main window, shown, until its first view has been drawn.
//   BM_ProductStart_engine: the map engine alone: the same layer tree read from "Padrel.ml",
//     bound to the same "Padrel.cme", registered with a bare TKMOMapper of the product map's
//     size, set to the same view and painted.
// Each starts once untimed first, so that what a process does once (fonts, image plugins, the
// heap's growth) falls on neither.
// The figure is the ratio printed after the table (the product's time over the engine's).
#include "appframework/documents/KObjectFile.h"
#include "appframework/paint/PaintPanelHost.h"
#include "bench/BenchApp.h"
#include "mapengine/mapdata/DMDCompiledFile.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/view/KMOIconMapper.h"
#include "platform/system/Registry.h"
#include "product/app/PDAppControl.h"
#include "product/app/PDAppFileCode.h"
#include "product/app/PDFormControlerSettings.h"
#include "product/app/PDMainForm.h"

#include "RatioReporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;

class THost : public IKPaintPanelHost {
public:
    TKHiddenCanvas* GetHiddenCanvas() override { return nullptr; }
    void GetPointBuffer(TPoint*& Buffer, int16_t& Capacity) override
    {
        Buffer = Points.data();
        Capacity = int16_t(Points.size());
    }
    std::vector<TPoint> Points = std::vector<TPoint>(32767);
};

// A copy of the program folder's sample map and a registry that names it, for the whole run.
struct TScene {
    TScene()
    {
        EnsureBenchApplication();
        const fs::path program =
            fs::path(QCoreApplication::applicationDirPath().toStdString()).parent_path();
        char pattern[] = "/tmp/padrel-bench-XXXXXX";
        Dir = fs::path(mkdtemp(pattern));
        fs::copy_file(program / "Padrel.ml", Dir / "Padrel.ml");
        fs::copy_file(program / "Padrel.cme", Dir / "Padrel.cme");
        std::error_code e;
        fs::copy(program / "GeoImages", Dir / "GeoImages", fs::copy_options::recursive, e);
        SetRegistryFile(HKEY_CURRENT_USER, (Dir / "user.ini").string());
        SetRegistryFile(HKEY_LOCAL_MACHINE, (Dir / "machine.ini").string());
        TRegistry machine(HKEY_LOCAL_MACHINE);
        machine.OpenKey("\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Padrel", true);
        machine.WriteString("Path", Dir.string());
        // A user who has started Padrel before: no preferences dialog in the way.
        MarkFirstStartDone("Software\\Korvel Software\\Padrel\\1.00\\Defaults\\");
    }
    ~TScene()
    {
        std::error_code e;
        fs::remove_all(Dir, e);
    }
    fs::path Dir;
    QSize MapSize{760, 480};
};

TScene& Scene()
{
    static TScene S;
    return S;
}

template <class F> void PumpUntil(F&& Done)
{
    QElapsedTimer t;
    t.start();
    while (!Done() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

std::unique_ptr<TPDMainForm> StartProduct()
{
    std::unique_ptr<TPDMainForm> form(KCreateMainForm<TPDMainForm>());
    form->show();
    PumpUntil([&] {
        return form->MainMap->GetRegisteredCount() == 6 && !form->MainMap->IsViewChangePending();
    });
    return form;
}

void BM_ProductStart(benchmark::State& State)
{
    TScene& S = Scene();
    StartProduct().reset();
    for (auto _ : State) {
        std::unique_ptr<TPDMainForm> form = StartProduct();
        State.PauseTiming();
        S.MapSize = form->MainMap->size();
        State.counters["drawn"] = form->MainMap->GetDrawContext().DrawnCount;
        form.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_ProductStart)->Unit(benchmark::kMillisecond)->Iterations(10);

// The bare engine's start: the tree read, bound to the compiled file, registered and painted.
struct TEngineStart {
    TEngineStart(TScene& S, THost& Host)
    {
        Root = NewItem<TKDMORoot>(nullptr, -1, "Dynamic Map Root");
        LoadItemFromFileName(Root.get(), PDAppFileCode, 0, TKDMORoot::ClassInfo.ClassCode(), true,
                             false, (S.Dir / "Padrel.ml").string(), false);
        auto* files = static_cast<TDMDCompiledFileManager*>(
            KAccessInstance<TKCCompiledFileManager, TDMDCompiledFileManager>(1));
        files->AddSearchDir(S.Dir.string());
        files->AddRef("Padrel.cme", false);
        files->AddClient(Root.get());
        files->Refresh(false);
        Map = std::make_unique<TKMOMapper>();
        Map->resize(S.MapSize);
        Map->ConnectAppControl(Host);
        Map->SetBuffered(true);
        Map->SetShowScale(true);
        Map->RegisterLayer(Root.get(), "DMD", uint8_t(-1), false, false, nullptr, true, 0);
        bool drawn = false;
        Map->OnViewDrawn = [&drawn](TKMOMapper*) { drawn = true; };
        Map->show();
        Map->SetViewRect(CountryExtent, true, true);
        PumpUntil([&] { return drawn; });
        Map->OnViewDrawn = nullptr;
    }
    ~TEngineStart()
    {
        Map->UnregisterAll();
        Map.reset();
        Root.reset();
        delete TKCCompiledFileManager::AccessInstance(0);
    }
    std::unique_ptr<TKDMORoot> Root;
    std::unique_ptr<TKMOMapper> Map;
};

void BM_ProductStart_engine(benchmark::State& State)
{
    TScene& S = Scene();
    THost host;
    std::make_unique<TEngineStart>(S, host).reset();
    for (auto _ : State) {
        auto start = std::make_unique<TEngineStart>(S, host);
        State.PauseTiming();
        State.counters["drawn"] = start->Map->GetDrawContext().DrawnCount;
        start.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_ProductStart_engine)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

RATIO_BENCHMARK_MAIN("engine")
