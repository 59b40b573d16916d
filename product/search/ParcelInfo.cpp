/*
 * Looks a parcel up in three linked files and turns the result into lines of text. The index
 * search yields a record number and a string offset, the fixed record read by that number yields
 * codes and seven lengths, and only with those lengths can the string block be cut up.
 * FormatParcelInfo then maps the codes to names through the two tables. No state is kept between
 * calls, and a failure at any stage makes GetParcelInfo return false before the caller's lines are
 * touched.
 */
#include "product/search/ParcelInfo.h"

#include "itemframework/records/BufCodec.h"
#include "itemframework/records/FileReader.h"
#include "platform/core/CodePage.h"
#include "platform/core/StringList.h"

namespace {

// Codes from 1, in the order the appellation files number them.
const char* const AppellationTypes[] = {
    "Application Plan",
    "Agricultural Reserve",
    "Big Application Plan",
    "Block",
    "Crown Grant District",
    "City of",
    "City",
    "Claim",
    "Colliery Reserve",
    "Deeds Plan",
    "District of",
    "District",
    "Deposited Plan",
    "Amuri Deposited Plan",
    "Deposited Plan South Auckland",
    "Deeds Registry Office Plan",
    "Estate",
    "Farm Homestead Settlement",
    "Grant",
    "Hamlet",
    "Hospital Reserve",
    "Hundred",
    "Improved Farm District",
    "Island",
    "Island of",
    "Lake District",
    "Land Transfer Plan",
    "Land Transfer Plan South Auckland",
    "Maori Township",
    "Miscellaneous Plan",
    "Military Settlement",
    "Maori Land Plan",
    "Maori Reserve",
    "Native Township",
    "Old Land Claim",
    "Parish",
    "Parish of",
    "Pastoral Run",
    "Reserve",
    "Road District",
    "Rural Section",
    "Run",
    "Rural",
    "Sea Bed",
    "Settlement Extension",
    "Settlement No 1",
    "Settlement No 2",
    "Settlement",
    "Small Lots Near Village of",
    "Small Farm Settlement",
    "Small Farms Near",
    "Small Lots Near",
    "Survey Office Plan",
    "Special Settlement",
    "Square",
    "Subdivision",
    "Suburban",
    "Suburbs of",
    "Survey District",
    "Town Extension No. 1",
    "Town Extension No. 2",
    "Town Settlement",
    "Township of",
    "Township Reserve",
    "Town Area",
    "Town Belt",
    "Town",
    "Town of",
    "Town Reserve",
    "Township",
    "Town Belt of",
    "Township South",
    "Unit Plan",
    "Urban",
    "Village Homestead",
    "Village",
    "Village of",
    "Village Settlement",
};

// A code is a position here, so entries may be appended but not inserted, removed or sorted: code
// 11 is "Allotment" because it stands eleventh. The table runs past 255 entries and a record's
// SecondPart is a single byte, so in a record the later names can be reached only through the
// 16-bit FirstPart.
const char* const ParcelParts[] = {
    "Ancillary Building",
    "Ablution",
    "Adjacent Carport",
    "Accessory Building",
    "Access Ramp",
    "Access",
    "Accessory Flat",
    "Accretion",
    "Agricultural Section",
    "Airspace",
    "Allotment",
    "Alleyway",
    "Annex",
    "Apartment",
    "Application",
    "Area",
    "Accommodation Section",
    "Accessory Unit",
    "Aviary",
    "Bach/Crib",
    "Balcony",
    "Barn",
    "Bath",
    "Bridge",
    "Boundary",
    "Bed",
    "Bridge Deck",
    "Basement Garage",
    "Bathroom",
    "Bath House",
    "Bin",
    "Bunkhouse",
    "Bunkroom",
    "Blockwall",
    "Building",
    "Block",
    "Boiler Room",
    "Bench area",
    "Bordered",
    "Brick Wall",
    "Boat Shed",
    "Bush Land",
    "Boatshed",
    "Basement",
    "Bush Reserve",
    "Boat Port",
    "Bus Shelter",
    "Box Room",
    "Breezeway",
    "Car Accommodation",
    "Carport Garage",
    "Car Pad",
    "Carpark",
    "Car Deck",
    "Carport",
    "Car Shed",
    "Carport and Storage",
    "Coal Bin",
    "Coal Box",
    "Chapel",
    "Church",
    "Channel Reserve",
    "Creek Bed",
    "Crown Land",
    "Common Landing",
    "Column",
    "Clinic",
    "Closed Road",
    "Coolroom",
    "Closed Railway",
    "Clothesline",
    "Closed Street",
    "Class",
    "Carport, Laundry and Storage",
    "Commercial Block",
    "Compartment",
    "Canteen",
    "Coloured",
    "Common Area",
    "Common Property",
    "Concrete Terrace",
    "Consulting Room",
    "Cottage",
    "Covered Area",
    "Covenant",
    "Cupboard",
    "Contiguous Pergola",
    "Carport Locker",
    "Carport-Shed",
    "Carport and Stairway",
    "Common Pathway",
    "Car Space",
    "Country Section",
    "Coalshed",
    "Common Area and Steps",
    "Closed Track",
    "Cattery",
    "Court Yard",
    "Curtilage",
    "Caravan Port",
    "Conservatory",
    "Covered Walkway",
    "Covered Way",
    "Concrete Water Stand",
    "Double Garage",
    "Distribution Building",
    "Deck",
    "Defined On",
    "Dangerous Goods Store",
    "Drain Easement",
    "Drain Reserve",
    "Drive",
    "Driveway",
    "Dressing Room",
    "Dental Surgery",
    "Dwelling",
    "Drying Area",
    "Drying Greens",
    "Drying Room",
    "Easement",
    "Edged",
    "Education Reserve",
    "Eastern Moiety",
    "Entrance and Meter Room",
    "Entry and Stairs",
    "Entrance",
    "Entry",
    "Esplanade",
    "Extension",
    "Farm",
    "Factory",
    "Future Development Unit",
    "Fire Escape",
    "Fire Service Unit",
    "Flat",
    "Floor",
    "Farm Lot",
    "Folium",
    "Foyer",
    "Foreshore",
    "Foreshore Reserve",
    "Forest",
    "Filter Shed",
    "Fertilizer Store",
    "Foyers and Stairways",
    "Garage Porch",
    "Gate",
    "Garage Bathhouse",
    "Garage House",
    "Garage and Laundry",
    "Garage and Storage",
    "Garage and Storeroom",
    "Glass House",
    "Gaol Reserve",
    "Games Room",
    "Garden Shed",
    "Government Reserve",
    "Granny Flat",
    "Garage and Carport",
    "Garden",
    "Garage",
    "Garages",
    "Grave Reserve",
    "Greenhouse",
    "Garage and Shed",
    "Garage and Sleepout",
    "Garage and Woodshed",
    "Garage Workshop",
    "Garage and Workshop",
    "Gazebo",
    "Hall",
    "Harbour Board Reserve",
    "Homestead Block",
    "Homestead",
    "Hospital Reserve",
    "Hospital Unit",
    "House",
    "Hallway",
    "Incinerator",
    "Industrial Building",
    "Industrial Unit",
    "Irregular Block",
    "Island",
    "Implement Shed",
    "Kiln",
    "Lake Bed",
    "Lavatory",
    "Lobby",
    "Letter Box",
    "Lodge",
    "Landings",
    "Landing",
    "Laundry",
    "Landing and Steps",
    "Liftwell",
    "Lightwell",
    "Lift",
    "Lockup",
    "Lounge",
    "Lean-to",
    "Locker",
    "Lot",
    "Lots",
    "Lockup shed",
    "Marked",
    "Machine Room",
    "Manufacturing Complex",
    "Mineral Pool",
    "Maori Reserve",
    "Motel",
    "Meter Room",
    "Municipal Reserve",
    "North Eastern Moiety",
    "New House",
    "North Western Moiety",
    "New Road",
    "Office",
    "Old House",
    "Open Shed",
    "Outbuilding",
    "Outhouse",
    "Pagoda",
    "Parcel",
    "Parking",
    "Patio and Step",
    "Patio",
    "Public Area",
    "Public Drain",
    "Plant Box",
    "Paddock",
    "Parking Deck",
    "Period",
    "Professional Rooms Block",
    "Pergola",
    "Pump House",
    "Pile",
    "Pillar",
    "Pipe",
    "Parking Allotment",
    "Parking Lot",
    "Packing Shed",
    "Parking Space",
    "Pool Complex",
    "Poolhouse",
    "Pool Store",
    "Playhouse",
    "Pool Building",
    "Pole",
    "Pool",
    "Port",
    "Pool Shed",
    "Post",
    "Parking Pad",
    "Pumping Station",
    "Pre-emptive Right",
    "Porch",
    "Porch and Deck",
    "Propagation Shed",
    "Pump Shed",
    "Porch and step",
    "Porch and Stairway",
    "Poultry Shed",
    "Pump",
    "Public Road",
    "Passage Way",
    "Power Room",
    "Quarry",
    "Quarry Reserve",
    "Ramp",
    "Railway Reserve",
    "River Bed",
    "Road",
    "Road Line",
    "Road Reserve",
    "Roadway",
    "Railway Land",
    "Legal Road",
    "Roof",
    "Room",
    "Right of Way",
    "Ramp and Landing",
    "Rumpus Room",
    "Reserve",
    "Rural Section",
    "Residence Site Licence",
    "Restaurant",
    "Resumed Road",
    "Reserved Track",
    "Residential Unit",
    "Run",
    "River Bank Reserve",
    "River Section",
    "Serviced Apartment",
    "Sauna",
    "Subdivision",
    "Sea Bed",
    "Suburban Lot",
    "Suburban Section",
    "Sub Section",
    "Shade House",
    "Sections",
    "Section",
    "South Eastern Moiety",
    "Small Farms Allotment",
    "Staff Room",
    "Small Grazing Run",
    "Storage Room",
    "Shingle Reserve",
    "Sheds",
    "Shed",
    "Shed and Garage",
    "Shelter",
    "Shop",
    "Showroom",
    "Shower Room",
    "Store House Reserve",
    "Shown",
    "Small Lot",
    "Stream Bed",
    "Small Farms",
    "Southern Moiety",
    "Sawmill Site",
    "Sleepout",
    "Spa",
    "Support Pillar",
    "Stopped Street",
    "Stopped Road",
    "Spa Room",
    "Spiral Stairway",
    "Square",
    "Subdivision Section",
    "Stairways and Balcony",
    "Storage Area",
    "Stable",
    "Storage Building",
    "Stairway and Lobby",
    "Storage Cupboard",
    "Storage Compartment",
    "Staircase",
    "Studio",
    "Stair Foundation",
    "State Forest",
    "Storage",
    "Steps and Landing",
    "Storage Locker",
    "Stairwell and Laundry",
    "Store",
    "Steps",
    "Store Room",
    "Storage Port",
    "Stairs",
    "Street",
    "Structure",
    "Storage Shed",
    "Storage Space",
    "Storage Unit",
    "Stairwell",
    "Stairway",
    "Suite",
    "Sundeck",
    "Sunroom",
    "Support",
    "Surgery",
    "Service Building",
    "Service Gangway",
    "Service Station",
    "Switch Board",
    "South Western Moiety",
    "Swimming Pool",
    "Tank",
    "Terrace and Steps",
    "Trig Reserve",
    "Thermal Bath",
    "Tank Stand",
    "Toilet",
    "Toolroom",
    "Tool Store",
    "Townhouse",
    "Town Lot",
    "Town Reserve",
    "Town Section",
    "Township Section",
    "Terrace",
    "Toolshed",
    "Tramway Reserve",
    "Ungranted Land",
    "Unit",
    "Utility Building",
    "Utility",
    "Utility Shed",
    "Verandah",
    "Verandah and Steps",
    "Village Homestead Allotment",
    "Village Lot",
    "Village Section",
    "Wall",
    "Water Closet",
    "Woodbox",
    "Woodshed",
    "Wash House and Toilet",
    "Wash House",
    "Walkout",
    "Workroom",
    "Workshop",
    "Western Moiety",
    "Wooden Post",
    "Water Race Reserve",
    "Warehouse",
    "Water Stand",
    "Watertank",
    "Water Race",
    "Watertank and Stand",
    "Walkway",
    "Walkway Easement",
    "Yard",
};

// N is deduced from the array, so the upper bound follows the table when entries are added. Codes
// count from 1 and elements from 0: code 13 in AppellationTypes reads element 12, "Deposited
// Plan".
template <size_t N> std::string TableName(const char* const (&Table)[N], int Code)
{
    // Code 0 has to be caught here, since it passes the upper test and would index element -1. An
    // unlisted code yields a word and not an error, so one odd code does not cost the caller the
    // remaining lines.
    if (Code < 1 || size_t(Code) > N)
        return "Unknown";
    return Table[Code - 1];
}

// Hands SearchParcelIndex numbered records, each read from the file on demand. It holds a
// reference and not the file itself, so the TKFileReader must stay open and outlive it.
class TFileIndexReader : public IParcelIndexReader {
public:
    explicit TFileIndexReader(const TKFileReader& File) : FFile(File) {}
    // Counts whole records: a file of 30 bytes holds 2, and its 6 trailing bytes are ignored.
    int64_t RecordCount() const override { return int64_t(FFile.Size() / ParcelIndexRecordSize); }
    bool ReadIndexRecord(int64_t Number, TParcelIndexRecord& Record) override
    {
        uint8_t bytes[ParcelIndexRecordSize];
        // Number is tested before the cast, because 0 would turn into a huge unsigned offset.
        // Record 3 starts at byte 24. On failure Record is left as it was.
        if (Number < 1 ||
            !FFile.ReadExact(uint64_t(Number - 1) * ParcelIndexRecordSize, bytes, sizeof bytes))
            return false;
        Record = DecodeParcelIndexRecord(bytes);
        return true;
    }

private:
    const TKFileReader& FFile;
};

} // namespace

