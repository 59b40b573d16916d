#pragma once

// The interactor chain: the interfaces through which paint panels hand mouse and keyboard input
// to small exchangeable objects (select, pan and zoom, the editing tools).

#include "platform/core/Interface.h"
#include "platform/core/Types.h"

#include <cstdint>
#include <memory>

class QObject;

// What a mouse event reports. X and Y are -1 for a double click and for leaving the panel.
using TKInteractionKind = int32_t;
constexpr TKInteractionKind ikMouseDown = 0;
constexpr TKInteractionKind ikMouseUp = 1;
constexpr TKInteractionKind ikMouseMove = 2;
constexpr TKInteractionKind ikDblClick = 3;
constexpr TKInteractionKind ikMouseLeave = 4;

class IKCMouseInteractor : public virtual IInterface {
public:
    // X and Y are pixels in the client area of Sender (the panel). An interactor that takes the
    // event sets Handled; the interactors behind it in the chain are then not asked.
    virtual void MouseEvent(QObject* Sender, TKInteractionKind Kind, TMouseButton Button,
                            TShiftState Shift, int32_t X, int32_t Y, bool& Handled) = 0;
};

class IKCKeyboardInteractor : public virtual IInterface {
public:
    // Key is a virtual-key number (platform/KeyCodes.h); setting it to 0 swallows the key.
    virtual void KeyDown(QObject* Sender, uint16_t& Key, TShiftState Shift) = 0;
    virtual void KeyUp(QObject* Sender, uint16_t& Key, TShiftState Shift) = 0;
    virtual void KeyPress(QObject* Sender, char& Key) = 0;
};

class IKCInteractionControler : public virtual IInterface {
public:
    virtual bool GetEnabled() const = 0;
    // While disabled, no interactor is asked about any mouse event.
    virtual void SetEnabled(bool Value) = 0;
    // Index < 0 appends (lowest priority) and answers the new last position; Index >= 0 inserts
    // there and answers Index. A null interactor adds nothing and answers -1.
    virtual int32_t AddInteractor(std::shared_ptr<IInterface> Interactor, int32_t Index) = 0;
    // Removes the first entry holding this very object; answers its former position or -1.
    virtual int32_t RemoveInteractor(const IInterface* Interactor) = 0;
    // The first entry holding OldInteractor takes NewInteractor in its place.
    virtual void ReplaceInteractor(const IInterface* OldInteractor,
                                   std::shared_ptr<IInterface> NewInteractor) = 0;
    virtual void MouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                           int32_t Y) = 0;
    virtual void MouseMove(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y) = 0;
    virtual void MouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                         int32_t Y) = 0;
    virtual void MouseLeave(QObject* Sender) = 0;
    virtual void DblClick(QObject* Sender) = 0;
    virtual void Clear() = 0;
};
