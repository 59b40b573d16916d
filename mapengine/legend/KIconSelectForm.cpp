/*
 * Builds a dialog that offers images as a grid of icons and hands back the choice as a number. The
 * caller fills it with SetImages, runs it, and reads GetSelectedData after it closes; the list
 * keeps its selection until it is refilled or destroyed. A double click on an entry ends the
 * dialog as OK does.
 */
#include "mapengine/legend/KIconSelectForm.h"
#include "platform/widgets/Screen.h"

#include "platform/graphics/ImageList.h"
#include "platform/core/ModalResult.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int DataRole = Qt::UserRole + 1;

} // namespace

TKIconSelectForm::TKIconSelectForm(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle("Select Icon");
    resize(376, 248);
    setMinimumSize(150, 150);
    CentreOnScreen(*this);

    IconLV = new QListWidget(this);
    IconLV->setObjectName("IconLV");
    IconLV->setViewMode(QListView::IconMode);
    IconLV->setResizeMode(QListView::Adjust);
    IconLV->setMovement(QListView::Static);
    IconLV->setSelectionMode(QAbstractItemView::SingleSelection);
    IconLV->setIconSize(QSize(32, 32));
    IconLV->setGridSize(QSize(64, 56));
    connect(IconLV, &QListWidget::itemDoubleClicked, this, [this] { done(mrOk); });

    CancelBtn = new QPushButton("&Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setAutoDefault(false);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    OKBtn = new QPushButton("&OK", this);
    OKBtn->setObjectName("OKBtn");
    // Return triggers OK. With auto-default off, Cancel does not take over that role when it gets
    // the focus.
    OKBtn->setDefault(true);
    // Closes with mrOk even when nothing is chosen, so callers have to tell -1 from the 0 of
    // "None".
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CancelBtn);
    buttons->addWidget(OKBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 4, 4);
    layout->addWidget(IconLV, 1);
    layout->addLayout(buttons);
}

TKIconSelectForm::~TKIconSelectForm() = default;

void TKIconSelectForm::SetImages(const TImageList* Images, bool WithNone)
{
    IconLV->clear();
    IconLV->setSelectionMode(QAbstractItemView::SingleSelection);
    if (Images) {
        // Replaces the 32 by 32 set in the constructor; the grid spacing stays at 64 by 56.
        IconLV->setIconSize(QSize(Images->Width(), Images->Height()));
        for (int32_t i = 0; i < Images->Count(); ++i) {
            auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(Images->Image(i))),
                                             QString::number(i + 1), IconLV);
            // Image 0 is labelled 1 and stored as 1, which leaves 0 free for "None".
            item->setData(DataRole, i + 1);
        }
    }
    if (WithNone) {
        auto* item = new QListWidgetItem("None", IconLV);
        item->setData(DataRole, 0);
    }
}

int32_t TKIconSelectForm::GetSelectedData() const
{
    const QList<QListWidgetItem*> chosen = IconLV->selectedItems();
    return chosen.isEmpty() ? -1 : chosen.first()->data(DataRole).toInt();
}

void TKIconSelectForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    IconLV->setFocus();
}