// Needs 12 readable bytes at P. The unsigned loads are cast back to signed, so stored FFFFFFFF
// becomes -1; the search depends on this because the ids are sorted as signed numbers.
TParcelIndexRecord DecodeParcelIndexRecord(const uint8_t* P)
{
    TParcelIndexRecord r;
    r.ParcelId = int32_t(LoadLE32(P));
    r.StringOffset = int32_t(LoadLE32(P + 4));
    r.RecordNumber = int32_t(LoadLE32(P + 8));
    return r;
}

// Needs 23 readable bytes at P. The fields are packed, with 16-bit values at odd offsets, so each
// is loaded from its own position and not by overlaying a struct. Nothing is checked here:
// unlisted codes are dealt with when their names are looked up, and excessive lengths in
// ReadParcelStrings.
TParcelRecord DecodeParcelRecord(const uint8_t* P)
{
    // Bytes 0 to 7 are not used by this program.
    TParcelRecord r;
    r.Kind = P[8];
    r.AppellationType = LoadLE16(P + 9);
    r.FirstPart = LoadLE16(P + 11);
    r.SecondPart = P[13];
    r.WordOrder = P[14];
    // Six one-byte lengths lie at 15 to 20; the seventh takes bytes 21 and 22 and ends the record.
    for (int i = 0; i < 6; ++i)
        r.Lengths[i] = P[15 + i];
    r.Lengths[6] = LoadLE16(P + 21);
    return r;
}

