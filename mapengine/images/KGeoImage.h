#pragma once

// Geo-referenced images: ortho-photos and scanned maps shipped as compiled image files
// (".cmi"), kept by the user as an item tree of folders and images under one root, and drawn
// into map canvases tile by tile at the resolution the screen needs.
//
//     auto Root = NewItem<TKGeoImages>(nullptr, -1, "Geo-referenced Images");
//     auto* Image = static_cast<TKGeoImage*>(Root->AddChild(TKGeoImage::ClassInfo.ClassCode()));
//     Image->SetSourceFile("/data/GeoImages/NIOPSheet1.CMI");
//     Image->SetShow(true);
//     double Covered = 0;
//     Root->Draw(0, Canvas, ClientRect, ViewRect, Scale, Covered, ResolvePath, nullptr);
//     if (Covered > 0) ... // draw the layers meant to lie on top of images
//
// A product derives its own three classes (class codes, images, child classes); the walks
// here go by inheritance, so any class derived from TKGeoImage or TKGeoImageFolder counts.
//
// The file ("*.cmi", little-endian):
//     0   signature 0x2743715A, then a signed 32-bit 0
//     8   88-byte header: bounds, tile count T, overview count G (0..4), transparent colour,
//         four 12-byte overview entries, directory size D
//     96  tile directory of D bytes: T tile records of 20 bytes, then the tile blocks
//     96 + D  data area: JPEG streams of the sub-tiles, BMP streams of the overviews
// Only the header and the directory are kept in memory; tiles are read when drawn.

#include "itemframework/items/KC.h"
#include "mapengine/geometry/KMapTypes.h"
#include "platform/core/Types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCanvas;
class TKCFastTraveler;
class TKGeoImage;
class TKGeoImageRenderer;

// Asked for an image whose source file does not exist, with the image and its file name, which
// it may change (to a copy found elsewhere); answers whether the image is to be used.
using TKMissingFileCallback = std::function<bool(TKGeoImage* Image, std::string& FileName)>;

constexpr uint32_t GeoImageSignature = 0x2743715A;
constexpr int32_t GeoImageHeaderStart = 8;
constexpr int32_t GeoImageHeaderSize = 88;
constexpr int32_t GeoImageDirectoryStart = 96;
constexpr int32_t GeoImageTileRecordSize = 20;
constexpr int32_t GeoImageLevelEntrySize = 12;
constexpr int32_t GeoImageMaxOverviews = 4;

struct TKGeoOverview {
    uint16_t Width = 0;
    int32_t Size = 0;
    int32_t Offset = 0; // relative to the data area
};

// The header as read; the raw bytes are kept beside the fields.
struct TKGeoImageHeader {
    std::array<uint8_t, GeoImageHeaderSize> Raw{};
    TKMapRect Bounds;
    int32_t TileCount = 0;
    uint16_t OverviewCount = 0;
    TColor TransparentColor = 0;
    std::array<TKGeoOverview, GeoImageMaxOverviews> Overviews{};
    int32_t DirectorySize = 0;
};

// Reads the 88 header bytes into their fields.
TKGeoImageHeader ParseGeoImageHeader(const uint8_t* Bytes);
// An error text when the header cannot belong to a file of FileSize bytes: a negative tile
// count, more than four overviews, a directory that is negative, runs past the end of the file
// or cannot hold the tile records. Empty when it fits.
std::string CheckGeoImageHeader(const TKGeoImageHeader& H, uint64_t FileSize);

class TKGeoImage : public TKCItem {
    KC_ITEM_CLASS(TKGeoImage)
    enum : int32_t {
        piSourceFile = TKCItem::PropEnd,
        piShow,
        piShowAuto,
        piGrayScale,
        piOptimizeForSpeed,
        piShowScale,
        piOptions,
        piEndShowScale,
        PropEnd
    };
    using TKCItem::TKCItem;

    // Each stores and notifies cfValue only on a change. A new source file, and switching
    // the image off, free the directory; a new source file is looked for again even when the
    // old one was missing.
    void SetSourceFile(const std::string& Value);
    void SetShow(bool Value);
    void SetShowAuto(bool Value);
    void SetGrayScale(bool Value);
    void SetOptimizeForSpeed(bool Value);
    void SetShowScale(double Value);
    // The stored "Options" number (GetOptions is the item options of every item).
    void SetImageOptions(int32_t Value);
    void SetEndShowScale(double Value);

