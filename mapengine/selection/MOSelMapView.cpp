// The selection's side of its link with the map view.

#include "mapengine/selection/MOSelObjContainers.h"

#include "mapengine/view/KMOMapper.h"
#include "platform/widgets/MessageDialogs.h"

void TMOSelObjContainers::SetMapper(TKMOMapper* MapView)
{
    // A view left behind must not keep drawing a selection that may be freed.
    if (TKMOMapper* old = FMapper; old && old != MapView) {
        FMapper = nullptr;
        if (old->GetSelection() == this)
            old->SetSelection(nullptr);
    }
    FMapper = MapView;
    if (MapView && MapView->GetSelection() != this)
        MapView->SetSelection(this);
}

double TMOSelObjContainers::PickTolerance() const
{
    if (!FMapper || !(FMapper->GetScale() > 0))
        return 10.0;
    return HandleSize / FMapper->GetScale();
}

void TMOSelObjContainers::ZoomToSelection(bool CentreOnly)
{
    if (!FMapper)
        return;
    TKMapRect bounds;
    GetBounds(PartFilter, bounds);
    if (IsEmptyMapRect(bounds)) {
        ShowInformation("The selected object(s) does not have a spatial definition (yet).");
        return;
    }
    if (CentreOnly)
        FMapper->CenterOn(MapRectCenter(bounds));
    else
        FMapper->SetViewRect(bounds, true, true);
}
