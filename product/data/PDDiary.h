#pragma once

// The fishing and hunting diary, kept with the icons in "Padrel.fad": trips in folders, each
// fishing trip with its fish, each hunting trip with its quarry. Every trip and detail is a
// plain item with fixed numbered properties, edited in the property editor through the
// product's data views (the classes register with flag 4, see PDSettings.h).
//
//     auto* trip = diary->AddChild(TPDFishingDiaryEntry::ClassInfo.ClassCode()); // dated today
//     trip->SetText(TPDFishingDiaryEntry::piLocation, "Mercury Bay");
//     auto* fish = trip->AsContainer()->AddChild(TPDFish::ClassInfo.ClassCode());
//     fish->SetNumber(TPDFish::piWeight, 2);  // kg
//     fish->SetNumber(TPDFish::piLength, 50); // cm
//     fish->GetText(TPDFish::piConditionFactor); // "57.81", computed, never stored
//
// In trips and details a number equal to -1 is no value: the record leaves it out and sums
// skip it, so dates and measures that may be unknown start at -1.

#include "itemframework/items/KC.h"
#include "platform/core/StringList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Registers its classes with the parent's registry flags plus 4, which puts them into the
// product's data-view configurations.
class TPDDiaryClassInfo : public TKCClassInfo {
public:
    using TKCClassInfo::TKCClassInfo;
    int32_t RegistryFlags() const override;
};

// The fish detail shows the item's own name as "Species".
class TPDFishClassInfo : public TPDDiaryClassInfo {
public:
    using TPDDiaryClassInfo::TPDDiaryClassInfo;
    std::string GetPropName(int32_t Index) const override;
};

// The values of a diary class's own properties, held by index and typed by the class's table.
// Setters answer whether the stored value changed; the item notifies.
class TPDDiaryValues {
public:
    // TruncateDates: dates keep whole days only.
    TPDDiaryValues(const TKCClassInfo& Cls, bool TruncateDates);

    // Whether Index is one of the class's own properties of that type.
    bool Owns(int32_t Index, TKCPropType Type) const;
    const std::string& GetText(int32_t Index) const;
    long double GetNumber(int32_t Index) const;
    bool GetBool(int32_t Index) const;
    TStringList* GetStrings(int32_t Index);
    bool SetText(int32_t Index, const std::string& S);
    // Converted as the property's subtype keeps it: 16-bit counts rounded (halves to even) and
    // limited to their range, singles as 32-bit reals, the rest as given.
    bool SetNumber(int32_t Index, long double Value);
    bool SetBool(int32_t Index, bool Value);
    // Copies the lines unless handed the item's own list; true when it was another list.
    bool SetStrings(int32_t Index, const TStringList& Strings);

private:
    struct TSlot {
        TKCPropSubType SubType = psNone;
        TKCPropType Type = ptNone;
        std::string Text;
        long double Number = 0;
        bool Bool = false;
        TStringList Lines;
    };
    TSlot& Slot(int32_t Index) { return FSlots[size_t(Index - FFirst)]; }
    const TSlot& Slot(int32_t Index) const { return FSlots[size_t(Index - FFirst)]; }

    int32_t FFirst;
    bool FTruncateDates;
    std::vector<TSlot> FSlots;
};

class TPDDiary : public TKC {
    KC_ITEM_CLASS_WITH_INFO(TPDDiary, TPDDiaryClassInfo)
    using TKC::TKC;
    TKCItemOptions GetOptions() const override { return TKC::GetOptions() | ioNoDelete | ioNoDrag; }
};

class TPDDiaryEntryFolder : public TKC {
    KC_ITEM_CLASS_WITH_INFO(TPDDiaryEntryFolder, TPDDiaryClassInfo)
    using TKC::TKC;
};

// The base of trips and details: -1 is no value. It also holds the typed accessors of its
// classes over their TPDDiaryValues; every other index goes to the inherited accessor.
class TPDNullSupportedValue : public TKC {
    KC_ITEM_CLASS(TPDNullSupportedValue)
    using TKC::TKC;

