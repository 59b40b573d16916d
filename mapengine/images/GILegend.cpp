/*
 * Lists a tree of geo-referenced images as fold groups and tick buttons, and turns clicks into
 * changes to the items and repaints of the map view. BuildPanel puts a raw item pointer into each
 * button's UserData and the click handlers take it back through BoundTo, so the panel has to be
 * rebuilt before listed items are deleted. Ticking on paints over the buffer as it stands, while
 * ticking off has the map drawn afresh first. A click on an image's name loads the property form,
 * runs it modally and stores the values only when it is accepted.
 */
#include "mapengine/images/GILegend.h"

#include "appframework/settingspanel/KCSPDisplayItems.h"
#include "appframework/settingspanel/KCSPGroups.h"
#include "appframework/settingspanel/KCSPItemKinds.h"
#include "itemframework/items/KCTraveler.h"
#include "mapengine/view/KMOMapper.h"
#include "platform/widgets/Screen.h"

#include <vector>

namespace {

// The hourglass for the length of a scope, on every way out.
class THourglass {
public:
    // The old cursor is saved in the initialiser, before the body replaces it; nested scopes
    // therefore restore in the right order.
    THourglass() : FSaved(GetScreenCursor()) { SetScreenCursor(crHourGlass); }
    ~THourglass() { SetScreenCursor(FSaved); }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;

private:
    TCursor FSaved;
};

// UserData is a void pointer, so the cast checks nothing: T must be the very type BuildPanel
// stored for that button.
template <class T> T* BoundTo(TKCSPDisplayItem* Button)
{
    return Button ? static_cast<T*>(Button->UserData) : nullptr;
}

} // namespace

void LoadGeoImagePropForm(TGIPropForm* Form, TKGeoImage* Image)
{
    if (!Form || !Image)
        return;
    Form->SetGeoImage(Image);
    Form->setWindowTitle(QString::fromUtf8(Image->GetName().c_str()));
    Form->SetOptions(Image->GetImageOptions());
    Form->SetShow(Image->GetShow());
    Form->SetOptimise(Image->GetOptimizeForSpeed());
    Form->SetShowScale(Image->GetShowScale());
    Form->SetEndShowScale(Image->GetEndShowScale());
    Form->SetGrayscale(Image->GetGrayScale());
    Form->SetSourceFile(Image->GetSourceFile());
    Form->SetShowAuto(Image->GetShowAuto());
}

// The setters return early on an equal value, so accepting an unchanged form sends no notices and
// keeps the loaded directory.
void StoreGeoImagePropForm(TGIPropForm* Form, TKGeoImage* Image)
{
    if (!Form || !Image)
        return;
    Image->SetShow(Form->GetShow());
    Image->SetOptimizeForSpeed(Form->GetOptimise());
    Image->SetShowScale(Form->GetShowScale());
    Image->SetEndShowScale(Form->GetEndShowScale());
    Image->SetGrayScale(Form->GetGrayscale());
    Image->SetSourceFile(Form->GetSourceFile());
    Image->SetShowAuto(Form->GetShowAuto());
}

TGILegend::TGILegend(QWidget* Owner)
    : TKCSettingsPanel(Owner), Traveler(std::make_unique<TKCFastTraveler>(nullptr))
{
}

// Defined here because the header only forward-declares TKCFastTraveler, and unique_ptr needs the
// complete type to delete it.
TGILegend::~TGILegend() = default;

void TGILegend::SetImageRoot(TKGeoImages* Root)
{
    if (Root == ImageRoot)
        return;
    ImageRoot = Root;
    BuildPanel();
    Invalidate();
}

