// What a click or a resting cursor shows about a map object: the hint of described objects, the
// popups of map data and of the user's own objects with their commands, and the reaction to a
// change of the selection.

#include "product/app/PDAppControl.h"

#include "gps/GPSPlottedLine.h"
#include "mapengine/geometry/KPolygonMath.h"
#include "mapengine/geometry/KShapeEdit.h"
#include "mapengine/geometry/KShapeRecord.h"
#include "mapengine/geometry/KUnits.h"
#include "mapengine/legend/DMOLegend.h"
#include "mapengine/legend/KDMOLegendCategory.h"
#include "mapengine/mapdata/KDMO.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/objects/KDescribedMO.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "mapengine/view/KCIconHintWindow.h"
#include "mapengine/view/KMOIconMapper.h"
#include "platform/core/QtText.h"
#include "platform/widgets/HintWindow.h"
#include "platform/widgets/MenuItems.h"
#include "platform/widgets/MessageDialogs.h"
#include "product/app/PDFormControler.h"
#include "product/app/PDManager.h"
#include "product/app/PDMapHoverControler.h"
#include "product/app/PDPopupMenus.h"
#include "product/app/PDPositions.h"
#include "product/data/PDUserMapObjs.h"
#include "product/forms/PDDMOPropForm.h"
#include "product/forms/PDGenToolsForm.h"
#include "product/forms/PDUserObjPropForm.h"
#include "product/search/ParcelInfo.h"

#include <QAction>
#include <QCursor>
#include <QMainWindow>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace {

// Shown when one of the three detail files is not on disk, while NoParcelInfoMessage is for a
// lookup in present files that finds nothing.
constexpr const char* NoParcelFilesMessage =
    "This feature requires that the appelation detail files are located on your local drive. "
    "Please use the Copy Map Data to Local Drive function (Preferences (F10) - Optimize) to "
    "copy the files to your local drive.";
constexpr const char* NoParcelInfoMessage = "No additional information available for this item.";
constexpr const char* SplitQuestion =
    "Are you sure you want to split the line into two lines at the selected point?";

bool IsFile(const std::string& Path)
{
    // With the error code overload a path that is absent or cannot be read gives false instead of
    // throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(Path, ec);
}

// The nearest layer holding Object.
TKDMOLayer* LayerOf(TKCItem* Object)
{
    // The walk goes up the owners and passes over Object itself, so a layer given as Object yields
    // the layer around it, or null when there is none.
    for (TKCItem* item = Object; item; item = item->GetOwner())
        if (auto* layer = dynamic_cast<TKDMOLayer*>(item); layer && item != Object)
            return layer;
    return nullptr;
}

// Decides both whether "More Information..." is shown and whether its command goes on. An object
// outside any layer gives false.
bool StoresObjectNumbers(TKMO* Object)
{
    TKDMOLayer* layer = LayerOf(Object);
    return layer && layer->GetHasBuiltInIDs();
}

// A heading shows a name, "&" and all.
void SetActionCaption(QAction* Action, const std::string& Name)
{
    if (Action)
        Action->setText(ToQString(NameInCaption(Name)));
}

} // namespace

// Works in two passes: the lines are joined with CR LF, then each break is judged by the character
// before it. For the name "Hut" and the lines "Open all year.", "Eight", "bunks" the result is
// "Hut", a break, "Open all year.", a break, "Eight bunks".
std::string DescribedObjectText(const std::string& Name, const TStringList* Description)
{
    // Without description lines the name stands alone, with no line break after it.
    if (!Description || Description->Count() == 0)
        return Name;
    std::string lines;
    for (int32_t i = 0; i < Description->Count(); ++i)
        lines += (i ? "\r\n" : "") + (*Description)[i];
    // A full stop at the end of a line keeps its break; any other break becomes a blank.
    std::string joined;
    for (size_t i = 0; i < lines.size();) {
        // At the last character compare sees a piece of one character, which cannot equal the
        // pair, so the character is copied as it is.
        if (lines.compare(i, 2, "\r\n") == 0) {
            // The test looks at the text built so far, so of two breaks in a row after a full stop
            // the first is kept and the second, now following a line feed, becomes a blank.
            joined += (!joined.empty() && joined.back() == '.') ? "\r\n" : " ";
            i += 2;
        } else {
            joined += lines[i++];
        }
    }
    return Name + "\r\n" + joined;
}

