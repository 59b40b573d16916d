// The commands of the application control that add objects, split and copy the map, save the
// user's objects, show the geo images and connect the GPS.

#include "product/app/PDAppControl.h"

#include "appframework/documents/KCFileIOManager.h"
#include "appframework/paint/KHiddenCanvas.h"
#include "appframework/paint/KMOInterfaces.h"
#include "databrowser/mainwindow/KCAppMainForm.h"
#include "gps/GPSUnits.h"
#include "gps/PDGPSPropertiesForm.h"
#include "itemframework/records/KCRecord.h"
#include "mapengine/geometry/KShapeRecord.h"
#include "mapengine/legend/KIconSelectForm.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "mapengine/view/KMOIconMapper.h"
#include "mapengine/view/KMONavInteractors.h"
#include "platform/core/ModalResult.h"
#include "platform/graphics/Bitmap.h"
#include "platform/widgets/MessageDialogs.h"
#include "product/app/PDArtwork.h"
#include "product/app/PDDataModules.h"
#include "product/app/PDFormControler.h"
#include "product/app/PDManager.h"
#include "product/data/PDIconPoint.h"
#include "product/data/PDUserMapObjs.h"
#include "product/forms/PDCompMapForm.h"
#include "product/maps/PDGeoImages.h"
#include "product/maps/PDMapComposite.h"
#include "routing/PDRouteClasses.h"

#include <QCheckBox>
#include <QLayout>
#include <QSplitter>
#include <exception>

namespace {

// The width in pixels that each side keeps: the split map gets it as its minimum width, and
// LimitSplitMapWidth leaves as much for the main map.
constexpr int32_t SplitterMinSize = 150;
constexpr int32_t SplitterWidth = 2;

} // namespace

// ---- adding objects

// Runs Make inside Root's update bracket, which is closed on every way out. A failure, in the
// making or in the notifications the closing sends, is told; the command then stops.
template <class F> static TKMO* AddInBracket(TKObservedItem* Root, F&& Make)
{
    TKMO* made = nullptr;
    std::string failure;
    Root->BeginUpdate();
    try {
        made = Make();
    } catch (const std::exception& E) {
        failure = E.what();
    }
    // The closing has its own try, so it runs after a failed making too. When both throw, the text
    // of the making is the one told, since it came first.
    try {
        Root->EndUpdate();
    } catch (const std::exception& E) {
        if (failure.empty())
            failure = E.what();
    }
    if (failure.empty())
        return made;
    // A null result does not prove that nothing was added: if the closing threw, the object may
    // already stand under Root. The callers then leave selection and map mode as they were.
    ShowError(failure);
    return nullptr;
}

// A new object becomes the whole selection (which opens the properties window) and the map
// takes the mode that shapes it.
static void StartNewObject(TPDAppControl& Control, TKMO* Object, uint8_t Mode)
{
    if (!Object)
        return;
    // The selection comes first: SetInteractorMode tells the properties window of the new mode,
    // and it can do so only once that window exists.
    Control.Selection->Select(Object, false);
    Control.SetInteractorMode(Mode);
}

// Kind 2 makes a line and kind 1, in AddShape, an area. Both go on in mode 1, where
// SetInteractorMode puts AddPointInteractor on the map, so the new object starts without points
// and gets them from the user.
void TPDAppControl::AddLine()
{
    TPDManager* manager = GetDataManager();
    StartNewObject(*this,
                   AddInBracket(manager->GetUserMapObjs(), [&] { return manager->AddLine(2); }), 1);
}

void TPDAppControl::AddShape()
{
    TPDManager* manager = GetDataManager();
    StartNewObject(*this,
                   AddInBracket(manager->GetUserMapObjs(), [&] { return manager->AddLine(1); }), 1);
}