// Tests both ends first, which rejects an id outside the file after at most two reads and sets up
// the halving. False means absent or unreadable, and in both cases Record keeps what the caller
// put in. If an id occurs twice, whichever of its records is probed first is returned.
bool SearchParcelIndex(IParcelIndexReader& Reader, TParcelIndexRecord& Record)
{
    const int32_t key = Record.ParcelId;
    const int64_t count = Reader.RecordCount();
    if (count < 1)
        return false;
    TParcelIndexRecord probe;
    if (!Reader.ReadIndexRecord(1, probe) || probe.ParcelId > key)
        return false;
    bool found = probe.ParcelId == key;
    // With a single record the first is also the last, so the second read is skipped, and the loop
    // below does not run either.
    if (!found && count > 1) {
        if (!Reader.ReadIndexRecord(count, probe) || probe.ParcelId < key)
            return false;
        found = probe.ParcelId == key;
    }
    // If neither end matched, the id at low is below the key and the id at high above it. Each
    // pass keeps that true, so the key is absent once the two are adjacent. With 5 records the
    // search probes 3, then 2 or 4, and stops.
    int64_t low = 1, high = count;
    while (!found && high - low > 1) {
        // The gap is at least 2 here, so mid falls strictly between the ends and each pass narrows
        // the range.
        int64_t mid = low + (high - low) / 2;
        if (!Reader.ReadIndexRecord(mid, probe))
            return false;
        if (probe.ParcelId < key)
            low = mid;
        else if (probe.ParcelId > key)
            high = mid;
        else
            found = true;
    }
    // Without a match probe may hold a neighbour of the key, so it must not be copied out.
    if (found)
        Record = probe;
    return found;
}