void TGILegend::BuildPanel()
{
    TKCSPDisplayItems& items = Items();
    // Both switches are undone by hand at the end, so a return added in between would leave the
    // panel suspended.
    SetAutoRefresh(false);
    items.SetSuspended(true);
    items.Clear();
    // levels[n] is the inner group of the folder last met at level n, which works because a folder
    // is visited before its contents. With the root at depth 0, base is 1: a folder at depth 1 has
    // level 0, and an image at depth 2 has level 1 and goes into levels[0].
    std::vector<TKCSPDisplayItemGroup*> levels;
    const int32_t base = ImageRoot ? ImageRoot->GetDepth() + 1 : 0;
    for (Traveler->Start(ImageRoot); !Traveler->IsDone(); Traveler->Next()) {
        TKCItem* item = Traveler->GetCurrent();
        const int32_t level = item->GetDepth() - base;
        TKCSPDisplayItemGroup* parent =
            level >= 1 && int32_t(levels.size()) >= level ? levels[size_t(level - 1)] : nullptr;
        if (auto* folder = dynamic_cast<TKGeoImageFolder*>(item)) {
            TKCSPDisplayItemGroup* fold =
                items.AddFoldGroup(parent, 19, folder->GetName(), 10, true, "");
            if (folder->GetCount() > 1) {
                TKCSPDICheckedBtn* show = items.AddCheckButton(
                    fold, "Show", [this](TKCSPDisplayItem* B) { FolderShowClick(B); },
                    folder->GetShow(), 17, 12, false, "");
                show->UserData = folder;
            }
            TKCSPDisplayItemGroup* inner = level == 0 ? items.AddGroup(fold, 0, 5, 0, 2, 2, "")
                                                      : items.AddGroup(fold, 0, 5, 0, 0, 0, "");
            // A negative level turned into size_t would index far outside the vector.
            if (level < 0)
                continue;
            if (size_t(level) >= levels.size())
                levels.resize(size_t(level) + 1, nullptr);
            levels[size_t(level)] = inner;
        } else if (auto* image = dynamic_cast<TKGeoImage*>(item)) {
            TKCSPDICheckedBtn* button = items.AddCheckButton(
                parent, image->GetName(), [this](TKCSPDisplayItem* B) { ImageClick(B); },
                image->GetShow(), 17, 12, true, "");
            button->OnCheck = [this](TKCSPDisplayItem* B) { ImageShowClick(B); };
            button->UserData = image;
        }
    }
    items.SetSuspended(false);
    items.Notify(&items, cfLoaded);
    SetAutoRefresh(true);
}

void TGILegend::LoadPropForm(TKGeoImage* Image)
{
    if (PropertyForm)
        LoadGeoImagePropForm(PropertyForm, Image);
}

void TGILegend::StorePropForm(TKGeoImage* Image)
{
    if (PropertyForm)
        StoreGeoImagePropForm(PropertyForm, Image);
}

void TGILegend::RedrawImages(TKGeoImage* Image)
{
    if (!ImageRoot || !MapView)
        return;
    THourglass hourglass;
    TCanvas* buffer = MapView->GetBufferCanvas();
    if (!buffer)
        return;
    double covered = 0;
    // Draw also returns true when it met no image at all, with covered still 0; the second test
    // spares the view a repaint then.
    if (ImageRoot->Draw(0, *buffer, MapView->GetClientRect(), MapView->GetViewRect(),
                        MapView->GetScale(), covered, OnResolvePath, Image) &&
        covered > 0) {
        // The images have just been painted over these objects in the buffer, so they must be
        // drawn again before the view shows it.
        MapView->RedrawDrawnObjects(buffer, true);
        MapView->Invalidate();
    }
}

void TGILegend::RedrawAfterHiding()
{
    if (!ImageRoot || !MapView || !MapView->GetBufferCanvas())
        return;
    MapView->MarkBufferDirty();
    // repaint paints at once, where update would only queue the work and the fresh map would then
    // land on top of the images drawn next.
    if (MapView->isVisible())
        MapView->repaint();
    RedrawImages(nullptr);
}

void TGILegend::FolderShowClick(TKCSPDisplayItem* Sender)
{
    auto* folder = BoundTo<TKGeoImageFolder>(Sender);
    auto* tick = dynamic_cast<TKCSPDICheckedBtn*>(Sender);
    if (!folder || !tick)
        return;
    // Only the folder's own flag changes; the images inside keep theirs and come back as they
    // were.
    folder->SetShow(tick->GetChecked());
    if (tick->GetChecked())
        RedrawImages(nullptr);
    else
        RedrawAfterHiding();
}

void TGILegend::ImageShowClick(TKCSPDisplayItem* Sender)
{
    auto* image = BoundTo<TKGeoImage>(Sender);
    auto* tick = dynamic_cast<TKCSPDICheckedBtn*>(Sender);
    if (!image || !tick)
        return;
    image->SetShow(tick->GetChecked());
    if (image->GetShow())
        RedrawImages(image);
    else
        RedrawAfterHiding();
}

void TGILegend::ImageClick(TKCSPDisplayItem* Sender)
{
    auto* image = BoundTo<TKGeoImage>(Sender);
    if (!image || !PropertyForm)
        return;
    LoadPropForm(image);
    // 1 is QDialog::Accepted; any other result drops the edits.
    if (PropertyForm->exec() == 1)
        StorePropForm(image);
}
