/*
 * Fills a one-column tree widget with captions, each row carrying an object pointer, and reads or
 * sets the one selected row by index, caption or pointer. The selecting calls all end in Select,
 * which keeps the current and the selected row together. The rows live in the widget; Items is
 * only a source, so a change to it does not show until UpdateList copies it in. The font dialog
 * fills the same list with font names and follows its selection signal to update the preview.
 */
#include "appframework/dialogs/KListDlg.h"

#include "appframework/dialogs/KDialogTexts.h"
#include "itemframework/text/KCStrings.h"
#include "platform/core/QtText.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

const char* const FontPreviewText =
    "AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz0123456789";

namespace {

constexpr int DataRole = Qt::UserRole;

// Sorted as the list view sorts its captions: by the locale, letter case ignored.
class TKListEntryItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // sortItems orders the rows through this operator. Captions that differ only in case fall back
    // to a plain comparison, so "Abc" comes before "abc" instead of the two counting as equal.
    bool operator<(const QTreeWidgetItem& Other) const override
    {
        const int c =
            QString::localeAwareCompare(text(0).toCaseFolded(), Other.text(0).toCaseFolded());
        return c != 0 ? c < 0 : text(0) < Other.text(0);
    }
};

} // namespace

TKListDlg::TKListDlg(const std::string& Caption, TKDialogButtons Buttons, bool RememberPosition,
                     const std::string& RegistryKeyBase)
{
    Create(Caption, Buttons, RememberPosition, RegistryKeyBase);
    ListView = new QTreeWidget(Form());
    ListView->setColumnCount(1);
    ListView->setHeaderLabels({ToQString(LoadDialogText(dtAvailableOptions))});
    ListView->header()->setStretchLastSection(true);
    ListView->header()->setSectionsClickable(false);
    ListView->setRootIsDecorated(false);
    ListView->setItemsExpandable(false);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The call goes through the virtual Accept, so a derived class can change what a double click
    // does.
    QObject::connect(ListView, &QTreeWidget::itemDoubleClicked, Form(), [this] { Accept(); });
    AlignClient(ListView);
    FMainControl = ListView;
    PlaceForm();
}

void TKListDlg::FocusMainControl()
{
    TKBaseDialog::FocusMainControl();
    const QList<QTreeWidgetItem*> selected = ListView->selectedItems();
    if (selected.isEmpty())
        return;
    // Arrow keys start from the current row, not the selected one, so the two are made the same
    // before the user takes over.
    ListView->scrollToItem(selected.first());
    ListView->setCurrentItem(selected.first());
}

void TKListDlg::Accept()
{
    Form()->done(mrOk);
}

void TKListDlg::SetStrings(const TStringList& Strings)
{
    // Painting is held back until the rows are in and sorted. A return added before updates are
    // enabled again would leave the list frozen.
    ListView->setUpdatesEnabled(false);
    ListView->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(Strings.Count());
    for (int i = 0; i < Strings.Count(); ++i) {
        auto* row = new TKListEntryItem(QStringList{ToQString(Strings[i])});
        // The pointer is kept as an integer of pointer size and is not owned: clearing the list
        // deletes the rows, never the objects behind them.
        row->setData(0, DataRole,
                     QVariant::fromValue(reinterpret_cast<quintptr>(Strings.Objects(i))));
        rows << row;
    }
    ListView->addTopLevelItems(rows);
    // Sorting moves rows, so an index in the list need not match the one in Strings: "b", "a"
    // become row 0 "a" and row 1 "b".
    if (FSorted)
        ListView->sortItems(0, Qt::AscendingOrder);
    ListView->setUpdatesEnabled(true);
}

void TKListDlg::UpdateList()
{
    SetStrings(Items);
}

std::string TKListDlg::GetSelectedText() const
{
    const QList<QTreeWidgetItem*> selected = ListView->selectedItems();
    return selected.isEmpty() ? std::string() : FromQString(selected.first()->text(0));
}

void* TKListDlg::GetSelectedObject() const
{
    // A null answer can also come from a selected entry whose own object is null; GetSelectedIndex
    // tells the two cases apart.
    const QList<QTreeWidgetItem*> selected = ListView->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    return reinterpret_cast<void*>(selected.first()->data(0, DataRole).value<quintptr>());
}

