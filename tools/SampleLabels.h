// The names of the sample map chosen at compile time so that none covers another: each name
// gets the first scale band in which it fits beside the names placed before it, in order of
// rank, and shows in that band and every closer one.
//
//     std::vector<TSampleLabel> labels = ...; // anchor, text size in pixels, marker, rank
//     const std::vector<double> scales = {8e-5, 2e-4, 4e-4}; // pixels per map unit, by band
//     std::vector<int32_t> band = PlaceSampleLabels(labels, scales); // -1: shown in none
//
// A name is drawn as the map engine draws a text point on the right of its round marker: the
// text's cell starts one pixel right of the marker and is centred on the anchor's height.
#pragma once

#include "mapengine/geometry/KMapTypes.h"

#include <cstdint>
#include <vector>

struct TSampleLabel {
    TKMapPoint Anchor;
    int32_t TextWidth = 0, TextHeight = 0; // pixels, in the font of the name's layer
    int32_t MarkerSize = 0;                // pixels from the anchor to the marker's edge
    int64_t Rank = 0;                      // lower ranks are placed first
    int32_t FirstBand = 0;                 // the widest band the name may show in
};

// The pixels a name covers at Scale (pixels per map unit), in screen coordinates of a view
// whose top-left corner is the map grid's origin: x east, y south. Right and bottom exclusive.
struct TSampleLabelBox {
    int64_t Left, Top, Right, Bottom;
};
TSampleLabelBox SampleLabelBox(const TSampleLabel& Label, double Scale);

// Pixels kept clear between two names, for the rounding of the anchors to pixels.
constexpr int32_t SampleLabelGap = 3;

// The band (index into BandScales, which grow) each name first shows in, or -1. In every band
// no two names shown there come closer than SampleLabelGap pixels at that band's scale, which
// is the smallest the band is drawn at; at larger scales they only move apart.
std::vector<int32_t> PlaceSampleLabels(const std::vector<TSampleLabel>& Labels,
                                       const std::vector<double>& BandScales);
