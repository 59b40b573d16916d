#pragma once

// The event-log viewer: the event log's two lists, each on a page of its own, one row per line
// with its time stamp and message.

#include "appframework/dialogs/EventLogForm.h"

class QPushButton;
class QTabWidget;
class QTreeWidget;

class TKEventLogForm : public TEventLogForm {
public:
    explicit TKEventLogForm(QWidget* Parent = nullptr);

    // Lines with fewer than three comma-text fields (type, time stamp, message) are left out;
    // the type is not shown.
    void Fill(const TStringList& Events, const TStringList& Processes) override;

    QTabWidget* PageControl = nullptr;
    QTreeWidget* EventLV = nullptr;
    QTreeWidget* ProcessesLV = nullptr;
    QPushButton* OKBtn = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
};
