// Going to a position or a saved view, road routes between two map points, the comments of the
// user's lines and shapes (also of those pasted and imported), what the user's exported files
// hold, and the folders and files these commands name.

#include "product/app/PDAppControl.h"

#include "appframework/dialogs/KMemoDlg.h"
#include "appframework/documents/KObjectFile.h"
#include "itemframework/items/KCTraveler.h"
#include "itemframework/records/KCCopyManager.h"
#include "itemframework/records/SafeFile.h"
#include "itemframework/text/KCTextCase.h"
#include "mapengine/view/KMOIconMapper.h"
#include "platform/core/ModalResult.h"
#include "platform/core/QtText.h"
#include "platform/system/SystemQueries.h"
#include "platform/widgets/MessageDialogs.h"
#include "product/app/PDFormControler.h"
#include "product/app/PDManager.h"
#include "product/app/PDPositions.h"
#include "product/data/PDIconPoint.h"
#include "product/data/PDSettings.h"
#include "product/data/PDUserMapObjs.h"
#include "product/forms/PDGenToolsForm.h"
#include "routing/KRouteFinding.h"
#include "routing/KRouteFindingWizardFm.h"
#include "routing/PDRouteClasses.h"

#include <QVariant>
#include <algorithm>
#include <climits>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

namespace {

// Both networks lie in the AutoRoute folder of the program. GetRouteSolver loads this one; the
// route wizard is given the names of both.
constexpr const char* NorthIslandNetwork = "NIAllRoads.rdn";
constexpr const char* SouthIslandNetwork = "SIAllRoads.rdn";

// True when an object below Root names the comments file Number.
bool NamesComments(TKCItem* Root, int32_t Number)
{
    for (TKCFastTraveler walk(Root); !walk.IsDone(); walk.Next())
        if (auto* line = dynamic_cast<TPDPolyMapObj*>(walk.GetCurrent());
            line && line->GetCommentsID() == Number)
            return true;
    return false;
}

// The comments numbers the objects of every document name.
std::set<int32_t> NamedComments(const TKCAppControl& Control)
{
    std::set<int32_t> named;
    // A negative number means that the object has no comments and is left out. Objects that share
    // a file give one entry.
    for (int32_t i = 0; i < Control.GetDocumentCount(); ++i)
        for (TKCFastTraveler walk(Control.GetDocument(i)); !walk.IsDone(); walk.Next())
            if (auto* line = dynamic_cast<TPDPolyMapObj*>(walk.GetCurrent());
                line && line->GetCommentsID() >= 0)
                named.insert(line->GetCommentsID());
    return named;
}

// Brackets Item's updates on every way out.
struct TBracket {
    TKObservedItem* Item;
    explicit TBracket(TKObservedItem* I) : Item(I) { Item->BeginUpdate(); }
    ~TBracket() { Item->EndUpdate(); }
    // A copy would end the same update a second time, so copying is ruled out.
    TBracket(const TBracket&) = delete;
    TBracket& operator=(const TBracket&) = delete;
};

} // namespace

// Turns the result of a route search into legs, joining neighbouring segments of the same road.
// With the names A, A, B, B the first two segments make one leg, while the third and fourth stay
// two legs, because the last is kept apart.
void AddRouteLegs(TPDRoutes* Routes, const std::vector<std::string>& RoadNames,
                  const std::vector<std::vector<TKMapPoint>>& Segments)
{
    // Names and segments belong together by index; where one list is longer, its surplus is
    // ignored.
    const size_t n = std::min(RoadNames.size(), Segments.size());
    for (size_t i = 0; i < n; ++i) {
        auto* leg = dynamic_cast<TPDRoute*>(Routes->AddChild(TPDRoute::ClassInfo.ClassCode()));
        if (!leg)
            return;
        TBracket bracket(leg);
        leg->AppendPoints(Segments[i].data(), int32_t(Segments[i].size()), false);
        // Segments without a name are not joined, even side by side: they need not be the same
        // road, so each makes its own leg.
        const std::string& name = RoadNames[i];
        // The last segment always makes a leg of its own.
        while (!name.empty() && i + 2 < n && RoadNames[i + 1] == name) {
            ++i;
            leg->AppendPoints(Segments[i].data(), int32_t(Segments[i].size()), false);
        }
        leg->SetRouteName(name.empty() ? "Name unknown" : name);
        // Comes after all points and the name are in, and still inside the leg's bracket, so
        // watchers hear of the finished leg.
        CompleteLeg(leg);
    }
}

// ---- going to a position

bool TPDAppControl::ParsePosition(const std::string& Text, uint8_t GridType, bool AsAngles,
                                  TKMapPoint& Point)
{
    // The leading colons reach the free function of the same name; without them the method would
    // call itself. CentreOnPosition and GoToSavedView do likewise.
    return ::ParsePosition(Text, GridType, AsAngles, Point);
}

