/*
 * Shows layers as rows of a table and lets the owner act on the selected ones. The owner fills it
 * with AddRow, giving each row a caption, a pointer and the texts of the other columns. The tool
 * buttons change nothing by themselves: each calls a handler set by the owner, which can ask for
 * the selected rows, reach its data through the pointers and write new texts with SetSubItem. A
 * delegate paints those texts as words, colour boxes or tick boxes, depending on the column. Row
 * numbers are positions, so sorting changes them while each pointer stays with its row.
 */
#include "mapengine/legend/KLayerManForm.h"
#include "platform/widgets/Screen.h"

#include "appframework/documents/CommaText_p.h"
#include "appframework/paint/DrawRoutines.h"
#include "itemframework/text/KCStrings.h"
#include "itemframework/text/KCTexts.h"
#include "platform/graphics/Canvas.h"
#include "platform/core/DateTime.h"
#include "platform/core/LocaleCompare.h"
#include "platform/core/ModalResult.h"
#include "platform/core/QtText.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Column 0 is the caption and the other five are the sub items, so sub item n sits in column n +
// 1.
constexpr int ColumnCount = 6;
constexpr int DataRole = Qt::UserRole + 1;

// The six tool-button pictures: 0 show, 1 hide, 2 colour, 3 properties, 4 on images, 5 not.
QIcon ToolPicture(int Index)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared before drawing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0, 0, 0);
    switch (Index) {
    case 0: // an open eye
    case 1: // a crossed-out eye
        p.setPen(QPen(ink, 1.2));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(1.5, 4.5, 13, 7));
        p.setBrush(ink);
        p.drawEllipse(QRectF(6, 6, 4, 4));
        if (Index == 1) {
            p.setPen(QPen(QColor(200, 0, 0), 2));
            p.drawLine(2, 14, 14, 2);
        }
        break;
    case 2: // three colour swatches
        p.setPen(ink);
        p.setBrush(QColor(220, 0, 0));
        p.drawRect(1, 1, 6, 6);
        p.setBrush(QColor(0, 160, 0));
        p.drawRect(8, 1, 6, 6);
        p.setBrush(QColor(0, 0, 220));
        p.drawRect(4, 8, 6, 6);
        break;
    case 3: // a property sheet
        p.setPen(ink);
        p.setBrush(Qt::white);
        p.drawRect(2, 1, 11, 14);
        for (int y = 4; y <= 12; y += 3)
            p.drawLine(4, y, 11, y);
        break;
    default: // a picture with a layer on top (4) or a layer crossed out (5)
        p.setPen(ink);
        p.setBrush(QColor(120, 170, 90));
        p.drawRect(1, 5, 14, 10);
        p.setBrush(QColor(255, 255, 0));
        p.drawRect(4, 1, 8, 6);
        if (Index == 5) {
            p.setPen(QPen(QColor(200, 0, 0), 2));
            p.drawLine(2, 14, 14, 2);
        }
    }
    // The painter must finish with the image before it is copied into a pixmap.
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

// Draws each cell as the list's own report rows: text cells, tick boxes and a colour box.
class TLayerRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override
    {
        const QRect r = Option.rect;
        // A QImage without width or height is null and cannot be painted on.
        if (r.width() <= 0 || r.height() <= 0)
            return;
        const bool selected = Option.state & QStyle::State_Selected;
        const TColor back = selected ? clHighlight : clWindow;
        const TColor fore = selected ? clHighlightText : clWindowText;
        // TCanvas draws on a QImage, so the cell is composed off screen and copied at the end. Its
        // pixels start undefined, and FillRect covers them all.
        QImage cell(r.size(), QImage::Format_RGB32);
        {
            // The inner block ends the canvas before drawImage reads the cell.
            TCanvas c(&cell);
            c.Brush = TBrush{back, bsSolid, nullptr};
            c.Font.Color = fore;
            const TRect box{0, 0, r.width(), r.height()};
            c.FillRect(box);
            const std::string text = FromQString(Index.data(Qt::DisplayRole).toString());
            const int column = Index.column();
            // Columns 0, 1 and 4 are plain text. In the other three a blank text leaves the cell
            // empty, without a box.
            if (column == 0 || column == 1 || column == 4) {
                c.TextRect(box, 2, 2, text);
            } else if (!Trim(text).empty()) {
                const int cx = r.width() / 2, cy = r.height() / 2;
                // A 10 by 10 mark about the centre: a cell 40 wide and 16 high has cx 20 and cy 8,
                // so the mark runs from 15, 3 to 25, 13.
                const TRect mark{cx - 5, cy - 5, cx + 5, cy + 5};
                if (column == 3) {
                    // The parse result is not tested below, so the colour needs a starting value.
                    int32_t color = 0;
                    TryStrToInt(Trim(text), color);
                    c.Pen = TPen{fore, 1, psSolid, pmCopy};
                    c.Brush = TBrush{TColor(color), bsSolid, nullptr};
                    c.Rectangle(mark);
                } else {
                    // The tick needs an exact match with OnOffText(true). Other text that is not
                    // blank gives an unticked box.
                    DrawCheckBox(c, mark, text == OnOffText(true),
                                 column == 2 ? clWindow : TColor(65535));
                }
            }
        }
        Painter->drawImage(r.topLeft(), cell);
    }
};

} // namespace

