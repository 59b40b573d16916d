// The result rows of the search controller in a report-style list view.

#include "product/search/PDPlaceSearch.h"

#include "appframework/mainwindow/ControlUtils.h"

#include <QTreeWidget>

void TPDSearchControler::FillResultList(QTreeWidget* Items) const
{
    if (!Items)
        return;
    Items->setUpdatesEnabled(false);
    Items->clear();
    for (int i = 0; i < ResultNames.Count(); ++i)
        InsertListItem(Items, -1, ResultNames[i],
                       ResultDetails[i] + ",\"" + ResultPositions[i] + "\"", -1, nullptr);
    Items->setUpdatesEnabled(true);
}

void TPDSearchControler::GetResultPosition(const QTreeWidgetItem* Item, std::string& Text)
{
    Text.clear();
    // Column 0 is the caption; the sub-items follow it.
    if (Item && Item->columnCount() - 1 > 2)
        Text = Item->text(3).toStdString();
}