void TPDAppControl::CentreOnPosition(const std::string& Text, uint8_t GridType, int32_t ZoomOption,
                                     bool AsAngles)
{
    ::CentreOnPosition(MainMap, Text, GridType, ZoomOption, AsAngles);
}

void TPDAppControl::GoToSavedView(QObject* Sender)
{
    TPDManager* manager = GetDataManager();
    if (!Sender || !manager || !manager->GetSettings())
        return;
    bool ok = false;
    // The sender, such as a menu item, carries the number of the saved view in its tag property.
    // If it is missing or not a number, ok is false and the map stays where it is.
    const int32_t tag = Sender->property("tag").toInt(&ok);
    if (ok)
        ::GoToSavedView(MainMap, *manager->GetSettings()->GetStrings(TPDSettings::piUserGotos),
                        tag);
}

// ---- routes

bool TPDAppControl::FindMapObjectAt(const TKMapPoint& MapPoint, TKMO*& Object, int32_t& PartIndex)
{
    // Object is cleared first, so it is null whenever the result is false. PartIndex is not
    // touched when there is no map.
    Object = nullptr;
    if (!MainMap)
        return false;
    TPoint p;
    MainMap->MapToScreen(MapPoint, p);
    // Named thick lines (the roads), widened by 10 map units.
    Object = MainMap->HitTest(p, PartIndex, PartKindBit(8), 10);
    return Object != nullptr;
}

TKRouteSolver* TPDAppControl::GetRouteSolver(bool Load)
{
    if (!RouteSolver)
        RouteSolver = std::make_unique<TKRouteSolver>();
    // A network that is already loaded is kept, also one the wizard has loaded into this shared
    // solver. The solver is returned whatever comes of the loading, so Loaded() is what tells a
    // caller whether there is a network.
    if (Load && !RouteSolver->Loaded())
        RouteSolver->LoadNetwork(GetProgramFolder() + "AutoRoute" + PathDelim + NorthIslandNetwork);
    return RouteSolver.get();
}

// Runs the route wizard and turns its answer into legs of the current route. Cancelling, or a
// search without segments, changes neither the route nor its start.
void TPDAppControl::FindBestRoute(const TKMapPoint& Start, const TKMapPoint& Target)
{
    TPDManager* manager = GetDataManager();
    if (!FormControler || !manager)
        return;
    // Asked for without loading: the wizard gets the names of both networks instead and works on
    // the same solver.
    TKRouteSolver* solver = GetRouteSolver(false);
    TKRouteFindingWizardForm* wizard = FormControler->GetRouteWizard();
    wizard->SetSolver(solver);
    const std::string folder = GetProgramFolder() + "AutoRoute" + PathDelim;
    wizard->SetNetworkFileNames(folder + NorthIslandNetwork, folder + SouthIslandNetwork);
    wizard->SetStartPoint(Start);
    wizard->SetEndPoint(Target);
    wizard->Reset();
    if (wizard->exec() != mrOk || wizard->GetPointArrays().empty())
        return;
    // A reference into the wizard, not a copy: it must not be used after ClearResults below.
    const std::vector<std::vector<TKMapPoint>>& segments = wizard->GetPointArrays();
    TPDRoutes* routes = manager->GetRoutes();
    {
        // One bracket covers clearing and adding, so watchers see one change and not a route that
        // is empty in between. It ends before the planner page is shown.
        TBracket bracket(routes);
        if (wizard->GetClearBeforeAppend())
            routes->Clear();
        AddRouteLegs(routes, wizard->GetRoadNames(), segments);
        routes->SetExpanded(true, true, false);
    }
    if (wizard->GetSetNewStartToRouteEnd()) {
        const std::vector<TKMapPoint>& last = segments.back();
        // The next search can go on from the end of this one. A last segment without points leaves
        // the old start in place.
        if (!last.empty())
            RouteStart = last.back();
    }
    wizard->ClearResults();
    if (MainMap)
        MainMap->Invalidate();
    FormControler->ShowGeneralToolsPage(gtpRoutePlanner);
}

// ---- comments

void TPDAppControl::GetCommentsFileName(int32_t Number, std::string& Name)
{
    Name = GetDataFolder() + UMOCommentsFileName(Number);
}