// ---- clicks

void TPDAppControl::MapObjectClicked(TKMOMapSelect*, TKMO* Object, int32_t Part,
                                     TShiftState Shift, int32_t X, int32_t Y)
{
    // "Show Map Info On Click" governs every object; icons may still pass on their own switch.
    if (!ShowMapInfoOnClick && (!ShowIconInfoOnClick || !dynamic_cast<TKDescribedMO*>(Object)))
        return;
    ObjectChosen(Object, Part, Shift, X, Y);
}

// No switch is asked here, but Shift is handed on, so a cursor resting with Shift held selects a
// user's object just as a click does.
void TPDAppControl::MapObjectClicked(PDMapHoverControler*, TKMO* Object, int32_t Part,
                                     TShiftState Shift, int32_t X, int32_t Y)
{
    ObjectChosen(Object, Part, Shift, X, Y);
}

void TPDAppControl::ObjectChosen(TKMO* Object, int32_t Part, TShiftState Shift, int32_t X,
                                 int32_t Y)
{
    // Shift selects the user's own objects and returns before ShowObjectInfo, so the Clicked
    // fields keep their earlier values. Map data cannot be selected this way and gets its popup
    // with or without Shift.
    if (Object && !dynamic_cast<TKDMO*>(Object) && (Shift & ssShift)) {
        Selection->Select(Object, true);
        return;
    }
    ShowObjectInfo(Object, Part, X, Y);
    // The image viewer, while it shows, follows the clicked icon.
    auto* described = dynamic_cast<TKDescribedMO*>(Object);
    // The form is read from its pointer, not asked for through a getter, so a click does not bring
    // the tools window into being.
    TPDGenToolsForm* tools = FormControler ? FormControler->GenToolsForm.get() : nullptr;
    if (described && tools && tools->isVisible() && FormControler->GenToolsPage == gtpImageViewer) {
        const TStringList* files = described->MediaFileList();
        // An icon without media files passes null rather than an empty list.
        tools->SetMediaFiles(files && files->Count() > 0 ? files : nullptr);
    }
}

