#pragma once

// The map view of the product's main map: a TKMOMapper whose hint window is a
// TKCIconHintWindow, the hint with the "Edit..." button for icons and described objects.
//
//     auto* map = new TKMOIconMapper(form);
//     auto* hint = static_cast<TKCIconHintWindow*>(map->GetHintWindow());
//     hint->OnButtonClick = [](QObject*) { /* edit the clicked object */ };

#include "mapengine/view/KMOMapper.h"

class TKMOIconMapper : public TKMOMapper {
public:
    using TKMOMapper::TKMOMapper;

    THintWindowClass GetHintWindowClass() const override;
};
