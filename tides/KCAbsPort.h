#pragma once

// Tide ports: items under one root, read from the tides file "Padrel.pd". A standard port
// carries its yearly tide tables; a secondary port below it derives its tides from them by
// time differences and the ratio of the two spring ranges.
//
//     TKCPortsRoot root(nullptr, 0, "Port Data");
//     std::string error = LoadTidePorts(&root, DataFolder + "/" + TidePortsFileName, AppFileCode);
//     TKCAbsPort* port = FindNearestPort(&root, clickedPoint);
//     TKTideDayRecord day;
//     day.Date = EncodeDate(2025, 6, 21);
//     if (port && port->GetDayTides(day)) ... day.HW1Time, day.HW1Height ...
//
// The stored tags are kept as the files have them, swapped: "LON" holds the latitude, "LAT"
// the longitude, "NOR" the NZMG easting and "EAS" the northing (metres).

#include "itemframework/items/KC.h"
#include "mapengine/geometry/KMapTypes.h"
#include "tides/TideTable.h"

#include <cstdint>
#include <string>
#include <vector>

class TKCStandardPort;

class TKCAbsPort : public TKC {
    KC_ITEM_CLASS(TKCAbsPort)
    enum : int32_t {
        piMHW = TKC::PropEnd, // standard port: metres; secondary: high-water difference, days
        piMHWN,
        piMHWS,
        piMLW, // standard port: metres; secondary: low-water difference, days
        piMLWN,
        piMLWS,
        piMSL,
        piLatitude,  // "LON", NZGD2000
        piLongitude, // "LAT", NZGD2000
        piEasting,   // "NOR", NZMG metres
        piNorthing,  // "EAS", NZMG metres
        PropEnd
    };
    using TKC::TKC;

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    double Value(int32_t Index) const { return Values[Index - piMHW]; }

    // Rec.Date set by the caller; false when there are no tides for that day.
    virtual bool GetDayTides(TKTideDayRecord& Rec) = 0;
    // The heights of the tables, in metres; false when there are none.
    virtual bool GetHeightRange(double& Min, double& Max) = 0;
    virtual bool FindYear(int32_t Year, int32_t& Index) { return false; }
    virtual int32_t YearCount() { return 0; }

    // A port stored with a position but without grid coordinates ("NOR" and "EAS" both 0) is
    // projected onto the grid.
    void AfterLoad(bool Param) override;

protected:
    double Values[PropEnd - piMHW] = {};
};

class TKCPortsRoot : public TKCAbsPort {
    KC_ITEM_CLASS(TKCPortsRoot)
    using TKCAbsPort::TKCAbsPort;
    bool GetDayTides(TKTideDayRecord&) override { return false; }
    bool GetHeightRange(double&, double&) override { return false; }
};

class TKCStandardPort : public TKCAbsPort {
    KC_ITEM_CLASS(TKCStandardPort)
    enum : int32_t { piTideData = TKCAbsPort::PropEnd, PropEnd };
    using TKCAbsPort::TKCAbsPort;

    bool GetDayTides(TKTideDayRecord& Rec) override;
    bool GetHeightRange(double& Min, double& Max) override;
    bool FindYear(int32_t Year, int32_t& Index) override;
    int32_t YearCount() override;
    // The table, null when none.
    virtual const uint8_t* GetTideData(int32_t& Size);
    // Replaces the table by a copy of a block tagged 41 (longer than 4 bytes), clears it for
    // null or a shorter block, ignores a block with another tag; notifies $042 on a change.
    virtual void SetTideData(int32_t Size, const uint8_t* Data);

    const uint8_t* GetBlob(int32_t Index, int32_t& Size) override;
    void SetBlob(int32_t Index, int32_t& Size, const uint8_t* Data) override;

private:
    std::vector<uint8_t> Table;
};

class TKCSecondaryPort : public TKCAbsPort {
    KC_ITEM_CLASS(TKCSecondaryPort)
    using TKCAbsPort::TKCAbsPort;
    bool GetDayTides(TKTideDayRecord& Rec) override;
    bool GetHeightRange(double& Min, double& Max) override;
    // The nearest owner that is a standard port; null when none.
    TKCStandardPort* StandardPort() const;
};

// The port (standard or secondary) nearest to a map point among the visible items below Root;
// of equal distances the first in pre-order. Null when there is none.
TKCAbsPort* FindNearestPort(TKCItem* Root, TKMapPoint Point);

inline constexpr const char* TidePortsFileName = "Padrel.pd";

// Reads the tides file into Root (its children replaced); an empty text on success, else the
// message.
std::string LoadTidePorts(TKCPortsRoot* Root, const std::string& FileName, int32_t AppFileCode);
