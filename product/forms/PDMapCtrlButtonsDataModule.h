#pragma once

// The pictures of the Map Tools window's navigation pad: three image lists of 32 x 32 buttons,
// one picture per cell of the pad in the order of its cell codes (scroll left, right, up, down,
// whole map, zoom in big, zoom out big, zoom in small, zoom out small), drawn in code.
//
//     TPDMapCtrlButtonsDataModule Buttons;
//     Pad->NormalImages = &Buttons.CtrlBtnsNormalIL;   // at rest
//     Pad->HoverImages = &Buttons.CtrlBtnsSelIL;       // under the pointer
//     Pad->PressedImages = &Buttons.CtrlBtnsActIL;     // held down

#include "platform/graphics/ImageList.h"

#include <cstdint>

// The pictures in each list: one per cell of the pad.
inline constexpr int32_t MapCtrlButtonCount = 9;

class TPDMapCtrlButtonsDataModule {
public:
    TPDMapCtrlButtonsDataModule();

    TImageList CtrlBtnsNormalIL{32, 32};
    TImageList CtrlBtnsSelIL{32, 32};
    TImageList CtrlBtnsActIL{32, 32};
};
