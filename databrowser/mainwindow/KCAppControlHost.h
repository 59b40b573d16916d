#pragma once

// What the running application control lends the paint panels of a window: the shared canvas
// and point buffer and, from an item application's control, the item and command images, the
// export and import forms, the colour dialog, help and the delete confirmation. The control is
// looked up at every call, so a host outliving its control answers nothing instead of freed
// objects.
//
//     TKCAppControlHost host;
//     treeView->ConnectAppControl(host);   // images, popup menu, quickbar of the application
//     ...
//     treeView->DisconnectAppControl();    // before the control goes

#include "appframework/paint/PaintPanelHost.h"

class TKAppControl;
class TKCAppControl;

class TKCAppControlHost : public IKPaintPanelHost {
public:
    TKHiddenCanvas* GetHiddenCanvas() override;
    // Nothing without an item application's control.
    void GetPointBuffer(TPoint*& Buffer, int16_t& Capacity) override;
    TImageList* GetItemImages() override;
    TImageList* GetCommandImages() override;
    TKFormClass GetExportFormClass() override;
    TKFormClass GetImportFormClass() override;
    TColorDialog* GetColorDialog() override;
    void ShowHelp() override;
    bool GetConfirmDelete() override;

private:
    static TKAppControl* Control();
    static TKCAppControl* ItemControl();
};