// The file stays open for the whole search. It is declared before the reader that refers to it,
// and so is destroyed after it.
bool FindParcelIndex(const std::string& FileName, TParcelIndexRecord& Record)
{
    TKFileReader file;
    if (!file.Open(FileName))
        return false;
    TFileIndexReader reader(file);
    return SearchParcelIndex(reader, Record);
}

// The file has no header: record 1 starts at byte 0 and record 3 at byte 46. A number below 1, as
// a damaged index might supply, is refused before the file is opened.
bool ReadParcelRecord(const std::string& FileName, int64_t Number, TParcelRecord& Record)
{
    TKFileReader file;
    if (Number < 1 || !file.Open(FileName))
        return false;
    uint8_t bytes[ParcelRecordSize];
    // In 64 bits: (Number - 1) x 23 cannot overflow for any 32-bit record number.
    if (!file.ReadExact(uint64_t(Number - 1) * ParcelRecordSize, bytes, sizeof bytes))
        return false;
    Record = DecodeParcelRecord(bytes);
    return true;
}

// For a decoded record the sum is at most 6 x 255 + 65535 = 67065, so it cannot overflow; whether
// it is acceptable is for ReadParcelStrings to decide.
int ParcelStringsLength(const TParcelRecord& Record)
{
    int total = 0;
    for (uint16_t n : Record.Lengths)
        total += n;
    return total;
}