void TPDAppControl::NewCommentsFile(int32_t& Number, std::string& Name)
{
    std::string folder;
    GetCommentsFolder(folder);
    std::error_code ec;
    // A failure is not told here; it shows when the file is written, and the callers report that.
    std::filesystem::create_directories(folder, ec);
    // An object whose file was lost still names its number: a new file under it would be that
    // object's comments too.
    const std::set<int32_t> named = NamedComments(*this);
    // Finds the lowest number that is free on both counts. If objects name 0 and 2 and the files 0
    // and 1 exist, the result is 3. Nothing is created, so a second call gives the same number
    // until the file is written or an object names it.
    for (Number = 0;; ++Number) {
        GetCommentsFileName(Number, Name);
        if (!named.count(Number) && !std::filesystem::exists(Name, ec))
            return;
    }
}

// Only notes the number. The file has to stay while the document on disk may still refer to it,
// for the user could close without saving.
void TPDAppControl::RemoveCommentsWhenSaved(int32_t Number)
{
    if (Number >= 0)
        CommentsToRemove.push_back(Number);
}

// Deletes the noted files that no document names any more, neither in memory nor possibly on disk.
// In doubt a file is kept, since a leftover does less harm than lost comments.
void TPDAppControl::RemoveSavedComments()
{
    TKCFileIOManager* files = GetFileIOManager();
    for (const int32_t number : CommentsToRemove) {
        // A document's file may name it too: one never read, one that could not be read, or
        // one whose changes were not written holds on disk what it does not hold here.
        bool named = false;
        for (int32_t i = 0; i < GetDocumentCount() && !named; ++i) {
            TKCFileIOManItem* document = files ? files->FindItem(GetDocument(i)) : nullptr;
            named =
                (document && document->FileMayDiffer()) || NamesComments(GetDocument(i), number);
        }
        if (named)
            continue;
        std::string file;
        GetCommentsFileName(number, file);
        // With the error code, a file that is already gone or cannot be removed does not stop the
        // loop.
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
    // The numbers whose files were kept are dropped too; they are not tried again unless they are
    // noted anew.
    CommentsToRemove.clear();
}

// Decides which comments number a line holds after a paste or import, and returns it, with -1 for
// none. Example: a line with comments 4 is pasted over by one with 7, and 9 is the lowest free
// number. File 7 is copied to 9, number 4 is noted for removal and 9 is returned.
int32_t TPDAppControl::CommentsArriving(TPDPolyMapObj& Line, int32_t Incoming,
                                        TKCRecordSource Source)
{
    const int32_t own = Line.GetCommentsID();
    if (Incoming == own)
        return own;
    int32_t kept = -1;
    std::string from;
    std::error_code ec;
    if (Incoming >= 0) {
        GetCommentsFileName(Incoming, from);
        // A number without a file counts as no comments, so the line does not end up pointing at
        // nothing.
        if (!std::filesystem::is_regular_file(from, ec))
            Incoming = -1;
    }
    if (Incoming >= 0) {
        const std::set<int32_t> named = NamedComments(*this);
        // An import copies no file. The number is taken if no object here names it; otherwise the
        // file belongs to that object and the line gets none.
        if (Source == TKCRecordSource::rsImport) {
            // Brought along with the comments folder, or another object's here.
            if (!named.count(Incoming))
                kept = Incoming;
        } else {
            std::string to;
            int32_t number = 0;
            // A pasted line gets a file of its own. Sharing the number would let an edit of the
            // copy change the comments of the original.
            NewCommentsFile(number, to);
            // A failed copy does not stop the paste. The message is collected, and
            // TellCommentsNotCopied shows all of them at the end.
            if (const std::string error = CopyFileSafely(from, to); error.empty())
                kept = number;
            else
                CommentsNotCopied.push_back("The comments of \"" + Line.GetName() +
                                            "\" could not be copied to \"" + to + "\": " + error +
                                            ". The copy has no comments; the original keeps them.");
        }
    }
    // Pasted or imported over, the line's own file is named by no one, unless another object
    // shares it: the close removes it once the line is written without it.
    if (own >= 0 && own != kept)
        RemoveCommentsWhenSaved(own);
    return kept;
}

void TPDAppControl::TellCommentsNotCopied()
{
    if (CommentsNotCopied.empty())
        return;
    std::string text;
    for (const std::string& line : CommentsNotCopied)
        text += (text.empty() ? "" : "\n") + line;
    // Emptied before the message is shown, so that a call made while it is open does not tell the
    // same again.
    CommentsNotCopied.clear();
    ShowError(text);
}

// ---- what the user's exported files hold

namespace {

// Compares the exact class code, so a derived class needs an entry of its own. An unknown code
// gives empty names.
TKObjectFileKind UserFileKind(int16_t ClassCode)
{
    if (ClassCode == TPDIconPoint::ClassInfo.ClassCode())
        return {"icons", "a folder of icons"};
    if (ClassCode == TPDIconPoints::ClassInfo.ClassCode())
        return {"all the icons of a program", "Icon Points"};
    if (ClassCode == TPDUserMapObjsFolder::ClassInfo.ClassCode())
        return {"a folder of lines, areas and texts", "a folder of lines, areas and texts"};
    if (ClassCode == TPDUserMapObjs::ClassInfo.ClassCode())
        return {"all the lines, areas and texts of a program", "Shapes & Text"};
    if (ClassCode == TPDPolyMapObj::ClassInfo.ClassCode())
        return {"a line or area", "a line or area"};
    if (ClassCode == TPDPolyMapText::ClassInfo.ClassCode())
        return {"a text", "a text"};
    return {};
}

} // namespace

void TPDAppControl::SetImportRules(bool On)
{
    // The three hooks are not members of this control but shared by the whole program, and two of
    // them hold this. They must be switched off before the control is destroyed.
    if (!On) {
        TPDPolyMapObj::CommentsArriving = nullptr;
        SetRecordSourceDone(nullptr);
        SetObjectFileKindNames(nullptr);
        return;
    }
    TPDPolyMapObj::CommentsArriving = [this](TPDPolyMapObj& Line, int32_t Incoming,
                                             TKCRecordSource Source) {
        return CommentsArriving(Line, Incoming, Source);
    };
    SetRecordSourceDone([this] { TellCommentsNotCopied(); });
    SetObjectFileKindNames(&UserFileKind);
}

void TPDAppControl::EditComments(TKMO* Object)
{
    // Objects other than the user's lines and shapes have no comments file and are ignored.
    auto* line = dynamic_cast<TPDPolyMapObj*>(Object);
    if (!line)
        return;
    // The work is a method of its own because it returns early in several places; the refresh
    // below has to follow each of them.
    EditCommentsOf(line);
    // Whatever the answer or the outcome, the user-object page shows the comments as they are.
    if (FormControler && FormControler->GenToolsForm)
        FormControler->GenToolsForm->RefreshCommentsButton();
}

void TPDAppControl::EditCommentsOf(TPDPolyMapObj* Line)
{
    if (!CommentsDialog)
        CommentsDialog =
            std::make_unique<TKMemoDlg>("Attached Comments", mbOKCancel, true, GetAppKey());
    // The dialog is made once and used for all lines, so caption and text are set anew each time.
    CommentsDialog->SetCaption("Attached Comments: " + Line->GetName());

    TStringList lines;
    std::string file;
    // Stays false when the line has no number, or its file is missing or unreadable. Saving then
    // goes to a new file.
    bool hasFile = false;
    if (Line->GetCommentsID() >= 0) {
        GetCommentsFileName(Line->GetCommentsID(), file);
        std::error_code ec;
        const uintmax_t size = std::filesystem::file_size(file, ec);
        // The memo writes back all it holds: a file it cannot hold whole is left alone.
        if (!ec && size > MaxCommentsFileSize) {
            ShowError("The comments file \"" + file + "\" is too large to edit here (" +
                      std::to_string(size) + " bytes, at most " +
                      std::to_string(MaxCommentsFileSize) + "). It has been left unchanged.");
            return;
        }
        // LoadStringsFromFile returns an error text, empty on success. After a failure the lines
        // are cleared, so that a half-read text is not offered for editing.
        hasFile = !ec && LoadStringsFromFile(file, &lines, INT_MAX).empty();
        if (!hasFile)
            lines.Clear();
    }
    CommentsDialog->SetStrings(lines);
    if (CommentsDialog->Execute(true) != mrOk)
        return;
    CommentsDialog->GetLines(lines);
    int32_t number = Line->GetCommentsID();
    // The new number also spares an existing file that could not be read: it is left as it is
    // instead of being overwritten.
    if (!hasFile)
        NewCommentsFile(number, file);
    const std::string error = SaveStringsToFile(file, lines);
    if (!error.empty()) {
        ShowError("The comments could not be written to \"" + file + "\": " + error);
        return;
    }
    // Only a file that was written is remembered.
    if (!hasFile)
        Line->SetCommentsID(number);
}

// ---- schemes

void TPDAppControl::ListSchemes(TStringList& List)
{
    std::string folder;
    GetSchemesFolder(folder);
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that is missing or cannot be read sets the error code instead of throwing, and the
    // loop ends; the list is then empty or holds what was found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        // The extension matches in upper or lower case, and the name goes in without it: Roads.sch
        // is listed as Roads.
        if (it->is_regular_file(ec) && SameText(path.extension().string(), ".SCH"))
            names.push_back(path.stem().string());
    }
    // The file system promises no order, so the names are sorted here, ignoring case.
    std::sort(names.begin(), names.end(),
              [](const std::string& A, const std::string& B) { return CompareText(A, B) < 0; });
    List.Clear();
    for (const std::string& name : names)
        List.Add(name);
}
