/*
 * Edits an ordered chain of interactors and passes mouse events along it. The five mouse methods
 * differ only in the arguments they add before Dispatch, which walks the chain from the front, so
 * a position in FInteractors is also a priority. The editing methods find their entry by object
 * identity through IndexOf and shift or keep the positions of the others accordingly.
 */
#include "appframework/paint/KCInteractionControler.h"

#include "itemframework/items/KCException.h"

#include <string>

TInteractorInfo::TInteractorInfo(std::shared_ptr<IInterface> AInteractor)
{
    SetInteractor(std::move(AInteractor));
}

void TInteractorInfo::SetInteractor(std::shared_ptr<IInterface> AInteractor)
{
    // The cast has to come before the move, which leaves AInteractor null. The cast pointer shares
    // ownership with the original, and a null argument empties both fields.
    FMouse = std::dynamic_pointer_cast<IKCMouseInteractor>(AInteractor);
    FInteractor = std::move(AInteractor);
}

TKCInteractionControler::~TKCInteractionControler()
{
    Clear();
}

int32_t TKCInteractionControler::AddInteractor(std::shared_ptr<IInterface> Interactor,
                                               int32_t Index)
{
    if (!Interactor)
        return -1;
    // Index may equal the count: with three entries 3 still inserts at the end, while 4 throws.
    if (Index > GetCount())
        throw TKCException("List index out of bounds (" + std::to_string(Index) + ")");
    auto entry = std::make_unique<TInteractorInfo>(std::move(Interactor));
    if (Index < 0) {
        FInteractors.push_back(std::move(entry));
        return GetCount() - 1;
    }
    FInteractors.insert(FInteractors.begin() + Index, std::move(entry));
    return Index;
}

// Compares addresses, so only the same object matches. AddInteractor accepts duplicates, and an
// object added twice therefore needs two removals.
int32_t TKCInteractionControler::IndexOf(const IInterface* Interactor) const
{
    if (!Interactor)
        return -1;
    for (size_t i = 0; i < FInteractors.size(); ++i)
        if (FInteractors[i]->Interactor().get() == Interactor)
            return int32_t(i);
    return -1;
}

int32_t TKCInteractionControler::RemoveInteractor(const IInterface* Interactor)
{
    const int32_t index = IndexOf(Interactor);
    if (index >= 0) {
        // The entry is taken out before the erase and dies at the closing brace, so an interactor
        // freed here finds the chain already without it.
        auto entry = std::move(FInteractors[size_t(index)]);
        FInteractors.erase(FInteractors.begin() + index);
    }
    return index;
}

void TKCInteractionControler::ReplaceInteractor(const IInterface* OldInteractor,
                                                std::shared_ptr<IInterface> NewInteractor)
{
    if (!NewInteractor)
        return;
    const int32_t index = IndexOf(OldInteractor);
    // The entry stays where it is, so the new interactor inherits the priority of the old one.
    if (index >= 0)
        FInteractors[size_t(index)]->SetInteractor(std::move(NewInteractor));
}

void TKCInteractionControler::Clear()
{
    // Moved out first, so that an interactor freed with its entry finds the chain already
    // empty should its destructor look.
    auto old = std::move(FInteractors);
    FInteractors.clear();
}

void TKCInteractionControler::Dispatch(QObject* Sender, TKInteractionKind Kind, TMouseButton Button,
                                       TShiftState Shift, int32_t X, int32_t Y)
{
    // Tested once per event: an interactor that disables the controller from MouseEvent does not
    // stop the walk already under way.
    if (!FEnabled)
        return;
    bool handled = false;
    // An interactor must not change the chain from inside MouseEvent, but one that opens a popup
    // menu runs a nested event loop in which a command may switch the mode. Walking by index
    // and holding the interactor for the call keeps that from touching freed memory.
    for (size_t i = 0; i < FInteractors.size(); ++i) {
        std::shared_ptr<IKCMouseInteractor> mouse = FInteractors[i]->Mouse();
        if (!mouse)
            continue;
        mouse->MouseEvent(Sender, Kind, Button, Shift, X, Y, handled);
        if (handled)
            return;
    }
}

void TKCInteractionControler::MouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift,
                                        int32_t X, int32_t Y)
{
    // Stored before the dispatch, so a move that arrives from a nested event loop already carries
    // this button.
    FLastButton = Button;
    Dispatch(Sender, ikMouseDown, Button, Shift, X, Y);
}

void TKCInteractionControler::MouseMove(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y)
{
    Dispatch(Sender, ikMouseMove, FLastButton, Shift, X, Y);
}

void TKCInteractionControler::MouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift,
                                      int32_t X, int32_t Y)
{
    Dispatch(Sender, ikMouseUp, Button, Shift, X, Y);
}

void TKCInteractionControler::MouseLeave(QObject* Sender)
{
    Dispatch(Sender, ikMouseLeave, mbLeft, 0, -1, -1);
}

void TKCInteractionControler::DblClick(QObject* Sender)
{
    Dispatch(Sender, ikDblClick, mbLeft, 0, -1, -1);
}
