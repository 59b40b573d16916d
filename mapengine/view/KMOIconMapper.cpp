/*
 * Gives the base view a factory that creates TKCIconHintWindow hints.
 */
#include "mapengine/view/KMOIconMapper.h"

#include "mapengine/view/KCIconHintWindow.h"

THintWindowClass TKMOIconMapper::GetHintWindowClass() const
{
    return &CreateHintWindow<TKCIconHintWindow>;
}