// Records what was hit, then takes one of three ways: a hint for described objects, the legend
// category's popup for map data, the user object popup for the rest. The popup commands take no
// arguments and read the Clicked fields, so these must be set before a menu opens.
void TPDAppControl::ShowObjectInfo(TKMO* Object, int32_t Part, int32_t X, int32_t Y)
{
    if (!MainMap || !Object)
        return;
    // The map point is kept because the route commands use it later, when the cursor has moved on
    // to the menu.
    MainMap->ScreenToMap({X, Y}, ClickedMapPoint);
    THintWindow* hint = MainMap->GetHintWindow();
    if (hint)
        hint->ReleaseHandle();
    ClickedObject = Object;
    ClickedPart = Part;
    // Cleared first, so that the layer commands, which return on null, cannot act on the category
    // of an earlier click.
    ClickedCategory = nullptr;
    // Hint and popups are placed in screen coordinates, while X and Y are those of the map view,
    // as the conversion above shows.
    const QPoint at = QCursor::pos();

    if (auto* described = dynamic_cast<TKDescribedMO*>(Object)) {
        if (!hint)
            return;
        const std::string text = DescribedObjectText(
            described->GetName(), described->HasDescription() ? described->GetDescription() : nullptr);
        const TRect r = hint->CalcHintRect(600, text);
        // A short name must still leave room for the hint's "Edit..." button.
        int32_t width = r.Width();
        // With a text 40 wide and a button 60 wide the hint becomes 68 wide; a text wider than
        // that keeps its own width.
        if (auto* icons = dynamic_cast<TKCIconHintWindow*>(hint))
            width = std::max(width, icons->ButtonWidth() + 8);
        hint->ActivateHint(Bounds(at.x(), at.y(), width, r.Height()), text);
        return;
    }
    if (dynamic_cast<TKDMO*>(Object)) {
        TKCItem* layer = nullptr;
        ClickedCategory = Legend->FindCategoryOfObject(Object, layer);
        if (!ClickedCategory)
            return;
        SetActionCaption(DMDHeading, ClickedCategory->GetName());
        // The flag is the reverse of the caption: QuickDraw set means the layer is left out while
        // panning or zooming, so the item shows no tick.
        DMDQuickDrawItem->setChecked(!ClickedCategory->QuickDraw);
        DMDMoreInfoItem->setVisible(StoresObjectNumbers(Object));
        // Parts count from 1; zero or a negative value means that no single part was hit, and
        // there is nothing to copy.
        DMDMakeEditableItem->setVisible(ClickedPart > 0);
        // Finding a route needs a start, and NoMapPoint in both coordinates means none was set.
        // FindRouteHereClick relies on this and does not test again.
        DMDFindRouteItem->setEnabled(RouteStart.x != NoMapPoint.x || RouteStart.y != NoMapPoint.y);
        DMDPopup->popup(at);
        return;
    }
    SetActionCaption(UserObjHeading, Object->GetName());
    auto* line = dynamic_cast<TPDPolyMapObj*>(Object);
    UserObjCommentsItem->setVisible(line != nullptr);
    // A negative number means no comments file. Zero is a valid number, so it reads "Edit
    // Comments...".
    if (line)
        SetActionCaption(UserObjCommentsItem,
                         line->GetCommentsID() < 0 ? "Attach Comments..." : "Edit Comments...");
    UserObjPopup->popup(at);
}

// Closes the hint and selects the object that ShowObjectInfo recorded last.
void TPDAppControl::HideObjectInfo(QObject*)
{
    if (MainMap)
        if (THintWindow* hint = MainMap->GetHintWindow())
            hint->ReleaseHandle();
    if (ClickedObject)
        Selection->Select(ClickedObject, false);
}

void TPDAppControl::ShowPositionCopied(TKMOMapSelect*, const std::string& Text)
{
    // The caption is built afresh from the program's title, so a second copied position replaces
    // the first instead of being added to it.
    if (TKAppControl::MainForm)
        TKAppControl::MainForm->setWindowTitle(ToQString(GetTitle() + ": " + Text));
}

void TPDAppControl::SelectionChanged(TMOSelObjContainers* Sender)
{
    if (!FormControler || !Sender)
        return;
    TPDUserObjPropForm* form = FormControler->GetUserObjPropForm();
    // Binding comes before showing, and is done for an empty selection too, so the form does not
    // keep hold of objects no longer selected.
    form->BindSelection(Sender);
    if (Sender->GetCount() > 0)
        form->show();
    else if (form->isVisible())
        form->close();
    if (MainMap)
        MainMap->Invalidate();
    // The user-object trees, while they show, select the object last selected.
    TPDGenToolsForm* tools = FormControler->GenToolsForm.get();
    if (Sender->GetCount() > 0 && tools && tools->isVisible() &&
        FormControler->GenToolsPage == gtpUserObjects)
        if (TMOSelObjContainer* last = Sender->GetContainer(Sender->GetCount() - 1))
            tools->FollowSelection(last->GetMapObject());
}

// ---- the popups

