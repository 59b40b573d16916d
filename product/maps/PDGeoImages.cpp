/*
 * Gives the three product classes their class codes and one shared child list, so folders can nest
 * in folders while the root, absent from that list, is no child of either.
 */
#include "product/maps/PDGeoImages.h"

namespace {

constexpr const TKCClassInfo* PDGeoChildren[] = {&TPDGeoImage::ClassInfo,
                                                 &TPDGeoImageFolder::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TPDGeoImage, TKGeoImage, {.ClassCode = 9102, .ImageIndex = 82});
KC_DEFINE_ITEM_CLASS(TPDGeoImageFolder, TKGeoImageFolder,
                     {.ClassCode = 9101, .ImageIndex = 81, .ChildClasses = PDGeoChildren});
KC_DEFINE_ITEM_CLASS(TPDGeoImages, TKGeoImages,
                     {.ClassCode = 9100, .ImageIndex = 81, .ChildClasses = PDGeoChildren});

TKCItemOptions TPDGeoImages::GetOptions() const
{
    // Adds one flag to whatever the engine's root already sets.
    return TKGeoImages::GetOptions() | ioNoDelete;
}
