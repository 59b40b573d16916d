/*
 * Fills the product's image lists: the default module draws its three in the constructor, while
 * the toolbar module draws a size when first asked for it, both shades in one pass.
 */
#include "product/app/PDDataModules.h"

#include "product/app/PDArtwork.h"

TPDDefDataModule::TPDDefDataModule()
{
    AddItemPictures(KCImages, PDItemImageCount);
    AddCountryPicture(NZCompSmallImages);
    AddCommandPictures(ActionImages, PDActionImageCount);
}

int32_t TPDDefDataModule::QueryInterface(const TGUID& IID, void** Obj)
{
    if (IID == IID_IKCImageProvider) {
        // The cast matters: IKCImageProvider is the second base, so its address can differ from
        // this.
        if (Obj)
            *Obj = static_cast<IKCImageProvider*>(this);
        return S_OK;
    }
    return TKInterfacedObject::QueryInterface(IID, Obj);
}

std::unique_ptr<TKInterfacedObject> NewPDDefDataModule()
{
    return std::make_unique<TPDDefDataModule>();
}

TImageList& TPDToolbarDataModule::Large(bool Grey)
{
    // Drawing appends, so a second run would double the lists; the flag prevents that.
    if (!FLargeDrawn) {
        AddCommandPictures(FLargeColour, FLargeGrey, PDActionImageCount);
        FLargeDrawn = true;
    }
    return Grey ? FLargeGrey : FLargeColour;
}

TImageList& TPDToolbarDataModule::Small(bool Grey)
{
    if (!FSmallDrawn) {
        AddCommandPictures(FSmallColour, FSmallGrey, PDActionImageCount);
        FSmallDrawn = true;
    }
    return Grey ? FSmallGrey : FSmallColour;
}