void TPDAppControl::BuildDMDPopupMenu()
{
    // The cast is unchecked: DMDPopup must already hold a TPDPopupMenu. This must run before the
    // first click on map data, since ShowObjectInfo uses the items without testing them. The
    // heading's text is a filler that each opening replaces.
    auto* menu = static_cast<TPDPopupMenu*>(DMDPopup.get());
    DMDHeading = menu->AddHeading("DMD Category Name");
    menu->addAction("Change Display Properties...", [this] { ChangeDisplayPropertiesClick(); });
    DMDQuickDrawItem = menu->addAction("Show while Panning/Zooming", [this] { QuickDrawClick(); });
    DMDQuickDrawItem->setCheckable(true);
    menu->addAction("Hide Layer", [this] { HideLayerClick(); });
    menu->addSeparator();
    DMDMoreInfoItem = menu->addAction("More Information...", [this] { MoreInformationClick(); });
    DMDMakeEditableItem = menu->addAction("Make Editable", [this] { MakeEditableClick(); });
    TPDPopupMenu* route = menu->AddSubmenu("Automatic Route Solving");
    DMDStartRouteItem = route->addAction("Start Route Here", [this] { StartRouteHereClick(); });
    DMDFindRouteItem =
        route->addAction("Find Best Route to Here", [this] { FindRouteHereClick(); });
}

void TPDAppControl::BuildUserObjPopupMenu()
{
    // The same conditions hold as for the map data popup: the menu must exist as a TPDPopupMenu,
    // and the items must be made before ShowObjectInfo needs them.
    auto* menu = static_cast<TPDPopupMenu*>(UserObjPopup.get());
    UserObjHeading = menu->AddHeading("UserObj Category Name");
    UserObjEditItem = menu->addAction("Edit...", [this] { EditUserObjectClick(); });
    UserObjCommentsItem = menu->addAction("Comments", [this] { CommentsClick(); });
}

void TPDAppControl::ChangeDisplayPropertiesClick()
{
    if (!ClickedCategory || !FormControler)
        return;
    // The legend is given the property form before it is told to edit, since EditCategory receives
    // the category alone.
    Legend->SetPropertyForm(FormControler->GetDMOPropForm());
    Legend->EditCategory(ClickedCategory);
}

void TPDAppControl::HideLayerClick()
{
    if (!ClickedCategory)
        return;
    ShowMessageOnce("Hide Map Layer",
                    "To show this layer in the future use the Map Legend window or simply reload "
                    "a Map Color Scheme.",
                    "Show DMD Hide Message", 300);
    // The flag changes first, because the button and the map are then both brought into line with
    // the category's new state.
    ClickedCategory->Visible = false;
    Legend->UpdateButton(ClickedCategory);
    Legend->ApplyCategory(ClickedCategory, true, true);
}

void TPDAppControl::QuickDrawClick()
{
    if (!ClickedCategory)
        return;
    // Tested before the flag is turned over, so the warning about speed comes when the layer is
    // being switched on for panning, not when it is switched off.
    if (ClickedCategory->QuickDraw)
        ShowMessageOnce("Show Layer while Panning/Zooming",
                        "Showing certain layers (e.g. Shaded contours) while zooming/panning "
                        "impacts on rendering speed - if zooming/panning becomes to slow, simply "
                        "turn Show while Panning/Zooming off for these layers.",
                        "Show DMD Quickdraw Message", 350);
    ClickedCategory->QuickDraw = !ClickedCategory->QuickDraw;
    Legend->ApplyCategory(ClickedCategory, false, true);
}