void TKListDlg::Select(QTreeWidgetItem* Entry)
{
    // Clearing the selection alone would leave a current row behind, so both are reset.
    if (!Entry) {
        ListView->clearSelection();
        ListView->setCurrentItem(nullptr);
        return;
    }
    ListView->setCurrentItem(Entry);
    Entry->setSelected(true);
}

void TKListDlg::SetSelectedIndex(int32_t Index)
{
    Select(Index >= 0 && Index < ListView->topLevelItemCount() ? ListView->topLevelItem(Index)
                                                               : nullptr);
}

int32_t TKListDlg::GetSelectedIndex() const
{
    const QList<QTreeWidgetItem*> selected = ListView->selectedItems();
    return selected.isEmpty() ? -1 : ListView->indexOfTopLevelItem(selected.first());
}

// The whole caption must match: "arial" finds "Arial" but not "Arial Black". Without a match the
// selection stays as it was, unlike SetSelectedIndex, which clears it.
QTreeWidgetItem* TKListDlg::LocateText(const std::string& Text)
{
    const QString wanted = ToQString(Text);
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ListView->topLevelItem(i);
        if (row->text(0).compare(wanted, Qt::CaseInsensitive) == 0) {
            Select(row);
            return row;
        }
    }
    return nullptr;
}

void TKListDlg::SelectText(const std::string& Text)
{
    LocateText(Text);
}

// Compares addresses, not contents; nullptr finds the first entry stored with a null object.
// Without a match the selection is unchanged.
void TKListDlg::SelectObject(const void* Data)
{
    const quintptr wanted = reinterpret_cast<quintptr>(Data);
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ListView->topLevelItem(i);
        if (row->data(0, DataRole).value<quintptr>() == wanted) {
            Select(row);
            return;
        }
    }
}

// Turning sorting off does not bring back the earlier order; the rows stay as they are until
// SetStrings fills the list again.
void TKListDlg::SetSorted(bool Sorted)
{
    FSorted = Sorted;
    if (Sorted)
        ListView->sortItems(0, Qt::AscendingOrder);
}

int32_t TKListDlg::GetCount() const
{
    return ListView->topLevelItemCount();
}

std::string TKListDlg::GetEntryText(int32_t Index) const
{
    // topLevelItem answers null for an index outside the list, which becomes an empty string here.
    const QTreeWidgetItem* row = ListView->topLevelItem(Index);
    return row ? FromQString(row->text(0)) : std::string();
}

TKFontListDlg::TKFontListDlg(const std::string& Caption, TKDialogButtons Buttons,
                             bool RememberPosition, const std::string& RegistryKeyBase)
    : TKListDlg(Caption, Buttons, RememberPosition, RegistryKeyBase)
{
    std::vector<std::string> names;
    GetFontNames(names, false);
    TStringList list;
    for (const std::string& name : names)
        list.Add(name);
    // Filled before Preview exists and before the selection signal is connected, so UpdatePreview
    // cannot run with a null Preview.
    SetStrings(list);

    Preview = new QLabel(QString::fromLatin1(FontPreviewText), Form());
    Preview->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Preview->setAutoFillBackground(true);
    QPalette palette = Preview->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    Preview->setPalette(palette);
    QFont font = Preview->font();
    font.setPointSize(14);
    // No row is selected yet, so the sample starts in the first font listed; with no names it
    // keeps the label's own family.
    if (GetCount() > 0)
        font.setFamily(ToQString(GetEntryText(0)));
    Preview->setFont(font);
    // The height is set once, at twice what the starting font needs, so changing the family later
    // does not move the layout.
    Preview->setFixedHeight(Preview->sizeHint().height() * 2);
    AlignTop(Preview);
    QObject::connect(ListView, &QTreeWidget::itemSelectionChanged, Form(),
                     [this] { UpdatePreview(); });
}

void TKFontListDlg::UpdatePreview()
{
    const std::string name = GetSelectedText();
    // When the selection is cleared the last font stays in the preview.
    if (name.empty())
        return;
    QFont font = Preview->font();
    font.setFamily(ToQString(name));
    Preview->setFont(font);
}