// Offset and Record must belong to the same parcel: the lengths in Record are the only thing that
// tells where one string ends and the next begins. Strings is not written until the whole block
// has been read.
bool ReadParcelStrings(const std::string& FileName, int64_t Offset, const TParcelRecord& Record,
                       TParcelStrings& Strings)
{
    const int total = ParcelStringsLength(Record);
    // The strings of one parcel fit one buffer of this size; a larger record is damaged.
    if (Offset < 0 || total > ParcelStringsBufferSize)
        return false;
    TKFileReader file;
    // The sum is unsigned and 64 bits wide, so a large offset cannot wrap round and pass. A block
    // that ends exactly at the end of the file is accepted.
    if (!file.Open(FileName) || uint64_t(Offset) + uint64_t(total) > file.Size())
        return false;
    char buffer[ParcelStringsBufferSize];
    if (!file.ReadExact(uint64_t(Offset), buffer, size_t(total)))
        return false;
    // Counts bytes as stored in the file: lengths of 5, 0 and 4 put the third string at 5 and the
    // fourth at 9.
    size_t at = 0;
    for (size_t i = 0; i < Strings.size(); ++i) {
        Strings[i].assign(buffer + at, Record.Lengths[i]);
        // The shipped files may hold Windows-1252 text; it is kept as its characters.
        MakeUtf8(Strings[i]);
        // Advances by the stored length and not by Strings[i].size(), which the conversion may
        // have changed: an accented Windows-1252 letter is one byte, but two in UTF-8.
        at += Record.Lengths[i];
    }
    return true;
}

