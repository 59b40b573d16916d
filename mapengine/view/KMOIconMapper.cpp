#include "mapengine/KMOIconMapper.h"

#include "mapengine/KCIconHintWindow.h"

THintWindowClass TKMOIconMapper::GetHintWindowClass() const
{
    return &CreateHintWindow<TKCIconHintWindow>;
}
