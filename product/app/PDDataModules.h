#pragma once

// The two data modules of the product: the image lists that the application and its commands
// take their pictures from. The default module is the application control's image provider;
// the toolbar module belongs to the command set.
//
//     auto Module = std::make_unique<TPDDefDataModule>();
//     void* Provider = nullptr;
//     if (Module->QueryInterface(IID_IKCImageProvider, &Provider) == S_OK)
//         ...  // static_cast<IKCImageProvider*>(Provider)->GetItemImages()

#include "appframework/control/KCAppControl.h"
#include "itemframework/items/KInterfacedObject.h"
#include "platform/graphics/ImageList.h"

#include <cstdint>

// {7D294320-0290-11D5-9E87-0080C8FD9A41}
inline constexpr TGUID IID_IKCImageProvider = {
    0x7D294320, 0x0290, 0x11D5, {0x9E, 0x87, 0x00, 0x80, 0xC8, 0xFD, 0x9A, 0x41}};

// The number of pictures in each list: every class image index and command image number the
// product uses lies below these.
inline constexpr int32_t PDItemImageCount = 83;
inline constexpr int32_t PDActionImageCount = 23;

class TPDDefDataModule : public TKInterfacedObject, public IKCImageProvider {
public:
    TPDDefDataModule();

    // The image provider, and nothing else.
    int32_t QueryInterface(const TGUID& IID, void** Obj) override;
    TImageList* GetActionImages() override { return &ActionImages; }
    TImageList* GetItemImages() override { return &KCImages; }
    TImageList* GetTreeImages() override { return nullptr; }

    // Item images of the product's classes.
    TImageList KCImages{16, 16};
    // Image 0: the country picture of the map composite.
    TImageList NZCompSmallImages{80, 112};
    TImageList ActionImages{16, 16};
};

// The class hook by which the application control makes its image provider.
std::unique_ptr<TKInterfacedObject> NewPDDefDataModule();

// The toolbar's command pictures at both sizes, each size drawn when first asked for: a start
// shows one of them only.
class TPDToolbarDataModule {
public:
    // The grey pictures are the buttons at rest, the coloured ones under the mouse.
    TImageList& LargeGrey() { return Large(true); }
    TImageList& LargeColour() { return Large(false); }
    TImageList& SmallGrey() { return Small(true); }
    TImageList& SmallColour() { return Small(false); }

private:
    TImageList& Large(bool Grey);
    TImageList& Small(bool Grey);

    bool FLargeDrawn = false;
    bool FSmallDrawn = false;
    TImageList FLargeGrey{32, 32};
    TImageList FLargeColour{32, 32};
    TImageList FSmallGrey{18, 18};
    TImageList FSmallColour{18, 18};
};