void TPDAppControl::MoreInformationClick()
{
    auto* dmo = dynamic_cast<TKDMO*>(ClickedObject);
    // The popup's conditions are checked again here, except that the part is also held to the
    // range from 1 to the record's part count below.
    if (!dmo || ClickedPart <= 0 || !StoresObjectNumbers(dmo))
        return;
    const TKShapeRecord* rec = dmo->GetMapData();
    if (!rec || ClickedPart > ShapePartCount(rec))
        return;
    std::string base;
    TPDManager::GetDCDBPath(base);
    // The name is put straight behind the folder, so the path must end with a separator.
    base += "DcdbApp";
    // All three files must be there before any lookup starts; the first one missing ends the
    // command.
    for (const char* ext : {".dax", ".dai", ".dab"})
        if (!IsFile(base + ext)) {
            ShowError(NoParcelFilesMessage);
            return;
        }
    ParcelInfoLines.Clear();
    if (!GetParcelInfo(base, GetShapePartBuiltInID(rec, ClickedPart), ParcelInfoLines)) {
        ShowMessage(NoParcelInfoMessage);
        return;
    }
    const uint8_t* points = nullptr;
    int32_t count = 0;
    TKPointEncoding encoding = peAbsolute;
    // Stays 0 when the part has no point list, and the area line is then still added. The absolute
    // value is taken so that the direction in which the outline runs does not matter.
    double area = 0;
    if (GetPartPointList(rec, ClickedPart, dmo->GetPointEncoding(), points, count, encoding))
        area = std::fabs(EncodedPolygonArea(points, count, encoding));
    std::string text, unit;
    FormatInDisplayUnit(3, 0, text, area);
    UnitName(3, GetAreaUnit(), unit);
    ParcelInfoLines.Add("Area = " + text + unit);
    std::string message;
    for (int32_t i = 0; i < ParcelInfoLines.Count(); ++i)
        message += (i ? "\n" : "") + ParcelInfoLines[i];
    ShowMessage(message);
}

void TPDAppControl::StartRouteHereClick()
{
    RouteStart = ClickedMapPoint;
    // Redrawing lets the route-start marker appear at its new place.
    if (MainMap)
        MainMap->Invalidate();
}

void TPDAppControl::FindRouteHereClick()
{
    FindBestRoute(RouteStart, ClickedMapPoint);
}

void TPDAppControl::EditUserObjectClick()
{
    // Selecting is all that editing needs here: the change of selection brings up the property
    // form through SelectionChanged.
    if (ClickedObject)
        Selection->Select(ClickedObject, false);
}

void TPDAppControl::CommentsClick()
{
    if (dynamic_cast<TPDPolyMapObj*>(ClickedObject))
        EditComments(ClickedObject);
}

// ---- map data to the user's own objects

void TPDAppControl::MakeEditable(bool WholeObject)
{
    auto* dmo = dynamic_cast<TKDMO*>(ClickedObject);
    TPDManager* manager = GetDataManager();
    if (!dmo || ClickedPart <= 0 || !manager)
        return;
    uint32_t used = 0;
    const TKShapeRecord* rec = dmo->GetMapData(used);
    if (!rec || ClickedPart > ShapePartCount(rec))
        return;
    uint8_t kind = GetShapePartKind(rec, ClickedPart);
    std::vector<uint8_t> record;
    // Only these kinds can be joined into one line, and the result counts as kind 2. Another kind
    // is copied as the clicked part alone, even when the whole object was asked for.
    if (WholeObject && (kind == 2 || kind == 3 || kind == 8)) {
        uint32_t size = 0;
        if (!JoinLineParts(rec, used, dmo->GetPointEncoding(), ClickedPart, record, size, 10))
            return;
        record.resize(std::max<size_t>(record.size(), size));
        kind = 2;
    } else {
        if (!TKDMO::ExtractShapePart(dmo, ClickedPart, record) || record.empty())
            return;
        // The extracted record holds a single part, hence index 1, and its own kind decides what
        // is made. A kind other than 1, 2 or 6 makes nothing.
        kind = GetShapePartKind(reinterpret_cast<const TKShapeRecord*>(record.data()), 1);
    }
    TKMO* made = nullptr;
    if (kind == 1 || kind == 2)
        made = manager->AddLine(kind);
    else if (kind == 6)
        made = manager->AddText({-1, -1}, 100);
    if (!made || !made->AttachMapData(std::move(record), false))
        return;
    // A text is made at the filler position {-1, -1}; its real place comes from the attached
    // shape.
    made->SyncPositionFromShape();
    Selection->Select(made, false);
}

