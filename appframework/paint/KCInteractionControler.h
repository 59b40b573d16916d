#pragma once

// The interaction controller of a paint panel: it offers every mouse event to the interactors of
// its chain, in chain order, until one of them declares it handled.

#include "appframework/paint/KMOInterfaces.h"

#include <memory>
#include <vector>

// One entry of the chain. Both references count: the entry keeps its interactor alive, and
// freeing the entry gives it up.
class TInteractorInfo {
public:
    explicit TInteractorInfo(std::shared_ptr<IInterface> AInteractor);

    // Takes a new interactor and asks it once for its mouse interface.
    void SetInteractor(std::shared_ptr<IInterface> AInteractor);

    // The entry's identity.
    const std::shared_ptr<IInterface>& Interactor() const { return FInteractor; }
    // Null when the interactor offers no mouse interface: the entry stays in the chain and
    // every dispatch passes it by.
    const std::shared_ptr<IKCMouseInteractor>& Mouse() const { return FMouse; }

private:
    std::shared_ptr<IInterface> FInteractor;
    std::shared_ptr<IKCMouseInteractor> FMouse;
};

class TKCInteractionControler : public IKCInteractionControler {
public:
    TKCInteractionControler() = default;
    ~TKCInteractionControler() override;
    TKCInteractionControler(const TKCInteractionControler&) = delete;
    TKCInteractionControler& operator=(const TKCInteractionControler&) = delete;

    bool GetEnabled() const override { return FEnabled; }
    void SetEnabled(bool Value) override { FEnabled = Value; }
    // An Index beyond the end raises TKCException and leaves the chain as it was.
    int32_t AddInteractor(std::shared_ptr<IInterface> Interactor, int32_t Index) override;
    int32_t RemoveInteractor(const IInterface* Interactor) override;
    void ReplaceInteractor(const IInterface* OldInteractor,
                           std::shared_ptr<IInterface> NewInteractor) override;

    // MouseDown remembers its button even while disabled; MouseMove passes that button on, so
    // a move after a release still carries the button of the last press.
    void MouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                   int32_t Y) override;
    void MouseMove(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                 int32_t Y) override;
    // Both reach the interactors with the left button, no shift state and X = Y = -1.
    void MouseLeave(QObject* Sender) override;
    void DblClick(QObject* Sender) override;
    void Clear() override;

    int32_t GetCount() const { return int32_t(FInteractors.size()); }
    TMouseButton GetLastButton() const { return FLastButton; }

private:
    void Dispatch(QObject* Sender, TKInteractionKind Kind, TMouseButton Button, TShiftState Shift,
                  int32_t X, int32_t Y);
    int32_t IndexOf(const IInterface* Interactor) const;

    std::vector<std::unique_ptr<TInteractorInfo>> FInteractors;
    bool FEnabled = true;
    TMouseButton FLastButton = mbLeft;
};
