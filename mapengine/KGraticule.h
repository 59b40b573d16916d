#pragma once

// The grid drawn over the map: easting and northing lines every power of ten of map units, with
// their numbers along the top and left edges.
//
//     DrawMapGrid(canvas, screenRect, viewRect, scale, 0, clGray, true, 10, 30, 1000);
//
// GridType 0 is the New Zealand Map Grid; the latitude and longitude grids (1 NZGD49,
// 2 NZGD2000) draw nothing yet.

#include "mapengine/KMapTypes.h"
#include "platform/Types.h"

#include <cstdint>
#include <string>

class TCanvas;

// The distance between grid lines: for the map grid in map units, at most MaxLines across and
// no finer than MinSpacing; for the other grids the step kind (1 degrees, 2 five minutes,
// 3 thirty seconds).
double GraticuleSpacing(const TKMapRect& MapRect, int32_t GridType, int32_t GridCells,
                        int32_t MaxLines, int32_t MinSpacing);
// The label of the line at Value: the first one long ("2513x1000": the line number and the
// spacing in metres), the others Short (the last two digits of the line number).
std::string FormatGraticuleLabel(bool Short, double Step, double Value, int32_t GridType);
void DrawMapGrid(TCanvas& Canvas, const TRect& ScreenRect, const TKMapRect& MapRect, double Scale,
                 int32_t GridType, TColor Color, bool ShowText, int32_t GridCells, int32_t MaxLines,
                 int32_t MinSpacing);