// Leaves the selected line untouched and makes a second line that starts at its last point and has
// its style. With no selection, several objects, or an object that is not a single line part, it
// does the same as AddLine.
void TPDAppControl::ExtendLine()
{
    TKMO* selected = Selection->GetCount() == 1 ? Selection->GetContainer(0)->GetMapObject()
                                                : nullptr;
    TKMapPoint first, last;
    uint32_t used = 0;
    const TKShapeRecord* rec = selected ? selected->GetMapData(used) : nullptr;
    // The order of the tests matters: the record is checked for null before its parts are counted,
    // and part 1 must be a line (kind 2) before its ends are read. The point last holds a usable
    // value only when GetLinePartEnds returned more than 0.
    const bool extendable = rec && ShapePartCount(rec) == 1 && GetShapePartKind(rec, 1) == 2 &&
                            GetLinePartEnds(rec, used, selected->GetPointEncoding(), 1, first,
                                            last) > 0;
    if (!extendable) {
        AddLine();
        return;
    }
    TPDManager* manager = GetDataManager();
    TKMO* line = AddInBracket(manager->GetUserMapObjs(), [&]() -> TKMO* {
        TPDPolyMapObj* made = manager->AddLine(2);
        // The style, not the show flags.
        made->CopyStyleFrom(selected, false);
        // For a selected line through A, B and C the new line begins with C, so the points the
        // user adds next carry on from there.
        made->AddPoint(last);
        return made;
    });
    StartNewObject(*this, line, 1);
}

void TPDAppControl::AddText()
{
    if (!MainMap)
        return;
    TPDManager* manager = GetDataManager();
    const TKMapRect view = MainMap->GetViewRect();
    // The text is put in the middle of the present view with a twentieth of the view's height: in
    // a view 20000 map units high it gets 1000. It thus has the same proportion to the view at any
    // zoom.
    TKMO* text = AddInBracket(manager->GetUserMapObjs(), [&] {
        return manager->AddText(MapRectCenter(view), MapRectHeight(view) / 20);
    });
    // Mode 5 is the move tool: a text or icon is complete when made and needs only to be put in
    // its place, unlike a line, which needs points.
    StartNewObject(*this, text, 5);
}

void TPDAppControl::AddIcon()
{
    if (!MainMap)
        return;
    TPDManager* manager = GetDataManager();
    const TKMapRect view = MainMap->GetViewRect();
    // The bracket is on the icon points, not on the user map objects, because that is the root the
    // new icon goes under.
    TKMO* icon = AddInBracket(manager->GetIconPoints(), [&] {
        return manager->AddIcon(MapRectCenter(view), 1000, CurrentIcon);
    });
    StartNewObject(*this, icon, 5);
}

// Chains the legs of a route: the new leg starts where the last one ends. If there is no leg yet,
// or the last has no points, the new leg starts empty.
void TPDAppControl::AddRouteLeg()
{
    TPDRoutes* routes = GetDataManager()->GetRoutes();
    bool hasStart = false;
    TKMapPoint start;
    // The end point is taken before AddChild runs; afterwards the last item could be the new,
    // empty leg itself.
    if (routes->GetCount() > 0)
        if (auto* last = dynamic_cast<TPDRoute*>(routes->GetItem(routes->GetCount() - 1))) {
            const std::vector<TKMapPoint> points = last->GetPoints();
            if (!points.empty()) {
                start = points.back();
                hasStart = true;
            }
        }
    TKMO* leg = AddInBracket(routes, [&]() -> TKMO* {
        auto* made = dynamic_cast<TPDRoute*>(routes->AddChild(TPDRoute::ClassInfo.ClassCode()));
        if (made && hasStart)
            made->AddPoint(start);
        // A null here, when the child is not a route, is no failure and gives no message;
        // StartNewObject then does nothing.
        return made;
    });
    StartNewObject(*this, leg, 1);
}

// ---- the split map

