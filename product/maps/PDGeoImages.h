#pragma once

// The product's geo-referenced images: the map engine's image, folder and root, given the
// product's class codes and pictures, and holding only each other (the root is stored in
// "Padrel.gid"). The ortho-photo sheets that the distribution discs carry are listed here too.
//
//     auto Root = NewItem<TPDGeoImages>(nullptr, -1, "Geo-referenced Images");
//     auto* Folder = Root->AddChild(TPDGeoImageFolder::ClassInfo.ClassCode());
//     auto* Sheet = static_cast<TPDGeoImage*>(
//         Folder->AsContainer()->AddChild(TPDGeoImage::ClassInfo.ClassCode()));
//     Sheet->SetSourceFile(Folder + "/" + NIOrthoPhotoSheets[0]);
//
// Drawing and file handling are the map engine's (KGeoImage.h): it goes by inheritance.

#include "mapengine/images/KGeoImage.h"

#include <array>

class TPDGeoImage : public TKGeoImage {
    KC_ITEM_CLASS(TPDGeoImage)
    using TKGeoImage::TKGeoImage;
};

class TPDGeoImageFolder : public TKGeoImageFolder {
    KC_ITEM_CLASS(TPDGeoImageFolder)
    using TKGeoImageFolder::TKGeoImageFolder;
};

class TPDGeoImages : public TKGeoImages {
    KC_ITEM_CLASS(TPDGeoImages)
    using TKGeoImages::TKGeoImages;
    // The root of the data file is never deleted.
    TKCItemOptions GetOptions() const override;
};

// The ortho-photo sheet files, in sheet order.
inline constexpr std::array<const char*, 6> NIOrthoPhotoSheets = {
    "NIOPSheet1.CMI", "NIOPSheet2.CMI", "NIOPSheet3.CMI",
    "NIOPSheet4.CMI", "NIOPSheet5.CMI", "NIOPSheet6.CMI"};
inline constexpr std::array<const char*, 6> SIOrthoPhotoSheets = {
    "SIOPSheet1.CMI", "SIOPSheet2.CMI", "SIOPSheet3.CMI",
    "SIOPSheet4.CMI", "SIOPSheet5.CMI", "SIOPSheet6.CMI"};
