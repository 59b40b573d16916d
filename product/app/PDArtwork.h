#pragma once

// The product's pictures, drawn in code so that the program ships no binary artwork: item
// images, command images, toolbar buttons and the small map of New Zealand that the map
// composite marks its place on.
//
//     TImageList Country(80, 112);
//     AddCountryPicture(Country);   // image 0: the country over NZCompCountryRect

#include "mapengine/geometry/KMapTypes.h"

#include <cstdint>

class TImageList;

// The map rectangle (map units) that the country picture shows.
inline constexpr TKMapRect NZCompCountryRect{19532726, 68128523, 30371278, 52902374};

// Appends Count item pictures of the list's cell size: folders at the folder indexes of the
// product's classes, a pin for icon points, a photo for geo images, plain tokens elsewhere.
void AddItemPictures(TImageList& List, int32_t Count);
// Appends Count command pictures.
void AddCommandPictures(TImageList& List, int32_t Count);
// The same pictures to Colour and, in shades of grey (the toolbar's buttons at rest), to Grey,
// each drawn once: the two lists share a cell size.
void AddCommandPictures(TImageList& Colour, TImageList& Grey, int32_t Count);
// Appends the country: sea, the three main islands in green with a dark coast line.
void AddCountryPicture(TImageList& List);
