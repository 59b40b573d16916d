#pragma once

// What the main window does with input that queued up while the map loaded a view: presses,
// moves, wheel turns and key presses are dropped until the next idle pass, so a click or a key
// given during the load does nothing afterwards. Releases always go through, also to a map
// whose interaction is still switched off for the load: a lost release would leave a drag
// interactor pressed or the keyboard navigator repeating its step.
//
//     TPDMainFormInput input(mainForm);
//     input.DropQueuedInput();    // a load begins
//     ...                         // the load, the paint
//     input.EndDrop();            // the next idle pass

#include <QObject>
#include <QPointer>

class QWidget;

class TPDMainFormInput : public QObject {
public:
    explicit TPDMainFormInput(QWidget* MainForm);
    ~TPDMainFormInput() override;

    void DropQueuedInput();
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
    int FDropped = 0;
};
