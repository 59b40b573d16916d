/*
 * Carries settings between the registry and the objects that use them. Reading pushes values
 * through the setters of the control, the map, the selection and the file manager as it goes;
 * writing asks the same objects for their present state, so the two halves must agree on value
 * names and formats. The map, the selection and the file manager may be absent, and each is tested
 * before use. File and folder lists travel as one quoted text, built by JoinRegistryList and taken
 * apart by SplitRegistryList, while the start view travels as two corner texts.
 */
#include "product/app/PDRegistrySettings.h"

#include "appframework/documents/CommaText_p.h"
#include "appframework/documents/KCCompiledFileManager.h"
#include "appframework/documents/RegistryHelpers.h"
#include "itemframework/text/KCGeometry.h"
#include "itemframework/text/KCStrings.h"
#include "mapengine/view/KMOMapper.h"
#include "mapengine/geometry/KUnits.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "platform/system/Registry.h"
#include "platform/core/StringList.h"
#include "platform/system/SystemQueries.h"

#include <string>

namespace {

// A unit number the display routines know (0..3); any other gives the default, since an
// unknown unit would leave every length or area text blank.
uint8_t ReadDisplayUnit(TRegistry& Registry, const std::string& Name, uint8_t Default)
{
    // The range is tested on the full integer, before the cast: 256 narrowed first would become 0
    // and pass as a known unit.
    const int32_t v = RegReadInteger(Registry, Name, Default);
    return v >= 0 && v <= 3 ? uint8_t(v) : Default;
}

// "2600000,6000000": two numbers, each rounded to the nearest integer.
bool ReadCorner(TRegistry& Registry, const std::string& Name, TPoint& Corner)
{
    std::string text;
    RegReadString(Registry, Name, "-1,-1", text);
    return StrToPoint(text, Corner, 1.0);
}

std::string CornerText(int32_t X, int32_t Y)
{
    // The same form ReadCorner parses, X before Y, so a written corner reads back unchanged.
    return std::to_string(X) + "," + std::to_string(Y);
}

} // namespace

// Entries are quoted even when they need not be, so commas and blanks in a path cannot split it.
// The two entries A"B and C,D become "A""B","C,D"; an empty list gives an empty text.
std::string JoinRegistryList(const TStringList& Entries)
{
    std::string text;
    for (int i = 0; i < Entries.Count(); ++i) {
        if (i > 0)
            text += ',';
        text += '"';
        // Doubled, so that the reader gives the quote back instead of ending the entry there.
        for (char c : Entries[i]) {
            if (c == '"')
                text += '"';
            text += c;
        }
        text += '"';
    }
    return text;
}

void SplitRegistryList(const std::string& Text, TStringList& Entries)
{
    // Cleared first, so one list can serve for several values in turn, as ReadCompiledFiles does.
    Entries.Clear();
    // Trim only decides whether an entry is blank; the entry itself is added with its blanks kept.
    for (const std::string& e : SplitCommaText(Text))
        if (!Trim(e).empty())
            Entries.Add(e);
}