TKLayerManForm::TKLayerManForm(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle("Quick Layer Management");
    setFont(QFont("MS Sans Serif", 8));
    resize(562, 312);
    CentreOnScreen(*this);

    auto* bar = new QToolBar(this);
    bar->setIconSize(QSize(16, 16));
    auto addButton = [this, bar](QToolButton*& Button, const char* Name, const char* Hint,
                                 int Image, TKFormEvent TKLayerManForm::*Event) {
        Button = new QToolButton(bar);
        Button->setObjectName(Name);
        Button->setToolTip(Hint);
        Button->setIcon(ToolPicture(Image));
        Button->setAutoRaise(true);
        bar->addWidget(Button);
        // The handler is looked up through the member pointer at each click, so the owner may set
        // or replace it after construction. Without a handler the button does nothing.
        connect(Button, &QToolButton::clicked, this, [this, Event] {
            if (this->*Event)
                (this->*Event)(this);
        });
    };
    addButton(ShowLayersBtn, "ShowLayersBtn", "Show Selected Layer(s)", 0,
              &TKLayerManForm::OnShowLayers);
    addButton(HideLayersBtn, "HideLayersBtn", "Hide Selected Layer(s)", 1,
              &TKLayerManForm::OnHideLayers);
    addButton(ChangeColorBtn, "ChangeColorBtn", "Change Selected Layer(s) Color", 2,
              &TKLayerManForm::OnChangeColor);
    bar->addSeparator();
    addButton(ShowOnImagesBtn, "ShowOnImagesBtn", "Show on Top of Images", 4,
              &TKLayerManForm::OnShowOnImages);
    addButton(HideOnImagesBtn, "HideOnImagesBtn", "Don't show on Images", 5,
              &TKLayerManForm::OnHideOnImages);
    bar->addSeparator();
    addButton(ChangePropertiesBtn, "ChangePropertiesBtn", "Change Selected Layer(s) Properties", 3,
              &TKLayerManForm::OnChangeProperties);

    LayersLV = new QTreeWidget(this);
    LayersLV->setObjectName("LayersLV");
    LayersLV->setColumnCount(ColumnCount);
    LayersLV->setHeaderLabels({"Layer Name", "Group", "Show", "Color", "Type", "Show On Images"});
    LayersLV->setRootIsDecorated(false);
    LayersLV->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LayersLV->setSelectionBehavior(QAbstractItemView::SelectRows);
    LayersLV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view does not take ownership of its delegate; the parent given here is what deletes it.
    LayersLV->setItemDelegate(new TLayerRowDelegate(LayersLV));
    // Columns without a width of their own get the report list's default of 50.
    const int widths[ColumnCount] = {180, 130, 50, 40, 50, 100};
    for (int c = 0; c < ColumnCount; ++c)
        LayersLV->setColumnWidth(c, widths[c]);
    LayersLV->header()->setSectionsClickable(true);
    // Otherwise the last column would grow to fill the view instead of keeping its width of 100.
    LayersLV->header()->setStretchLastSection(false);
    connect(LayersLV->header(), &QHeaderView::sectionClicked, this,
            [this](int Column) { SortByColumn(Column); });

    CloseBtn = new QPushButton("&Close", this);
    CloseBtn->setObjectName("CloseBtn");
    CloseBtn->setAutoDefault(false);
    // There is nothing to confirm, since the tool buttons' handlers run while the dialog is open.
    connect(CloseBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(bar);
    layout->addWidget(LayersLV, 1);
    layout->addLayout(bottom);
}

TKLayerManForm::~TKLayerManForm() = default;

// Deletes the rows but not what their pointers refer to, which the form does not own.
void TKLayerManForm::ClearRows() { LayersLV->clear(); }

int32_t TKLayerManForm::AddRow(const std::string& Caption, void* Data, const std::string& SubItems)
{
    auto* item = new QTreeWidgetItem(LayersLV);
    item->setText(0, ToQString(Caption));
    // The pointer travels as an integer, which QVariant can carry without knowing the type;
    // GetData turns it back.
    item->setData(0, DataRole, QVariant::fromValue(quintptr(Data)));
    const std::vector<std::string> subs = SplitCommaText(SubItems);
    // Of seven texts the first five fill columns 1 to 5 and the rest are dropped. With two texts,
    // columns 3 to 5 stay blank.
    for (size_t i = 0; i < subs.size() && i + 1 < size_t(ColumnCount); ++i)
        item->setText(int(i + 1), ToQString(subs[i]));
    return LayersLV->indexOfTopLevelItem(item);
}

int32_t TKLayerManForm::GetRowCount() const { return LayersLV->topLevelItemCount(); }

std::string TKLayerManForm::GetCaption(int32_t Row) const
{
    QTreeWidgetItem* item = LayersLV->topLevelItem(Row);
    return item ? FromQString(item->text(0)) : std::string();
}

void* TKLayerManForm::GetData(int32_t Row) const
{
    QTreeWidgetItem* item = LayersLV->topLevelItem(Row);
    return item ? reinterpret_cast<void*>(item->data(0, DataRole).value<quintptr>()) : nullptr;
}

std::string TKLayerManForm::GetSubItem(int32_t Row, int32_t Index) const
{
    QTreeWidgetItem* item = LayersLV->topLevelItem(Row);
    if (!item || Index < 0 || Index >= ColumnCount - 1)
        return {};
    return FromQString(item->text(Index + 1));
}

void TKLayerManForm::SetSubItem(int32_t Row, int32_t Index, const std::string& Text)
{
    QTreeWidgetItem* item = LayersLV->topLevelItem(Row);
    if (item && Index >= 0 && Index < ColumnCount - 1)
        item->setText(Index + 1, ToQString(Text));
}

std::vector<int32_t> TKLayerManForm::SelectedRows() const
{
    // Rows come out in ascending list order, whatever order they were selected in.
    std::vector<int32_t> rows;
    for (int32_t r = 0; r < GetRowCount(); ++r)
        if (LayersLV->topLevelItem(r)->isSelected())
            rows.push_back(r);
    return rows;
}

int32_t TKLayerManForm::GetSelectedRow() const
{
    // The current row need not be selected, for instance after a Ctrl+click that deselects it.
    // With rows 2 and 5 selected and 5 current the answer is 5; once 5 is deselected it is 2.
    if (QTreeWidgetItem* current = LayersLV->currentItem(); current && current->isSelected())
        return LayersLV->indexOfTopLevelItem(current);
    const std::vector<int32_t> rows = SelectedRows();
    return rows.empty() ? -1 : rows.front();
}

void TKLayerManForm::SetRowSelected(int32_t Row, bool Selected)
{
    if (QTreeWidgetItem* item = LayersLV->topLevelItem(Row))
        item->setSelected(Selected);
}

void TKLayerManForm::SortByColumn(int32_t Column)
{
    if (Column < 0 || Column >= ColumnCount)
        return;
    // Read before the loop, because taking rows out makes the view move its current item.
    QTreeWidgetItem* current = LayersLV->currentItem();
    std::vector<std::pair<QTreeWidgetItem*, bool>> rows;
    while (LayersLV->topLevelItemCount() > 0) {
        QTreeWidgetItem* item = LayersLV->topLevelItem(0);
        // The selection belongs to the view, so it must be read while the item is still in the
        // list. Taking the item out then passes it on without deleting it.
        rows.emplace_back(item, item->isSelected());
        LayersLV->takeTopLevelItem(0);
    }
    // Equal texts keep their earlier order, so sorting by Type and then by Group leaves each group
    // ordered by type. Colour numbers are compared as text too, and a second click on a header
    // does not reverse the order.
    std::stable_sort(rows.begin(), rows.end(), [Column](const auto& A, const auto& B) {
        return AnsiCompareStr(FromQString(A.first->text(Column)),
                              FromQString(B.first->text(Column))) < 0;
    });
    for (const auto& [item, selected] : rows) {
        LayersLV->addTopLevelItem(item);
        item->setSelected(selected);
    }
    if (current)
        LayersLV->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
}
