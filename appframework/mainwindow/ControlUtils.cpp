/*
 * Helpers that set up actions and list rows, turn a cool bar's layout into text and back, and keep
 * a window on the screen. The two layout routines must agree on the text format, and
 * InsertListItem and ListItemData on the role that holds a row's data. They keep no state of their
 * own; everything lives in the controls passed in.
 */
#include "appframework/mainwindow/ControlUtils.h"

#include "appframework/documents/CommaText_p.h"
#include "itemframework/text/KCStrings.h"
#include "platform/widgets/CoolBar.h"
#include "platform/core/DateTime.h"
#include "platform/core/QtText.h"
#include "platform/widgets/Screen.h"

#include <QListWidget>
#include <QTreeWidget>

TAction* CreateAction(TActionList* ActionList, const QKeySequence& ShortCut,
                      const std::string& Caption, const TActionEvent& OnExecute,
                      const TActionEvent& OnUpdate, int32_t ImageIndex, const std::string& Hint,
                      const std::string& Name)
{
    auto* action = new TAction(ActionList);
    action->SetCaption(Caption);
    action->SetHint(Hint);
    action->SetImageIndex(ImageIndex);
    action->OnExecute = OnExecute;
    action->OnUpdate = OnUpdate;
    if (!Name.empty())
        action->SetName(Name);
    if (!ShortCut.isEmpty())
        action->setShortcut(ShortCut);
    return action;
}

void CoolBarLayoutToText(const TCoolBar* CoolBar, std::string& Text)
{
    Text.clear();
    for (int32_t i = 0; i < CoolBar->BandCount(); ++i) {
        const TCoolBand* band = CoolBar->Band(i);
        Text += band->Break() ? '1' : '0';
        Text += band->Visible() ? '1' : '0';
        Text += std::to_string(band->Width());
        Text += '#';
    }
}

void CoolBarLayoutFromText(TCoolBar* CoolBar, const std::string& Text)
{
    std::string rest = Text;
    for (int32_t i = 0; i < CoolBar->BandCount(); ++i) {
        const size_t hash = rest.find('#');
        if (hash == std::string::npos)
            break;
        const std::string entry = Trim(rest.substr(0, hash));
        // The entry is taken off before it is judged, so a skipped one still uses up its band.
        // "11120#01200#" gives the first band a break and width 120, the second no break and width
        // 200, both visible.
        rest = rest.substr(hash + 1);
        if (entry.size() <= 2)
            continue;
        TCoolBand* band = CoolBar->Band(i);
        band->SetBreak(entry[0] == '1');
        band->SetVisible(entry[1] == '1');
        int32_t width = 0;
        if (TryStrToInt(entry.substr(2), width))
            band->SetWidth(width);
    }
}

QTreeWidgetItem* InsertListItem(QTreeWidget* Items, int32_t Index, const std::string& Caption,
                                const std::string& SubItems, int32_t ImageIndex, void* Data)
{
    auto* item = new QTreeWidgetItem();
    item->setText(0, ToQString(Caption));
    const std::vector<std::string> columns = SplitCommaText(SubItems);
    // Column 0 holds the caption, so the first sub-item goes to column 1.
    for (size_t i = 0; i < columns.size(); ++i)
        item->setText(int(i + 1), ToQString(columns[i]));
    item->setData(0, ListItemImageIndexRole, ImageIndex);
    // Only the address is stored, as an integer; the row does not own what it points to, which
    // must live as long as it is used through ListItemData.
    item->setData(0, ListItemDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(Data)));
    if (Index >= 0 && Index < Items->topLevelItemCount())
        Items->insertTopLevelItem(Index, item);
    else
        Items->addTopLevelItem(item);
    return item;
}

void* ListItemData(const QTreeWidgetItem* Item)
{
    // A row that was given no data yields an empty variant, which reads as 0 and so as null.
    return reinterpret_cast<void*>(Item->data(0, ListItemDataRole).value<quintptr>());
}

int32_t GetFirstSelectedIndex(const QListWidget* ListBox)
{
    for (int i = 0; i < ListBox->count(); ++i) {
        if (ListBox->item(i)->isSelected())
            return i;
    }
    return -1;
}

void KeepControlOnScreen(QWidget* Control)
{
    int left = Control->x(), top = Control->y();
    if (left + Control->width() > ScreenWidth())
        left = ScreenWidth() - Control->width();
    if (top + Control->height() > ScreenHeight())
        top = ScreenHeight() - Control->height();
    // Done last so that the top left corner wins for a window larger than the screen: 2200 wide on
    // 1920 gives a left of -280, which becomes 0.
    Control->move(std::max(left, 0), std::max(top, 0));
}