// Kind 0, the default of a TParcelRecord, also ends up as "Unknown".
std::string ParcelKindName(int Kind)
{
    switch (Kind) {
    case 1:
        return "General";
    case 2:
        return "Maori";
    case 3:
        return "Other";
    default:
        return "Unknown";
    }
}

std::string AppellationTypeName(int Code)
{
    return TableName(AppellationTypes, Code);
}

std::string ParcelPartName(int Code)
{
    return TableName(ParcelParts, Code);
}

// Replaces whatever Lines held. The type and part lines depend on their codes, the block and free
// line on their text, so a part code with an empty text still gives a line, ending in a space.
void FormatParcelInfo(TStringList& Lines, const TParcelRecord& Record,
                      const TParcelStrings& Strings)
{
    // These names bind by position, so their order must stay that of strings 1 to 7 in the file.
    const auto& [id, qualifier, appellation, part1, part2, block, freeLine] = Strings;
    // Needs the EndUpdate at the end, so a return added in between would leave the list in its
    // updating state.
    Lines.BeginUpdate();
    Lines.Clear();
    std::string first = "LINZ Parcel ID " + id + ": " + ParcelKindName(Record.Kind);
    // The bracket follows the kind without a space, as in "General(x)".
    if (!qualifier.empty())
        first += "(" + qualifier + ")";
    Lines.Add(first);
    if (Record.AppellationType != 0) {
        std::string type = AppellationTypeName(Record.AppellationType);
        // Code 36 with the text "Karaka" gives "Karaka Parish" for word order 2; other values put
        // the type first, as in "Deposited Plan 4567".
        Lines.Add(Record.WordOrder == 2 ? appellation + " " + type : type + " " + appellation);
    }
    // Code 11 with the text "24" gives "Allotment 24". Code 0 means no part and must be skipped
    // here, or it would be shown as "Unknown".
    if (Record.FirstPart != 0)
        Lines.Add(ParcelPartName(Record.FirstPart) + " " + part1);
    if (Record.SecondPart != 0)
        Lines.Add(ParcelPartName(Record.SecondPart) + " " + part2);
    if (!block.empty())
        Lines.Add("Block " + block);
    if (!freeLine.empty())
        Lines.Add(freeLine);
    Lines.EndUpdate();
}

bool GetParcelInfo(const std::string& BaseName, int32_t ParcelId, TStringList& Lines)
{
    TParcelIndexRecord index;
    // The key goes in through the same record that the search fills, so the other two fields mean
    // nothing until FindParcelIndex has succeeded.
    index.ParcelId = ParcelId;
    TParcelRecord record;
    TParcelStrings strings;
    // The chain stops at the first failure, so no reader is handed a record number, offset or
    // lengths that were not filled in.
    if (!FindParcelIndex(BaseName + ".dax", index) ||
        !ReadParcelRecord(BaseName + ".dai", index.RecordNumber, record) ||
        !ReadParcelStrings(BaseName + ".dab", index.StringOffset, record, strings))
        return false;
    FormatParcelInfo(Lines, record, strings);
    return true;
}
