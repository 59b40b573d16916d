/*
 * Keeps the settings of geo-referenced images and their folders, reads the header and tile
 * directory of each image file, and walks the tree to draw what is visible. TKGeoImages::Draw
 * picks the images by folder, mode and scale and hands them to a renderer that it creates once and
 * keeps. A directory is loaded through EnsureLoaded and held until the image is hidden, its file
 * changes or it is loaded anew. Missing and Damaged remember a failed load, so that it is not
 * repeated unless the caller forces it. The setters notify only on a real change.
 */
#include "mapengine/images/KGeoImage.h"

#include "appframework/control/KProcessGate.h"
#include "itemframework/records/BufCodec.h"
#include "itemframework/records/FileReader.h"
#include "itemframework/text/KCStrings.h"
#include "itemframework/items/KCTraveler.h"
#include "mapengine/images/KGeoImageRenderer.h"
#include "platform/system/UserNotices.h"

#include <algorithm>
#include <sys/stat.h>

namespace {

constexpr TKCPropInfo GeoImageProps[] = {
    {"SOFI", "Source File", ptString, psFileName, 0},
    {"SHOW", "Show", ptBoolean, psYesNo, 0},
    {"SHAU", "Show Auto", ptBoolean, psYesNo, 0},
    {"GRSC", "GrayScale", ptBoolean, psYesNo, 0},
    {"OFSP", "Optimize for Speed", ptBoolean, psYesNo, 0},
    {"SHSC", "Show Scale", ptNumber, psSingle, 0},
    {"OPTI", "Options", ptNumber, psInt32, 0},
    {"ESHSC", "End Show Scale", ptNumber, psSingle, 0},
};
constexpr TKCPropInfo GeoFolderProps[] = {
    {"SHOW", "Show", ptBoolean, psYesNo, 0},
};
// Folders and the root share this list, so folders can nest inside folders.
constexpr const TKCClassInfo* GeoChildren[] = {&TKGeoImage::ClassInfo,
                                               &TKGeoImageFolder::ClassInfo};

// Only a regular file counts; for a folder or device the answer is false, and LoadDirectory then
// looks again to tell that case from an absent file.
bool FileExists(const std::string& Name)
{
    struct stat St;
    return !Name.empty() && ::stat(Name.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

// The name without its folder (either separator: lists come from Windows too) and extension.
std::string BareFileName(const std::string& Name)
{
    const size_t Slash = Name.find_last_of("/\\");
    std::string Base = Slash == std::string::npos ? Name : Name.substr(Slash + 1);
    // Looked for after the folder is cut off, so a dot in a folder name does no harm: "v1.2/north"
    // gives "north". Only the last extension goes: "north.v2.img" gives "north.v2".
    const size_t Dot = Base.rfind('.');
    if (Dot != std::string::npos)
        Base.resize(Dot);
    return Base;
}

// Reads 16 bytes, four little-endian 32-bit values in the member order of TKMapRect.
TKMapRect LoadMapRect(const uint8_t* P)
{
    return {MapUnit(LoadLE32(P)), MapUnit(LoadLE32(P + 4)), MapUnit(LoadLE32(P + 8)),
            MapUnit(LoadLE32(P + 12))};
}

// The bytes of the data area that the overviews and the sub-tiles of the directory reach.
uint64_t ReachedDataSize(const TKGeoImageHeader& H, const std::vector<uint8_t>& Directory)
{
    uint64_t Reached = 0;
    for (int32_t G = 0; G < std::min<int32_t>(H.OverviewCount, GeoImageMaxOverviews); ++G) {
        const TKGeoOverview& O = H.Overviews[size_t(G)];
        // A negative offset or size would become a huge number once made unsigned, so such an
        // overview is left out.
        if (O.Offset >= 0 && O.Size >= 0)
            Reached = std::max(Reached, uint64_t(O.Offset) + uint64_t(O.Size));
    }
    TKGeoTile Tile;
    for (int32_t T = 0; T < H.TileCount; ++T) {
        if (!ReadGeoTile(Directory, H.TileCount, T, Tile))
            continue;
        for (const TKGeoLevel& L : Tile.Levels) {
            // The table is read below without a bounds check of its own, so Usable has to mean
            // that it lies within Directory.
            if (!L.Usable)
                continue;
            const uint8_t* E = Directory.data() + L.Table;
            // A level has one entry more than it has sub-tiles, because the last sub-tile needs an
            // end as well: 2 rows of 3 columns have 7 entries. All are looked at, since the
            // largest need not be the last in a damaged file; negative ones count as 0.
            for (size_t K = 0, N = size_t(L.Rows) * L.Columns + 1; K < N; ++K)
                Reached = std::max<uint64_t>(Reached,
                                             uint64_t(std::max(0, int32_t(LoadLE32(E + 4 * K)))));
        }
    }
    return Reached;
}

} // namespace

KC_DEFINE_ITEM_CLASS(TKGeoImage, TKCItem,
                     {.DisplayName = "Geo-referenced Image", .Props = GeoImageProps});
KC_DEFINE_ITEM_CLASS(TKGeoImageFolder, TKC,
                     {.DisplayName = "Geo-referenced Folder",
                      .Props = GeoFolderProps,
                      .ChildClasses = GeoChildren});
KC_DEFINE_ITEM_CLASS(TKGeoImages, TKC,
                     {.DisplayName = "Geo-referenced Images", .ChildClasses = GeoChildren});

// Bytes must hold GeoImageHeaderSize bytes. Nothing is judged here, so CheckGeoImageHeader has to
// pass before the counts and sizes are used.
TKGeoImageHeader ParseGeoImageHeader(const uint8_t* Bytes)
{
    TKGeoImageHeader H;
    std::copy(Bytes, Bytes + GeoImageHeaderSize, H.Raw.begin());
    H.Bounds = LoadMapRect(Bytes + 8);
    H.TileCount = int32_t(LoadLE32(Bytes + 24));
    H.OverviewCount = LoadLE16(Bytes + 28);
    H.TransparentColor = LoadLE32(Bytes + 32);
    // Every slot is read, whatever OverviewCount says. Records are 12 bytes long from byte 36: the
    // second starts at 48, with its offset at 52 and its size at 56, and four of them end at 84,
    // where the directory size follows.
    for (int32_t G = 0; G < GeoImageMaxOverviews; ++G) {
        const uint8_t* E = Bytes + 36 + 12 * G;
        H.Overviews[size_t(G)] = {LoadLE16(E), int32_t(LoadLE32(E + 4)), int32_t(LoadLE32(E + 8))};
    }
    H.DirectorySize = int32_t(LoadLE32(Bytes + 84));
    return H;
}

// Returns an empty string for a usable header, otherwise a reason worded to fit into the notice
// LoadDirectory posts.
std::string CheckGeoImageHeader(const TKGeoImageHeader& H, uint64_t FileSize)
{
    if (H.TileCount < 0)
        return "negative tile count " + std::to_string(H.TileCount);
    if (H.OverviewCount > GeoImageMaxOverviews)
        return "more than four overviews (" + std::to_string(H.OverviewCount) + ")";
    // The sign is tested first because the cast to unsigned would hide it.
    if (H.DirectorySize < 0 || uint64_t(H.DirectorySize) + GeoImageDirectoryStart > FileSize)
        return "the directory of " + std::to_string(H.DirectorySize) +
               " bytes does not fit the file";
    // Multiplied in 64 bits, as a large tile count would overflow 32 bits and might then seem to
    // fit.
    if (int64_t(H.TileCount) * GeoImageTileRecordSize > H.DirectorySize)
        return "the directory cannot hold " + std::to_string(H.TileCount) + " tile records";
    return {};
}

// TKGeoImage

void TKGeoImage::SetSourceFile(const std::string& Value)
{
    if (Value == SourceFile)
        return;
    SourceFile = Value;
    // The directory describes the old file, so it goes before listeners hear of the new name.
    FreeDirectory();
    // Another file: whether it exists is not known yet.
    Missing = false;
    Notify(this, cfValue);
}

void TKGeoImage::SetShow(bool Value)
{
    if (Value == Show)
        return;
    Show = Value;
    // A hidden image gives its directory's memory back; once shown again it is loaded when next
    // needed.
    if (!Show)
        FreeDirectory();
    Notify(this, cfValue);
}

void TKGeoImage::SetShowAuto(bool Value)
{
    if (Value == ShowAuto)
        return;
    ShowAuto = Value;
    Notify(this, cfValue);
}

void TKGeoImage::SetGrayScale(bool Value)
{
    if (Value == GrayScale)
        return;
    GrayScale = Value;
    Notify(this, cfValue);
}

void TKGeoImage::SetOptimizeForSpeed(bool Value)
{
    if (Value == OptimizeForSpeed)
        return;
    OptimizeForSpeed = Value;
    Notify(this, cfValue);
}

void TKGeoImage::SetShowScale(double Value)
{
    if (Value == ShowScale)
        return;
    ShowScale = Value;
    Notify(this, cfValue);
}

void TKGeoImage::SetImageOptions(int32_t Value)
{
    if (Value == Options)
        return;
    Options = Value;
    Notify(this, cfValue);
}

void TKGeoImage::SetEndShowScale(double Value)
{
    if (Value == EndShowScale)
        return;
    EndShowScale = Value;
    Notify(this, cfValue);
}

// Asks Callback only when the file is not there, and takes its answer without testing the file
// again. A name the callback changed is kept even if it reports failure.
bool TKGeoImage::CheckFile(const TKMissingFileCallback& Callback)
{
    bool Found = FileExists(SourceFile);
    if (!Found && Callback) {
        std::string Name = SourceFile;
        Found = Callback(this, Name);
        if (Name != SourceFile) {
            // Stored directly, as the setter would also reset Missing, which is settled just
            // below.
            SourceFile = Name;
            Notify(this, cfValue);
        }
    }
    Missing = !Found;
    return Found;
}

bool TKGeoImage::LoadDirectory(const TKMissingFileCallback& Callback)
{
    // Starting from nothing means that every failed return leaves the image unloaded, with no
    // directory of an earlier file.
    FreeDirectory();
    // A damaged sheet is named once and not read again at every paint.
    const auto damaged = [this](const std::string& Why) {
        // The flag stays set until a load succeeds, so even forced retries post no second notice.
        if (!Damaged)
            PostUserNotice("The map image \"" + SourceFile + "\" cannot be drawn: " + Why + ".");
        Damaged = true;
        return false;
    };
    if (!CheckFile(Callback)) {
        // Something that is no file where the sheet belongs is no disc left out.
        struct stat St;
        if (!SourceFile.empty() && ::stat(SourceFile.c_str(), &St) == 0)
            return damaged(S_ISDIR(St.st_mode) ? "it is a folder" : "it is not a file");
        return false;
    }
    TKFileReader File;
    if (!File.Open(SourceFile))
        return damaged("it cannot be opened");
    uint8_t Start[8];
    if (!File.ReadExact(0, Start, 8) || LoadLE32(Start) != GeoImageSignature ||
        LoadLE32(Start + 4) != 0)
        return damaged("it does not begin as a map image");
    uint8_t Raw[GeoImageHeaderSize];
    if (!File.ReadExact(GeoImageHeaderStart, Raw, GeoImageHeaderSize))
        return damaged("its header is cut short");
    TKGeoImageHeader H = ParseGeoImageHeader(Raw);
    // Has to come before the vector is made: DirectorySize sets its length, and a negative one
    // would ask for an enormous block.
    if (const std::string Why = CheckGeoImageHeader(H, File.Size()); !Why.empty())
        return damaged(Why);
    std::vector<uint8_t> Dir(size_t(H.DirectorySize));
    if (!File.ReadExact(GeoImageDirectoryStart, Dir.data(), Dir.size()))
        return damaged("its tile directory is cut short");
    // A file cut short is drawn as far as it goes; what it lost is said once, or the lost tiles
    // would just stay blank as one zooms in.
    const uint64_t Held = File.Size() - GeoImageDirectoryStart - uint64_t(H.DirectorySize);
    // Offsets count from the end of the directory, and the header check ensures that Held does not
    // wrap below zero. If 5000 bytes follow the directory and an overview at 4800 is 600 long,
    // Reached is 5400 and 400 bytes are reported missing.
    if (const uint64_t Reached = ReachedDataSize(H, Dir); Reached > Held) {
        if (!CutShort)
            PostUserNotice("The map image \"" + SourceFile + "\" is cut short: its last " +
                           std::to_string(Reached - Held) +
                           " bytes are missing, and the parts of the picture they held are not "
                           "drawn.");
        CutShort = true;
    } else {
        // A file found whole clears the flag, so a later cut is reported again.
        CutShort = false;
    }
    // The members are filled only after every check has passed, so a failure never leaves half a
    // directory behind.
    Header = H;
    Directory = std::move(Dir);
    FileSize = File.Size();
    Loaded = true;
    Damaged = false;
    return true;
}

bool TKGeoImage::EnsureLoaded(bool Force, const TKMissingFileCallback& Callback)
{
    // An earlier failure blocks the load unless Force is set, which gives a file put back or
    // repaired since then another chance.
    if (!Loaded && ((!Missing && !Damaged) || Force))
        Loaded = LoadDirectory(Callback);
    return Loaded;
}

// Mode 2 ignores both the scales and the switches, mode 0 asks for Show, mode 1 for Show and
// ShowAuto, and other modes show nothing. Both scale limits are inclusive: with 0.5 and 2, an
// image is visible at 0.5 and at 2 but not at 2.1.
bool TKGeoImage::IsVisibleAt(int32_t Mode, double Scale) const
{
    if (Mode == 2)
        return true;
    if (Scale < ShowScale || Scale > EndShowScale)
        return false;
    return Mode == 0 ? Show : Mode == 1 && Show && ShowAuto;
}

void TKGeoImage::FreeDirectory()
{
    Directory.clear();
    // clear alone would keep the capacity, and the aim is to release the memory. Missing, Damaged
    // and CutShort are left alone, so what is known about the file outlives the directory.
    Directory.shrink_to_fit();
    Header = {};
    FileSize = 0;
    Loaded = false;
}

std::string TKGeoImage::GetText(int32_t Index)
{
    switch (Index) {
    case piSourceFile:
        return SourceFile;
    case piShowScale:
        return FloatToStrDigits(8, ffFixed, 18, ShowScale);
    case piEndShowScale:
        return FloatToStrDigits(8, ffFixed, 18, EndShowScale);
    default:
        return TKCItem::GetText(Index);
    }
}

// The scales can be read as text, but as text only the source file is set here; the rest goes to
// the base class.
void TKGeoImage::SetText(int32_t Index, const std::string& S)
{
    if (Index == piSourceFile)
        SetSourceFile(S);
    else
        TKCItem::SetText(Index, S);
}

bool TKGeoImage::GetBool(int32_t Index)
{
    switch (Index) {
    case piShow:
        return Show;
    case piShowAuto:
        return ShowAuto;
    case piGrayScale:
        return GrayScale;
    case piOptimizeForSpeed:
        return OptimizeForSpeed;
    default:
        return TKCItem::GetBool(Index);
    }
}

void TKGeoImage::SetBool(int32_t Index, bool Value)
{
    // Goes through the setters, so an edit by property index has the same effects as a direct
    // call, such as dropping the directory on hiding.
    switch (Index) {
    case piShow:
        return SetShow(Value);
    case piShowAuto:
        return SetShowAuto(Value);
    case piGrayScale:
        return SetGrayScale(Value);
    case piOptimizeForSpeed:
        return SetOptimizeForSpeed(Value);
    default:
        return TKCItem::SetBool(Index, Value);
    }
}

long double TKGeoImage::GetNumber(int32_t Index)
{
    switch (Index) {
    case piShowScale:
        return ShowScale;
    case piOptions:
        return Options;
    case piEndShowScale:
        return EndShowScale;
    default:
        return TKCItem::GetNumber(Index);
    }
}

void TKGeoImage::SetNumber(int32_t Index, long double Value)
{
    // Scales are narrowed to double before the setter compares them, so a number read with
    // GetNumber and written back counts as unchanged.
    switch (Index) {
    case piShowScale:
        return SetShowScale(double(Value));
    case piOptions:
        return SetImageOptions(int32_t(RoundToInt64(Value)));
    case piEndShowScale:
        return SetEndShowScale(double(Value));
    default:
        return TKCItem::SetNumber(Index, Value);
    }
}

// TKGeoImageFolder

void TKGeoImageFolder::SetShow(bool Value)
{
    if (Value == Show)
        return;
    // The images inside are not touched; Draw passes over the whole folder while this is false.
    Show = Value;
    Notify(this, cfValue);
}

bool TKGeoImageFolder::GetBool(int32_t Index)
{
    return Index == piShow ? Show : TKC::GetBool(Index);
}

void TKGeoImageFolder::SetBool(int32_t Index, bool Value)
{
    if (Index != piShow)
        return TKC::SetBool(Index, Value);
    SetShow(Value);
}

// TKGeoImages

TKGeoImages::TKGeoImages(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKC(Owner, UniqueCode, Name), Traveler(std::make_unique<TKCFastTraveler>(nullptr))
{
}

TKGeoImages::~TKGeoImages() = default;

bool TKGeoImages::Draw(int32_t Mode, TCanvas& Canvas, const TRect& ScreenRect,
                       const TKMapRect& ViewRect, double Scale, double& Covered,
                       const TKMissingFileCallback& Callback, TKGeoImage* Image)
{
    Covered = 0;
    // A call that arrives during a drawing, for instance from Callback, is refused, because
    // Traveler and Renderer are shared and the inner walk would upset the outer one. Covered is
    // already 0 by then.
    if (Busy)
        return false;
    // Clears Busy on every way out, exceptions included; otherwise one failed drawing would block
    // all later ones.
    struct TBusy {
        bool& Flag;
        ~TBusy() { Flag = false; }
    } Guard{Busy};
    Busy = true;
    if (!Renderer)
        Renderer = std::make_unique<TKGeoImageRenderer>();
    // Mode 1 alone leaves files alone that failed before; the other modes try them again.
    const bool Force = Mode != 1;
    auto DrawOne = [&](TKGeoImage* I) {
        // Covered goes in and comes back, so each image continues from the result of the one
        // before.
        if (I->IsVisibleAt(Mode, Scale))
            Covered = Renderer->DrawImage(I, Force, Canvas, ScreenRect, ViewRect, Scale, Covered,
                                          Callback);
    };
    int32_t Count = 0;
    if (Image) {
        // Counted even if the image turns out not to be visible, so the call then returns false.
        Count = 1;
        DrawOne(Image);
    } else {
        // Takes the progress message away when the walk ends, also by an exception.
        struct TClearMessage {
            ~TClearMessage()
            {
                if (TKProcessGate* Gate = TKProcessGate::AccessInstance(0))
                    Gate->NotifyMessage(nullptr, -1, -1, -0.01);
            }
        } Clear;
        // The loop head has no step because each round moves on in its own way: SkipChildren
        // already goes to the item after the folder, and a Next on top of it would miss that item.
        for (Traveler->Start(this); !Traveler->IsDone();) {
            TKCItem* Item = Traveler->GetCurrent();
            if (Item->IsInstanceOf(&TKGeoImageFolder::ClassInfo) &&
                !static_cast<TKGeoImageFolder*>(Item)->GetShow()) {
                Traveler->SkipChildren();
                continue;
            }
            if (Item->IsInstanceOf(&TKGeoImage::ClassInfo)) {
                ++Count;
                DrawOne(static_cast<TKGeoImage*>(Item));
            }
            Traveler->Next();
        }
    }
    if (Covered > 0)
        if (TKProcessGate* Gate = TKProcessGate::AccessInstance(0))
            Gate->NotifyProgress(nullptr, 0);
    // Count holds the images met, not those drawn. Three images that are all out of scale give
    // false, while a tree with no images, or with all of them in hidden folders, gives true with
    // Covered at 0.
    return Count == 0 || Covered > 0;
}

// Returns the first match in tree order, hidden images and folders included, or null. Ignoring
// path and extension, "C:\maps\North.img" finds an image whose file is "/data/north.tif", as case
// does not matter either.
TKGeoImage* TKGeoImages::FindByFileName(const std::string& FileName, bool IgnorePathAndExtension)
{
    const std::string Wanted = IgnorePathAndExtension ? BareFileName(FileName) : FileName;
    // A traveler of its own, so that a search made while Draw is running does not move the shared
    // one.
    TKCFastTraveler Walk(this);
    for (; !Walk.IsDone(); Walk.Next()) {
        TKCItem* Item = Walk.GetCurrent();
        if (!Item->IsInstanceOf(&TKGeoImage::ClassInfo))
            continue;
        auto* I = static_cast<TKGeoImage*>(Item);
        std::string Name = Trim(I->GetSourceFile());
        if (IgnorePathAndExtension)
            Name = BareFileName(Name);
        if (SameText(Name, Wanted))
            return I;
    }
    return nullptr;
}
