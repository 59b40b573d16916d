#pragma once

// What a paint panel takes from the application control when it is connected to it: the one
// off-screen canvas that all panels share, and the scratch point buffer through which map views
// clip and draw shapes. Item browsers take more: the image lists, the export and import forms,
// the colour dialog, help and the delete confirmation switch; each of those has a default, so a
// test host only provides the canvas. The application control provides them; a test can provide
// its own.

#include "platform/core/Types.h"

#include <cstdint>

class QWidget;
class TColorDialog;
class TImageList;
class TKHiddenCanvas;

// Makes a form for a parent (the same hook type as the application control's form classes).
using TKFormClass = QWidget* (*)(QWidget* Parent);

class IKPaintPanelHost {
public:
    virtual ~IKPaintPanelHost() = default;

    // The shared canvas; it lives as long as the host.
    virtual TKHiddenCanvas* GetHiddenCanvas() = 0;
    // The shared buffer and the number of points it holds; its content is valid only within
    // one drawing call.
    virtual void GetPointBuffer(TPoint*& Buffer, int16_t& Capacity) = 0;

    // Item images and the tree view's command images; none by default. They live as long as
    // the host.
    virtual TImageList* GetItemImages() { return nullptr; }
    virtual TImageList* GetCommandImages() { return nullptr; }
    virtual TKFormClass GetExportFormClass() { return nullptr; }
    virtual TKFormClass GetImportFormClass() { return nullptr; }
    virtual TColorDialog* GetColorDialog() { return nullptr; }
    virtual void ShowHelp() {}
    // Whether deleting items asks first.
    virtual bool GetConfirmDelete() { return true; }
};
