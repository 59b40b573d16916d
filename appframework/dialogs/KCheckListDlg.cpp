#include "appframework/dialogs/KCheckListDlg.h"

#include "platform/core/QtText.h"

#include <QDialog>
#include <QListWidget>

TKCheckListDlg::TKCheckListDlg(const std::string& Caption, TKDialogButtons Buttons,
                               bool RememberPosition, const std::string& RegistryKeyBase)
{
    Create(Caption, Buttons, RememberPosition, RegistryKeyBase);
    CheckList = new QListWidget(Form());
    AlignClient(CheckList);
    FMainControl = CheckList;
    PlaceForm();
}

void TKCheckListDlg::AddOption(const std::string& Text, bool Checked)
{
    auto* item = new QListWidgetItem(ToQString(Text), CheckList);
    item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    item->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
}

int32_t TKCheckListDlg::GetCount() const
{
    return CheckList->count();
}

bool TKCheckListDlg::GetChecked(int32_t Index) const
{
    const QListWidgetItem* item = CheckList->item(Index);
    return item && item->checkState() == Qt::Checked;
}

void TKCheckListDlg::SetChecked(int32_t Index, bool Checked)
{
    if (QListWidgetItem* item = CheckList->item(Index))
        item->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
}

void TKCheckListDlg::Clear()
{
    CheckList->clear();
}

void TKCheckListDlg::SetGreyed(int32_t Index, bool Greyed)
{
    if (QListWidgetItem* item = CheckList->item(Index))
        item->setFlags(Greyed ? item->flags() & ~Qt::ItemIsEnabled : item->flags() | Qt::ItemIsEnabled);
}

bool TKCheckListDlg::GetGreyed(int32_t Index) const
{
    const QListWidgetItem* item = CheckList->item(Index);
    return item && !(item->flags() & Qt::ItemIsEnabled);
}
