#pragma once

// The shared components of an item application: the image lists of item icons, tree icons and
// action icons, and the about box. The lists start empty; applications add their images.

#include "platform/graphics/ImageList.h"

#include <memory>

class TKorvelAboutBox;

class TKCDefDataModule {
public:
    TKCDefDataModule();
    ~TKCDefDataModule();
    TKCDefDataModule(const TKCDefDataModule&) = delete;
    TKCDefDataModule& operator=(const TKCDefDataModule&) = delete;

    TImageList DefKCImages{16, 16};
    TImageList DefKCTVImages{16, 16};
    TImageList DefKCActImages{16, 16};
    // With the program's own letters.
    std::unique_ptr<TKorvelAboutBox> AboutBox;
};
