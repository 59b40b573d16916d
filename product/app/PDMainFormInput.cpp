/*
 * Throws away mouse and key presses meant for the main window while a drop is on, through an event
 * filter on the application object. DropQueuedInput starts the drop; DrainQueuedInput waits for
 * the event loop, pumps the queued events through the filter and ends it. Button releases still
 * get through, so a press made earlier is completed.
 */
#include "product/app/PDMainFormInput.h"

#include "appframework/paint/KMOInterfaces.h"
#include "appframework/paint/PaintPanel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

TPDMainFormInput::TPDMainFormInput(QWidget* MainForm) : FMainForm(MainForm) {}

TPDMainFormInput::~TPDMainFormInput()
{
    EndDrop();
}

void TPDMainFormInput::DropQueuedInput()
{
    FDropped = 0;
    if (FDropping || !QCoreApplication::instance())
        return;
    FDropping = true;
    QCoreApplication::instance()->installEventFilter(this);
}

void TPDMainFormInput::DrainQueuedInput()
{
    QTimer::singleShot(0, this, [this] {
        if (FDraining)
            return;
        if (!FDropping)
            DropQueuedInput();
        // processEvents can run a second drain's timer inside this one; the flag makes that one
        // return at once.
        FDraining = true;
        QCoreApplication::processEvents();
        FDraining = false;
        EndDrop();
    });
}

void TPDMainFormInput::EndDrop()
{
    if (!FDropping)
        return;
    FDropping = false;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool TPDMainFormInput::OnMainForm(QObject* Watched) const
{
    auto* widget = qobject_cast<QWidget*>(Watched);
    return widget && FMainForm && widget->window() == FMainForm;
}

bool TPDMainFormInput::eventFilter(QObject* Watched, QEvent* Event)
{
    // The release sent again below passes this filter too; FResending lets it through to the
    // widget.
    if (FResending || !OnMainForm(Watched))
        return false;
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        ++FDropped;
        return true;
    case QEvent::MouseButtonRelease: {
        // The map's interaction may still be off for the load.
        auto* panel = dynamic_cast<TPaintPanel*>(Watched);
        IKCInteractionControler* chain = panel ? panel->Interaction() : nullptr;
        if (!chain || chain->GetEnabled())
            return false;
        // Interaction is switched on for this one release only, then off again as found.
        chain->SetEnabled(true);
        FResending = true;
        QCoreApplication::sendEvent(Watched, Event);
        FResending = false;
        chain->SetEnabled(false);
        return true;
    }
    default:
        return false;
    }
}
