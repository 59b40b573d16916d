#pragma once

// The grid drawn over the map: easting and northing lines every power of ten of map units, with
// their numbers along the top and left edges.
//
//     DrawMapGrid(canvas, screenRect, viewRect, scale, 0, clGray, true, 10, 30, 1000);
//
// GridType is a TMapPosTypes: 0 the New Zealand Map Grid, 1 and 2 meridians and parallels of
// NZGD49 and NZGD2000, drawn as projected polylines and labelled in degrees, minutes and
// seconds.

#include "mapengine/geometry/KMapTypes.h"
#include "platform/core/Types.h"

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
// For the latitude and longitude grids Step is the step kind: long labels are the whole angle in
// degrees, minutes and seconds ("173 15 00"), short ones the minutes ("15'"), the seconds
// ("30\"") or the degrees, by the step kind. Screen and print label alike, whatever format
// positions are shown in.
std::string FormatGraticuleLabel(bool Short, double Step, double Value, int32_t GridType);
// The latitudes and longitudes the grid of step kind StepKind covers over MapRect (within New
// Zealand), the north and west edges on whole steps. False when a corner does not convert.
bool GraticuleLatLongBounds(const TKMapRect& MapRect, int32_t GridType, int32_t StepKind,
                            double& South, double& North, double& West, double& East);
void DrawMapGrid(TCanvas& Canvas, const TRect& ScreenRect, const TKMapRect& MapRect, double Scale,
                 int32_t GridType, TColor Color, bool ShowText, int32_t GridCells, int32_t MaxLines,
                 int32_t MinSpacing);
