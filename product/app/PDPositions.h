#pragma once

// Going somewhere on a map view: a position typed in one of the three systems the user sees
// (NZ Map Grid metres, NZGD49 or NZGD2000 latitude and longitude), or a saved view of the
// settings root ("User Defined Gotos": one comma text of a name and a rectangle per entry).
//
//     TKMapPoint p;
//     ParsePosition("2667000,6482000", mptNE, false, p);      // p = (26670000, 64820000)
//     ParsePosition("41 17 0,174 46 0", mptNZGD49, true, p);  // Wellington, map units
//     CentreOnPosition(map, text, map->GetGridType(), czKeepWidth,
//                      map->PositionAngleFormat != 0);         // or the error box
//     GoToSavedView(map, *settings->GetStrings(TPDSettings::piUserGotos), index);
//
// The application control's commands of the same names forward here with its main map; the
// Go To dialog and the search results call them through it.

#include "mapengine/geometry/KMapTypes.h"

#include <cstdint>
#include <string>

class TKMOMapper;
class TStringList;

inline constexpr const char* ConvertPositionError =
    "Unable to convert supplied coordinates. Please try again.";

// The width CentreOnPosition gives the view.
enum TPDCentreZoom : int32_t {
    czKeepWidth = 0,
    czZoomIn = 1,    // 10 km
    czZoomClose = 2, // 750 m
};
inline constexpr int32_t ZoomInViewWidth = 100000;
inline constexpr int32_t ZoomCloseViewWidth = 7500;

// Grid type 0: "easting,northing" in metres; 1: "latitude,longitude" on NZGD49; 2: the same on
// NZGD2000, shifted to NZGD49 first. Each angle is a plain number, or degrees, minutes and
// seconds separated by blanks when AsAngles; the latitude counts as southern. Point is in map
// units (metres x 10, to the nearest, halves to even). False for any other grid type, a text
// that does not read, a position outside the projection's region, or map units that are not
// finite or do not fit in 32 bits; Point is then left as it was.
bool ParsePosition(const std::string& Text, uint8_t GridType, bool AsAngles, TKMapPoint& Point);
// What a text of the grid type should look like, as the refusal tells the user; empty for a
// grid type without texts.
std::string PositionFormatHint(uint8_t GridType, bool AsAngles);

// The view Current would become centred on Centre: the width kept (czKeepWidth or any other
// value) or set by the zoom option, the height following Current's height-to-width ratio.
// A rectangle that would pass the 32-bit range is moved back inside it, keeping its size.
TKMapRect CentredViewRect(const TKMapRect& Current, const TKMapPoint& Centre, int32_t ZoomOption);

// Nothing without a map. A text ParsePosition refuses, or a position outside the map grid's
// region (NZMGRegionRect), shows ConvertPositionError and the format expected
// (PositionFormatHint) in an error box and leaves the view; otherwise the view is set
// (repaint, notify) to CentredViewRect.
// True when the view was set.
bool CentreOnPosition(TKMOMapper* Map, const std::string& Text, uint8_t GridType,
                      int32_t ZoomOption, bool AsAngles);

// A saved view: exactly two comma-text fields, the second "Top,Left,Bottom,Right" in map units.
bool ParseSavedView(const std::string& Entry, TKMapRect& View);
// The entry SaveCurrentPosition appends: "\"<name>\",\"<Top,Left,Bottom,Right>\"", no decimals.
std::string SavedViewText(const std::string& Name, const TKMapRect& View);

// Sets the map's view (repaint, notify) to saved view Index of SavedViews; nothing without a
// map, for an index outside the list or for an entry ParseSavedView refuses. True when set.
bool GoToSavedView(TKMOMapper* Map, const TStringList& SavedViews, int32_t Index);