// Cuts the first part at the vertex nearest MapPoint, which both halves keep. With 5 vertices and
// a cut at the third, the new line gets vertices 3, 4 and 5 and the old one keeps 1, 2 and 3.
void TPDAppControl::SplitLineAtPoint(TKMO* Object, const TKMapPoint& MapPoint)
{
    auto* line = dynamic_cast<TPDPolyMapObj*>(Object);
    if (!line || !MainMap || !line->GetOwner())
        return;
    uint32_t used = 0;
    const TKShapeRecord* rec = line->GetMapData(used);
    if (!rec || ShapePartCount(rec) < 1)
        return;
    const uint8_t kind = GetShapePartKind(rec, 1);
    const uint8_t* data = nullptr;
    int32_t n = 0;
    TKPointEncoding encoding = peAbsolute;
    // A line of fewer than three points has no inner vertex to cut at.
    if ((kind != 2 && kind != 3) || !GetPartPointList(rec, 1, peAbsolute, data, n, encoding) ||
        n < 3)
        return;
    std::vector<TKMapPoint> points(static_cast<size_t>(n));
    DecodePoints(data, points.data(), n, encoding);
    TKMapPoint vertex;
    double distance = 0;
    const int32_t b = NearestShapeVertex(rec, 1, MapPoint, vertex, distance);
    // The handle size is in pixels and the distance in map units, so it is divided by the scale: 8
    // pixels at 0.5 pixels per unit allow 16 units.
    const double tolerance = Selection->HandleSize / MainMap->GetScale();
    // Vertices count from 1. At the first or last one a half would be left with a single point, so
    // both ends are refused.
    if (b <= 1 || b >= n || distance > tolerance)
        return;
    if (!ConfirmYesNo(SplitQuestion))
        return;

    // The other half is of the line's own class: a GPS track's half stays a track of its unit.
    auto* split = dynamic_cast<TPDPolyMapObj*>(line->GetOwner()->AddChild(line->ClassCode()));
    if (!split)
        return;
    auto* track = dynamic_cast<TPDGPSPlottedLine*>(line);
    if (auto* tail = dynamic_cast<TPDGPSPlottedLine*>(split); track && tail)
        track->SplitTrackPoints(b, *tail);
    split->CopyStyleFrom(line, false);
    split->SetName(line->GetName() + " (Split)");
    // Reserves room for the n - b + 1 points of the second half and 200 bytes more.
    split->SetMOType(kind, true, uint32_t(n - b + 1) * sizeof(TKMapPoint) + 200);
    // The array counts from 0, so b - 1 is vertex b itself, the one both halves share.
    split->AppendPoints(points.data() + (b - 1), n - b + 1, false);
    UpdateShapeBounds(split->MapDataBuffer());

    // The shortening is done on a copy of the whole buffer, which then replaces the line's data in
    // one step.
    std::vector<uint8_t> kept(reinterpret_cast<const uint8_t*>(rec),
                              reinterpret_cast<const uint8_t*>(rec) + line->MapDataCapacity());
    auto* keptRec = reinterpret_cast<TKShapeRecord*>(kept.data());
    // Deleting from the end backwards keeps the indexes of the vertices still to go unchanged: for
    // n = 5 and b = 3 first 5, then 4.
    for (int32_t i = n; i > b; --i)
        DeleteShapeVertex(keptRec, 1, i);
    // Without this the bounds would still take in the half that has moved to the other line.
    UpdateShapeBounds(keptRec);
    line->AttachMapData(std::move(kept), false);
    // Both are announced last, when each has its final shape, so a listener does not meet a line
    // only half split.
    line->Notify(line, cfGraphics);
    split->Notify(split, cfGraphics);
}