    bool GetBool(int32_t Index) override;
    long double GetNumber(int32_t Index) override;
    std::string GetText(int32_t Index) override;
    TStringList* GetStrings(int32_t Index) override;
    // Each stores a changed value and notifies cfValue with the item as sender.
    void SetBool(int32_t Index, bool Value) override;
    void SetNumber(int32_t Index, long double Value) override;
    void SetText(int32_t Index, const std::string& S) override;
    // Notifies whenever it is handed another list than the item's own.
    void SetStrings(int32_t Index, const TStringList& Strings) override;

protected:
    // Called by each class's constructor with its own descriptor.
    void DefineValues(const TKCClassInfo& Cls, bool TruncateDates = false);
    std::optional<TPDDiaryValues> Values;
};

class TPDFishingDiaryEntry : public TPDNullSupportedValue {
    KC_ITEM_CLASS_WITH_INFO(TPDFishingDiaryEntry, TPDDiaryClassInfo)
    enum : int32_t {
        piLocation = TKC::PropEnd,
        piLatitudeNorthing, // "EST"
        piComments,
        piLongitudeEasting, // "NTH"
        piDate,             // whole days, today when made
        piBoat,
        piFishCaught,
        piFuelUsed,
        piHoursFished,
        piMoonPhase,
        piPersonsPresent,
        piWeatherConditions,
        piWaterColour,
        piWaterTemperature,
        piFishLost,
        PropEnd
    };
    TPDFishingDiaryEntry(TKC* Owner, int32_t UniqueCode, const std::string& Name);
};

class TPDFish : public TPDNullSupportedValue {
    KC_ITEM_CLASS_WITH_INFO(TPDFish, TPDFishClassInfo)
    enum : int32_t {
        piRig = TKC::PropEnd,
        piLine,
        piSinker,
        piTrace,
        piHook,
        piBait,
        piAppearance,
        piWhere,
        piHow,
        piConditionFactor, // computed from weight and length; read-only, not stored
        piCaughtBy,
        piClips,
        piComments,
        piLength, // cm
        piKept,
        piSex,
        piStomachContents,
        piTags,
        piTimeCaught,
        piWeight, // kg
        piTide,
        piDepth,
        piLure,
        piSolunarPhase,
        PropEnd
    };
    TPDFish(TKC* Owner, int32_t UniqueCode, const std::string& Name);

    // The condition factor's text; setting it changes nothing.
    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;
};

class TPDHuntingDiaryEntry : public TPDNullSupportedValue {
    KC_ITEM_CLASS_WITH_INFO(TPDHuntingDiaryEntry, TPDDiaryClassInfo)
    enum : int32_t {
        piLocation = TKC::PropEnd,
        piComments,
        piStartDate, // -1 none; may keep a time of day
        piEndDate,
        piPersonsPresent,
        piCampLocation,
        piHoursFromRoadEnd,
        piQuarryShot,
        piQuarrySeen,
        piQuarryHeard,
        piTransportMethod,
        piMoonPhase,
        piPermitNo,
        piWeatherConditions,
        PropEnd
    };
    TPDHuntingDiaryEntry(TKC* Owner, int32_t UniqueCode, const std::string& Name);
};

class TPDQuarry : public TPDNullSupportedValue {
    KC_ITEM_CLASS_WITH_INFO(TPDQuarry, TPDDiaryClassInfo)
    enum : int32_t {
        piDate = TKC::PropEnd,
        piShotBy,
        piTime,
        piWeaponCalibre,
        piExactLocation,
        piAltitude,
        piSpecies,
        piSex,
        piPoints,
        piAge,
        piCondition,
        piHabitat,
        piQuarrySeen,
        piQuarryHeard,
        piDistanceWalked,
        piPersonsPresent,
        piComments,
        PropEnd
    };
    TPDQuarry(TKC* Owner, int32_t UniqueCode, const std::string& Name);
};

// K = W x 1000 / L^3 x 3613 with W in kg and L in cm, as "%1.2f"; "Unable to calculate" when
// the weight or length is the diary's "no value" (-1) or K has no finite value (L = 0).
std::string ConditionFactorText(double Weight, double Length);