void TPDRegistrySettings::ReadRegistrySettings(TRegistry& Registry)
{
    ReadCompiledFiles(Registry);

    UseRemoteCME = RegReadBool(Registry, "UseRemoteCME", false);
    RegReadString(Registry, "RemoteCMEName", "Padrel.cme", RemoteCMEName);
    UseRemoteUMD = RegReadBool(Registry, "UseRemoteUMD", false);
    RegReadString(Registry, "RemoteUMDName", "Padrel.umd", RemoteUMDName);
    UseRemoteFAD = RegReadBool(Registry, "UseRemoteFAD", false);
    RegReadString(Registry, "RemoteFADName", "Padrel.fad", RemoteFADName);
    NavigatorType = uint8_t(RegReadInteger(Registry, "Map Navigator Type", 0));
    if (TKMOMapper* map = GetMainMap())
        ReadMapValues(Registry, *map);
    // Outside the map's test, because the start view goes into plain members and can be read
    // before a map is attached.
    ReadStartView(Registry);

    SetKeyboardEnabled(RegReadBool(Registry, "KB Enabled", true));
    SetKeyboardPanSpeed(RegReadInteger(Registry, "KB Pan Speed", 5));
    SetKeyboardZoomSpeed(RegReadInteger(Registry, "KB Zoom Speed", 5));
    ShowMapInfoOnClick = RegReadBool(Registry, "Show Map Info On Click", true);
    ShowIconInfoOnClick = RegReadBool(Registry, "Show Icon Info On Click", true);
    SetHoverInterval(RegReadInteger(Registry, "Hover Interval", 1500));
    SetHoverActive(RegReadBool(Registry, "Hover Active", false));

    // Without a selection these values are neither read here nor written at close, so what the
    // registry holds for them stays.
    if (TMOSelObjContainers* sel = GetSelection()) {
        sel->TextSize = RegReadInteger(Registry, "Edit Object Text Size", 10);
        sel->BorderColor = TColor(RegReadInteger(Registry, "Edit Object Border Color", 65280));
        sel->ShowAreaDistance = RegReadBool(Registry, "Show Area/Distance", true);
        // One stored size sets both handles: 4 gives 4 for the ordinary handles and 6 for the
        // first. Only HandleSize is written back, so the extra 2 does not build up from one start
        // to the next.
        const int32_t handle = RegReadInteger(Registry, "Edit Polypoint Control Size", 4);
        sel->HandleSize = handle;
        sel->FirstHandleSize = handle + 2;
    }
    // The default is the spacing already in force, so an absent value hands the setter its own
    // present value instead of a second constant that would have to be kept in step.
    SetAddPointSpacing(
        RegReadInteger(Registry, "Cont Drawing Add Point Inc", GetAddPointSpacing()));
    // The units are set through free functions, so they take effect with or without a map or a
    // selection.
    SetAreaUnit(ReadDisplayUnit(Registry, "Area Display Type", 1));
    SetDistanceUnit(ReadDisplayUnit(Registry, "Distance Display Type", 1));
}

void TPDRegistrySettings::WriteRegistrySettings(TRegistry& Registry)
{
    // The value names from here on repeat those in ReadRegistrySettings. A name changed in only
    // one of the two methods would bring back the default at the next start.
    WriteCompiledFiles(Registry);

    Registry.WriteBool("UseRemoteCME", UseRemoteCME);
    Registry.WriteString("RemoteCMEName", RemoteCMEName);
    Registry.WriteBool("UseRemoteUMD", UseRemoteUMD);
    Registry.WriteString("RemoteUMDName", RemoteUMDName);
    Registry.WriteBool("UseRemoteFAD", UseRemoteFAD);
    Registry.WriteString("RemoteFADName", RemoteFADName);
    Registry.WriteInteger("Map Navigator Type", NavigatorType);
    // With no map attached its stored values are left alone, not overwritten with defaults.
    if (const TKMOMapper* map = GetMainMap())
        WriteMapValues(Registry, *map);
    WriteStartView(Registry);

    Registry.WriteBool("KB Enabled", GetKeyboardEnabled());
    Registry.WriteInteger("KB Pan Speed", GetKeyboardPanSpeed());
    Registry.WriteInteger("KB Zoom Speed", GetKeyboardZoomSpeed());
    Registry.WriteBool("Show Map Info On Click", ShowMapInfoOnClick);
    Registry.WriteBool("Show Icon Info On Click", ShowIconInfoOnClick);
    Registry.WriteInteger("Hover Interval", GetHoverInterval());
    Registry.WriteBool("Hover Active", GetHoverActive());

    if (const TMOSelObjContainers* sel = GetSelection()) {
        Registry.WriteInteger("Edit Object Text Size", sel->TextSize);
        Registry.WriteInteger("Edit Object Border Color", int32_t(sel->BorderColor));
        Registry.WriteBool("Show Area/Distance", sel->ShowAreaDistance);
        Registry.WriteInteger("Edit Polypoint Control Size", sel->HandleSize);
    }
    Registry.WriteInteger("Cont Drawing Add Point Inc", GetAddPointSpacing());
    Registry.WriteInteger("Area Display Type", GetAreaUnit());
    Registry.WriteInteger("Distance Display Type", GetDistanceUnit());
}

void TPDRegistrySettings::ReadCompiledFiles(TRegistry& Registry)
{
    TKCCompiledFileManager* files = GetCompiledFileManager();
    if (!files)
        return;
    // One text and one list serve both values; each read replaces what the one before left.
    std::string text;
    TStringList entries;
    RegReadString(Registry, AvailableCMEsValue, "", text);
    SplitRegistryList(text, entries);
    for (int i = 0; i < entries.Count(); ++i)
        files->AddRef(entries[i], true);
    RegReadString(Registry, CMESearchDirsValue, "", text);
    SplitRegistryList(text, entries);
    for (int i = 0; i < entries.Count(); ++i)
        files->AddSearchDir(entries[i]);

    // The default file and the program's own folders are added at each start whatever the registry
    // holds, so an absent or emptied list still leaves a file to look for and places to search.
    // They come after the stored entries.
    files->AddRef(DefaultCMEName, true);
    const std::string program = GetProgramFolder();
    files->AddSearchDir(program);
    // Relies on GetProgramFolder ending in a delimiter; without one, "CME" would be glued to the
    // last folder's name.
    files->AddSearchDir(program + "CME" + PathDelim);
}

