#pragma once

// The user's icons: icon points with a picture from the icon images, a name, description lines
// and media files. Icon points without a shape record serve as folders; all of them sit under
// the one "Icon Points" item, which chooses the label drawn beside every icon below it.
//
//     auto* icon = dynamic_cast<TPDIconPoint*>(
//         icons->AddChild(TPDIconPoint::ClassInfo.ClassCode()));
//     SetIconGeometry(icon, {25000000, 60000000}, 1000, 7); // a 100 m square, icon 7
//     icons->SetChildTextType(icttNE);                        // labelled "2500000.0,6000000.0"

#include "mapengine/objects/KDescribedMO.h"
#include "product/app/PDTypes.h"

#include <cstdint>
#include <string>

// The highest label mode.
constexpr uint8_t icttLast = icttLL2000;

class TPDIconPoint : public TKMOIconPoint {
    KC_ITEM_CLASS(TPDIconPoint)
public:
    using TKMOIconPoint::TKMOIconPoint;

    // A changed name, then cfGraphics.
    void SetName(const std::string& S) override;
    // The inherited setter, then every icon point below takes the same scale.
    void SetStartShowScale(double Value) override;
    // The nearest "Icon Points" owner chooses the label; without one it is the name.
    void GetIconLabel(std::string& Text) override;
};

class TPDIconPoints : public TPDIconPoint {
    KC_ITEM_CLASS(TPDIconPoints)
public:
    enum : int32_t { piChildTextType = TKMOIconPoint::PropEnd, piOnlyPositive, PropEnd };

    using TPDIconPoint::TPDIconPoint;

    bool GetBool(int32_t Index) override;
    long double GetNumber(int32_t Index) override;
    // 20: the enumeration name of the label mode.
    std::string GetText(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;
    // 20 rounds halves to even; a value that is no label mode is ignored.
    void SetNumber(int32_t Index, long double Value) override;
    // 20: the enumeration names, in value order.
    void GetChoices(int32_t Index, TStringList& Strings) override;
    using TPDIconPoint::GetText;
    TKCItemOptions GetOptions() const override;

    TPDIconChildTextType GetChildTextType() const { return FChildTextType; }
    uint8_t GetLatLongFormat() const { return FLatLongFormat; }
    bool GetOnlyPositive() const { return FOnlyPositive; }
    // Each stores a changed value: the label mode notifies $042, the angle format (0 decimal
    // degrees, 1 degrees and decimal minutes, 2 degrees, minutes and seconds) cfGraphics,
    // OnlyPositive cfValue.
    void SetChildTextType(TPDIconChildTextType Value);
    void SetLatLongFormat(uint8_t Value);
    void SetOnlyPositive(bool Value);

    // The label of Icon by the label mode: empty, its name, or the centre of its shape's
    // bounds as easting and northing or latitude and longitude (empty without a shape).
    void GetChildLabel(TPDIconPoint* Icon, std::string& Text);

private:
    TPDIconChildTextType FChildTextType = icttDisplayName;
    uint8_t FLatLongFormat = 1; // not stored: set by the preferences in every run
    bool FOnlyPositive = true;
};

// "icttNone" and the like.
const char* IconChildTextTypeName(TPDIconChildTextType Value);

// Gives Icon a one-part text-point record: a square of side Size map units around Point (half
// of it, truncated, to the west and north), carrying IconNumber as the part's attribute.
void SetIconGeometry(TPDIconPoint* Icon, const TKMapPoint& Point, int32_t Size,
                     uint16_t IconNumber);

// Moves Icon's first part, a text point, so that it is centred on Point and keeps its width w
// and height h: left = x - w div 2, right = left + w, bottom = y - h div 2, top = bottom + h.
// The part's anchor becomes Point and the record's bounds the part's; then cfGraphics. False
// (and nothing changed) without such a part.
bool CentreIconOn(TKMO* Icon, const TKMapPoint& Point);
