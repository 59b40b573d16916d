#include "appframework/dialogs/KEventLogFm.h"

#include "appframework/documents/CommaText_p.h"
#include "platform/core/ModalResult.h"
#include "platform/core/QtText.h"
#include "platform/widgets/Screen.h"
#include "platform/core/StringList.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QTreeWidget* MakeLogList(QWidget* Parent)
{
    auto* list = new QTreeWidget(Parent);
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Description")});
    list->setColumnWidth(0, 100);
    list->setColumnWidth(1, 320);
    list->header()->setStretchLastSection(false);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

void FillLogList(QTreeWidget* List, const TStringList& Lines)
{
    List->setUpdatesEnabled(false);
    List->clear();
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < Lines.Count(); ++i) {
        const std::vector<std::string> fields = SplitCommaText(Lines[i]);
        if (fields.size() <= 2)
            continue;
        rows << new QTreeWidgetItem(QStringList{ToQString(fields[1]), ToQString(fields[2])});
    }
    List->addTopLevelItems(rows);
    List->setUpdatesEnabled(true);
}

} // namespace

TKEventLogForm::TKEventLogForm(QWidget* Parent) : TEventLogForm(Parent)
{
    setWindowTitle(QStringLiteral("Event Log"));
    resize(450, 350);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PageControl = new QTabWidget(this);
    EventLV = MakeLogList(PageControl);
    ProcessesLV = MakeLogList(PageControl);
    PageControl->addTab(EventLV, QStringLiteral("Event"));
    PageControl->addTab(ProcessesLV, QStringLiteral("Processes"));
    layout->addWidget(PageControl, 1);

    auto* strip = new QWidget(this);
    strip->setFixedHeight(31);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 3, 4, 3);
    stripLayout->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("&OK"), strip);
    OKBtn->setFixedSize(75, 25);
    OKBtn->setDefault(true);
    stripLayout->addWidget(OKBtn);
    layout->addWidget(strip);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });

    move((ScreenWidth() - width()) / 2, (ScreenHeight() - height()) / 2);
}

void TKEventLogForm::Fill(const TStringList& Events, const TStringList& Processes)
{
    FillLogList(EventLV, Events);
    FillLogList(ProcessesLV, Processes);
}

void TKEventLogForm::showEvent(QShowEvent* Event)
{
    TEventLogForm::showEvent(Event);
    PageControl->setCurrentIndex(0);
}