    const std::string& GetSourceFile() const { return SourceFile; }
    bool GetShow() const { return Show; }
    bool GetShowAuto() const { return ShowAuto; }
    bool GetGrayScale() const { return GrayScale; }
    bool GetOptimizeForSpeed() const { return OptimizeForSpeed; }
    double GetShowScale() const { return ShowScale; }
    int32_t GetImageOptions() const { return Options; }
    double GetEndShowScale() const { return EndShowScale; }
    bool IsLoaded() const { return Loaded; }
    bool IsMissing() const { return Missing; }

    // True when the source file exists; otherwise the callback's answer (false without one).
    // Missing becomes the opposite of the answer.
    bool CheckFile(const TKMissingFileCallback& Callback);
    // Frees the directory, then reads header and directory; false (and nothing kept) for a
    // missing file, a wrong signature, a short header or a directory that does not fit.
    bool LoadDirectory(const TKMissingFileCallback& Callback);
    // Loads once; a file found missing is looked for again only with Force.
    bool EnsureLoaded(bool Force, const TKMissingFileCallback& Callback);
    // Mode 0: shown; 1: shown and shown automatically; 2: always; each inside the scale range
    // (pixels per map unit), except Mode 2.
    bool IsVisibleAt(int32_t Mode, double Scale) const;
    void FreeDirectory();

    const TKGeoImageHeader& GetHeader() const { return Header; }
    const std::vector<uint8_t>& GetDirectory() const { return Directory; }
    // The size of the file when it was loaded.
    uint64_t GetFileSize() const { return FileSize; }

    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;
    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;
    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;

private:
    std::string SourceFile;
    bool Show = false;
    bool ShowAuto = false;
    bool GrayScale = false;
    bool OptimizeForSpeed = true;
    double ShowScale = 0;
    int32_t Options = 0;
    double EndShowScale = 1.0;
    bool Loaded = false;
    bool Missing = false;
    // The file is there but cannot be read: named once, not read again unless forced.
    bool Damaged = false;
    // The file ends before the data its directory points to: drawn as far as it goes, and
    // named once.
    bool CutShort = false;
    TKGeoImageHeader Header;
    std::vector<uint8_t> Directory;
    uint64_t FileSize = 0;
};

class TKGeoImageFolder : public TKC {
    KC_ITEM_CLASS(TKGeoImageFolder)
    enum : int32_t { piShow = TKC::PropEnd, PropEnd };
    using TKC::TKC;

    // A hidden folder hides every image below it, whatever their own switches.
    void SetShow(bool Value);
    bool GetShow() const { return Show; }

    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;

private:
    bool Show = true;
};

class TKGeoImages : public TKC {
    KC_ITEM_CLASS(TKGeoImages)
    TKGeoImages(TKC* Owner, int32_t UniqueCode, const std::string& Name);
    ~TKGeoImages() override;

    // Draws Image, or with Image null every image of the tree (folders switched off are left
    // out with everything below them), into ScreenRect of Canvas, which shows ViewRect at
    // Scale pixels per map unit. Mode: 0 shown images, 1 shown and shown automatically, 2 all.
    // Covered receives the fraction of ScreenRect the images covered (overlaps count twice).
    // Answers true when there was nothing to draw or something was drawn; false at once while
    // a draw is already running.
    bool Draw(int32_t Mode, TCanvas& Canvas, const TRect& ScreenRect, const TKMapRect& ViewRect,
              double Scale, double& Covered, const TKMissingFileCallback& Callback,
              TKGeoImage* Image);
    // The first image, in pre-order, whose trimmed source file equals FileName ignoring case;
    // with IgnorePathAndExtension both are compared without folder and extension.
    TKGeoImage* FindByFileName(const std::string& FileName, bool IgnorePathAndExtension);

    bool IsBusy() const { return Busy; }
    // Created by the first draw.
    TKGeoImageRenderer* GetRenderer() const { return Renderer.get(); }

private:
    std::unique_ptr<TKCFastTraveler> Traveler;
    std::unique_ptr<TKGeoImageRenderer> Renderer;
    bool Busy = false;
};
