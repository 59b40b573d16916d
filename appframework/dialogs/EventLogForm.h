#pragma once

// The base of the event-log viewer: a form that lists the event log's two lists. The
// application control names the viewer's class.

#include <QDialog>

class TStringList;

class TEventLogForm : public QDialog {
public:
    using QDialog::QDialog;
    virtual void Fill(const TStringList& Events, const TStringList& Processes) = 0;
};
