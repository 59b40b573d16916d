/*
 * Passes each request of a paint panel on to the application control found at that moment. Canvas
 * and help need only some application control; the point buffer, images, forms, colour dialog and
 * delete confirmation go through ItemControl(), which also wants the control to be an item
 * application's. When the lookup fails, the getters answer null, the point buffer comes back empty
 * and ShowHelp does nothing.
 */
#include "databrowser/mainwindow/KCAppControlHost.h"

#include "appframework/control/KCAppControl.h"

TKAppControl* TKCAppControlHost::Control()
{
    return TKAppControl::AccessInstance(0);
}

TKCAppControl* TKCAppControlHost::ItemControl()
{
    return dynamic_cast<TKCAppControl*>(Control());
}

TKHiddenCanvas* TKCAppControlHost::GetHiddenCanvas()
{
    TKAppControl* control = Control();
    return control ? control->GetHiddenCanvas() : nullptr;
}

void TKCAppControlHost::GetPointBuffer(TPoint*& Buffer, int16_t& Capacity)
{
    // Both results are set before the lookup, so a caller without a control gets null and 0.
    Buffer = nullptr;
    Capacity = 0;
    if (TKCAppControl* control = ItemControl())
        control->GetPointBuffer(Buffer, Capacity);
}

TImageList* TKCAppControlHost::GetItemImages()
{
    TKCAppControl* control = ItemControl();
    return control ? control->GetItemImages() : nullptr;
}

TImageList* TKCAppControlHost::GetCommandImages()
{
    TKCAppControl* control = ItemControl();
    return control ? control->GetTreeImages() : nullptr;
}

TKFormClass TKCAppControlHost::GetExportFormClass()
{
    TKCAppControl* control = ItemControl();
    return control ? control->GetExportFormClass() : nullptr;
}

TKFormClass TKCAppControlHost::GetImportFormClass()
{
    TKCAppControl* control = ItemControl();
    return control ? control->GetImportFormClass() : nullptr;
}

TColorDialog* TKCAppControlHost::GetColorDialog()
{
    TKCAppControl* control = ItemControl();
    return control ? control->GetColorDialog() : nullptr;
}

void TKCAppControlHost::ShowHelp()
{
    if (TKAppControl* control = Control())
        control->ShowHelp();
}

bool TKCAppControlHost::GetConfirmDelete()
{
    TKCAppControl* control = ItemControl();
    // Without a control the answer is true, so deletions count as needing confirmation.
    return control ? control->ConfirmDelete : true;
}