void TPDAppControl::ToggleSplitMap()
{
    // SplitMap serves as the open flag. Closing puts the main map back into the holder's layout in
    // place of the splitter; opening does the reverse and then sets up a second map beside it.
    if (SplitMap) {
        QWidget* holder = SplitSplitter->parentWidget();
        // The split map is disconnected while it still exists; it is destroyed further down
        // together with the splitter.
        SplitMap->DisconnectAppControl();
        if (holder && holder->layout())
            delete holder->layout()->replaceWidget(SplitSplitter, MainMap);
        // Qt hides a widget when its parent changes, so the main map has to be shown again, here
        // and after it moves into the splitter.
        MainMap->show();
        // Deleting a widget deletes its children. The main map must be back under the holder by
        // now, or it would go too; the split map is still a child and goes with the splitter,
        // which is why its pointer is cleared without a delete.
        delete SplitSplitter;
        SplitSplitter = nullptr;
        SplitMap = nullptr;
        MainMap->Invalidate();
        return;
    }
    QWidget* holder = MainMap ? MainMap->parentWidget() : nullptr;
    if (!TKAppControl::MainForm || !holder || !holder->layout())
        return;
    const int32_t width = holder->width();
    auto* splitter = new QSplitter(Qt::Horizontal, holder);
    splitter->setObjectName("SplitSplitter");
    splitter->setHandleWidth(SplitterWidth);
    splitter->setChildrenCollapsible(false);
    // The splitter takes the main map's place in the layout before the main map moves into it, so
    // the position is kept. replaceWidget hands over the old layout item, which the caller has to
    // delete.
    delete holder->layout()->replaceWidget(MainMap, splitter);
    splitter->addWidget(MainMap);
    auto* split = new TKMOIconMapper(splitter);
    split->setObjectName("SplitMap");
    split->setMinimumWidth(SplitterMinSize);
    splitter->addWidget(split);
    // The two sizes and the handle add up to the holder's width: for 1001 pixels the split map
    // gets 500 and the main map 1001 - 500 - 2 = 499.
    splitter->setSizes({width - width / 2 - SplitterWidth, width / 2});
    MainMap->show();
    SplitSplitter = splitter;
    SplitMap = split;

    if (auto* form = dynamic_cast<TKCAppMainForm*>(TKAppControl::MainForm))
        split->ConnectAppControl(form->PanelHost());
    split->AssignSettings(MainMap);
    split->SetShowScale(MainMap->GetShowScale());
    split->SetIcons(&IconImages.GetImages());
    SetupMapperDefaults(split);
    // Settings, icons and limits are in place before this call, because it ends by loading the
    // first view.
    SetupMapperLayers(split, MainMap->GetViewRect());
    // These are the interactors of the main map, not copies. A change to
    // PanZoomInteractor->UseLeftButton, which SetInteractorMode makes, therefore acts on the split
    // map as well.
    if (NavigatorType == 1)
        split->Interaction()->AddInteractor(SimpleZoomPan, -1);
    else
        split->Interaction()->AddInteractor(PanZoomInteractor, -1);
    split->show();
}

// Goes one way: the split map takes the view of the main map, which stays as it is.
void TPDAppControl::AlignSplitMap()
{
    if (SplitMap && MainMap)
        SplitMap->SetViewRect(MainMap->GetViewRect(), true, true);
}

// Keeps the main map from being squeezed out. In a form 600 pixels wide with a handle of 2 and a
// split map of 500, the main map would have 98, less than 150, so the split map is cut to 600 -
// 150 - 2 = 448.
void TPDAppControl::LimitSplitMapWidth()
{
    if (!SplitMap || !SplitSplitter || !TKAppControl::MainForm)
        return;
    const int32_t total = TKAppControl::MainForm->width();
    const int32_t handle = SplitSplitter->handleWidth();
    if (total - SplitMap->width() - handle >= SplitterMinSize)
        return;
    // In a form narrower than 152 pixels with a handle of 2 the difference is negative; the split
    // map's share is then 0.
    const int32_t split = std::max(total - SplitterMinSize - handle, 0);
    SplitSplitter->setSizes({SplitSplitter->width() - split - handle, split});
}

// ---- the clipboard

void TPDAppControl::CopyMapExecute()
{
    if (!MainMap)
        return;
    TKHiddenCanvas* hidden = MainMap->GetHiddenCanvas();
    const int32_t w = MainMap->Width(), h = MainMap->Height();
    if (hidden && w > 0 && h > 0) {
        // The map is drawn anew into the hidden canvas, at the size of the map widget, rather than
        // taken from the screen.
        hidden->EnsureSize(w, h, true);
        TBitmap& bitmap = hidden->GetBitmap();
        MainMap->DrawContent(&bitmap.Canvas(), TRect(0, 0, w, h));
        bitmap.Dormant();
        // A bitmap that could not be made at the full size must not reach the clipboard as a
        // partial map; it falls through to the error message.
        if (!bitmap.Empty() && bitmap.Image().width() == w && bitmap.Image().height() == h) {
            SetClipboardBitmap(bitmap.Image());
            ShowInformation("Map successfully copied to the clipboard.");
            return;
        }
    }
    ShowError("Failed to copy map to clipboard. Close some applications and try again.");
}

TPDMapComposite* TPDAppControl::GetMapComposite()
{
    // Built on first use and kept. The map view and the roots are set only at that moment, so
    // later calls return the same object with them unchanged.
    if (!MapComposite) {
        MapComposite = std::make_unique<TPDMapComposite>();
        MapComposite->MapView = MainMap;
        if (auto* images = dynamic_cast<TPDDefDataModule*>(GetImageProvider()))
            MapComposite->CountryImages = &images->NZCompSmallImages;
        MapComposite->CountryRect = NZCompCountryRect;
        MapComposite->GeoImagesRoot = GetDataManager()->GetGeoImages();
        // The composite borrows the control's point buffer. The callback holds this, which is
        // valid because the control owns the composite.
        MapComposite->PointBuffer = [this](TPoint*& Buffer, int16_t& Capacity) {
            GetPointBuffer(Buffer, Capacity);
        };
    }
    return MapComposite.get();
}

