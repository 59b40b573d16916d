#pragma once

// What the main window does with input that queued up while the map loaded a view: presses,
// moves, wheel turns and key presses waiting when the load has been drawn are dropped, so a
// click or a key given during the load does nothing afterwards. Releases always go through at
// once, also to a map whose interaction is still off for the load: a lost release would leave a
// drag interactor pressed or the keyboard navigator repeating its step (whose view is drawn
// only once the key is up).
//
//     TPDMainFormInput input(mainForm);
//     input.DropQueuedInput();    // a load begins
//     ...                         // the load, the paint
//     input.DrainQueuedInput();   // the load was drawn: what waits goes through the filter
//
// The draining runs from the event loop, never inside the paint that ends the load. An idle
// pass would come too early: the loop announces it before it delivers what is waiting.

#include <QObject>
#include <QPointer>

class QWidget;

class TPDMainFormInput : public QObject {
public:
    explicit TPDMainFormInput(QWidget* MainForm);
    ~TPDMainFormInput() override;

    void DropQueuedInput();
    // Soon after (from the event loop): every event waiting then is filtered, then the filter
    // goes.
    void DrainQueuedInput();
    void EndDrop();
    bool Dropping() const { return FDropping; }
    // Events dropped since the last DropQueuedInput.
    int Dropped() const { return FDropped; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // A widget of the main window (not of a dialog or tool window of its own).
    bool OnMainForm(QObject* Watched) const;

    QPointer<QWidget> FMainForm;
    bool FDropping = false;
    bool FResending = false;
    bool FDraining = false;
    int FDropped = 0;
};