void TPDRegistrySettings::WriteCompiledFiles(TRegistry& Registry)
{
    TStringList refs, dirs;
    if (const TKCCompiledFileManager* files = GetCompiledFileManager()) {
        files->ListRefNames(refs);
        files->GetSearchDirs(dirs);
    }
    Registry.WriteString(AvailableCMEsValue, JoinRegistryList(refs));
    Registry.WriteString(CMESearchDirsValue, JoinRegistryList(dirs));
}

void TPDRegistrySettings::ReadMapValues(TRegistry& Registry, TKMOMapper& Map)
{
    // Clamped before the cast, so the enumeration cannot get a value outside 0 to 2: a stored 7
    // becomes 2 and -5 becomes 0. An out-of-range number thus moves to the nearest limit, whereas
    // ReadDisplayUnit goes back to its default.
    Map.SetGridType(TMapPosTypes(ClampInt(RegReadInteger(Registry, "Map Grid Type", 0), 0, 2)));
    Map.ShowGridTypeWithCoords = RegReadBool(Registry, "Show Coord Type", true);
    Map.PositionAngleFormat = uint8_t(ClampInt(RegReadInteger(Registry, "Map LL Format", 1), 0, 2));
    Map.SetShowScale(RegReadBool(Registry, "Show Map Scale", true));
    Map.SetShowGrid(RegReadBool(Registry, "Show Map Grid", false));
    Map.SetShowGridText(RegReadBool(Registry, "Show Map Grid Text", true));
    Map.SetColorGrid(TColor(RegReadInteger(Registry, "Map Grid Color", 8421504)));
    Map.SetShowText(RegReadBool(Registry, "Show Map Text", true));
}

void TPDRegistrySettings::WriteMapValues(TRegistry& Registry, const TKMOMapper& Map)
{
    Registry.WriteInteger("Map Grid Type", Map.GetGridType());
    Registry.WriteBool("Show Coord Type", Map.ShowGridTypeWithCoords);
    Registry.WriteInteger("Map LL Format", Map.PositionAngleFormat);
    Registry.WriteBool("Show Map Scale", Map.GetShowScale());
    Registry.WriteBool("Show Map Grid", Map.GetShowGrid());
    Registry.WriteBool("Show Map Grid Text", Map.GetShowGridText());
    Registry.WriteInteger("Map Grid Color", int32_t(Map.GetColorGrid()));
    Registry.WriteBool("Show Map Text", Map.GetShowText());
}

void TPDRegistrySettings::ReadStartView(TRegistry& Registry)
{
    const bool restore = RegReadBool(Registry, "Restore Map Startup", false);
    TPoint topLeft, bottomRight;
    // When the first corner does not parse, the second is not read and bottomRight stays unset;
    // that does no harm, as the corners are used only when both parsed.
    const bool parsed = ReadCorner(Registry, "Map Startup TopLeft", topLeft) &&
                        ReadCorner(Registry, "Map Startup BottomRight", bottomRight);
    // The switch alone is not enough: with an unreadable corner it is turned off, StartView keeps
    // its earlier value, and WriteStartView then stores the switch as off.
    RestoreStartView = restore && parsed;
    if (RestoreStartView)
        StartView = {topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
}

void TPDRegistrySettings::WriteStartView(TRegistry& Registry)
{
    Registry.WriteBool("Restore Map Startup", RestoreStartView);
    // With the switch off the stored corners stay as they are; ReadStartView does not apply them
    // until the switch is on again.
    if (!RestoreStartView)
        return;
    // The view on screen at close; the kept start view when no map is attached.
    const TKMOMapper* map = GetMainMap();
    const TKMapRect view = map ? map->GetViewRect() : StartView;
    Registry.WriteString("Map Startup TopLeft", CornerText(view.Left, view.Top));
    Registry.WriteString("Map Startup BottomRight", CornerText(view.Right, view.Bottom));
}