void TPDAppControl::CompositeExecute()
{
    if (!MainMap)
        return;
    TPDMapComposite* composite = GetMapComposite();
    TPDCompMapForm* form = FormControler->GetCompMapForm();
    // On cancel the composite keeps its earlier settings, since they are copied from the form only
    // after this test.
    if (form->exec() != mrOk)
        return;
    CopyCompMapSettings(*form, *composite);
    const TKMapRect view = MainMap->GetViewRect();
    // The picture does not come back as a result but through the callback, which passes it to
    // CompositeReady. The return value serves only to tell a failure.
    const bool done = composite->Render(
        MapRectCenter(view), MapRectWidth(view), form->ShowSettingsOnMap->isChecked(),
        [this](void*, TPDMapComposite* Sender, TBitmap* Bitmap, TPoint) {
            CompositeReady(Sender, Bitmap);
        },
        nullptr);
    if (!done)
        ShowError(SPDCompositeFailed);
}

void TPDAppControl::CompositeReady(TPDMapComposite*, TBitmap* Bitmap)
{
    if (!Bitmap || Bitmap->Empty())
        return;
    Bitmap->Dormant();
    SetClipboardBitmap(Bitmap->Image());
    ShowInformation("Composite successfully copied to the clipboard.");
}

TKIconSelectForm* TPDAppControl::GetIconSelectForm()
{
    // The form is made once and handed out again on later calls; the images are set at its
    // creation only.
    if (!IconSelectForm) {
        IconSelectForm = std::make_unique<TKIconSelectForm>(TKAppControl::MainForm);
        IconSelectForm->SetImages(&IconImages.GetImages(), false);
    }
    return IconSelectForm.get();
}

// ---- saving, images, GPS

void TPDAppControl::SaveUserData()
{
    TKCFileIOManager* files = GetFileIOManager();
    TKCFileIOManItem* item =
        files ? files->FindItem(GetDataManager()->GetUserMapObjs()) : nullptr;
    if (!item)
        return;
    // A save the user asked for that fails or is refused says so now, not only at the close.
    std::string why = item->SaveRefusal();
    // Save is tried only when nothing refuses it. The text stays empty only on success: a failure
    // without an error of its own gets a general one, so that it is still told.
    if (why.empty() && !item->Save(true, true))
        why = item->GetLastError().empty() ? std::string("the file could not be written.")
                                           : item->GetLastError();
    if (!why.empty())
        ShowError("Your objects could not be saved to \"" + item->GetFileName() + "\": " + why);
}

void TPDAppControl::ImagesExecute()
{
    TPDManager* manager = GetDataManager();
    if (manager && manager->GetGeoImages()->GetCount() > 0)
        LoadOrthoImages(false);
    else
        ShowInformation("You do not have OrthoImages installed. Please see the Preferences (F10) "
                        "section to install OrthoImages.");
}

void TPDAppControl::GPSExecute()
{
    TPDGPSPoints* units = GetDataManager()->GetGPSUnits();
    // The question is put only when no unit is known. Answering no leads to the options, where the
    // user can go on by hand.
    if (units->GetCount() == 0 &&
        !ConfirmYesNo("Do you want to try and automatically connect to a GPS unit?")) {
        FormControler->ShowOptions();
        return;
    }
    // The first unit is used. If there is none, or it is not a TPDGPSPoint, one is added, and only
    // such a new unit gets its StayOnScreen setting here.
    auto* unit = units->GetCount() > 0 ? dynamic_cast<TPDGPSPoint*>(units->GetItem(0)) : nullptr;
    if (!unit) {
        unit = dynamic_cast<TPDGPSPoint*>(units->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
        if (!unit)
            return;
        unit->SetStayOnScreen(false);
    }
    // A unit that is connected or still waiting for its connection is not activated a second time;
    // the command then just shows its properties.
    if (!unit->IsActive() && !unit->IsWaiting())
        unit->SetActive(true);
    FormControler->GetGPSPropertiesForm()->ShowGPSPoint(unit, TPDGPSPropertiesForm::pfBehaviour,
                                                        false);
}
