// The General Tools window's icon image viewer: the photos and files of a clicked icon, the
// picture zoomed by clicks, and the button that opens a file that is no picture.

#include "product/forms/PDGenToolsForm.h"

#include "appframework/control/KExtExec.h"
#include "platform/core/QtText.h"
#include "platform/core/StringList.h"
#include "platform/widgets/MenuItems.h"
#include "platform/widgets/MessageDialogs.h"
#include "product/forms/PDGenToolsForm_p.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <functional>

using namespace gentools;

namespace {

// Shows the files of one icon: a list picks the file, and a scroll box beside it holds either the
// picture or a button, never both. SetMediaFiles fills FMediaFiles and the list in step, so a row
// number is also an index into the paths. A change of file goes through MediaLBClick, which sets
// FLaunchIndex for the button's click to read; -1 means the button has nothing to open.
constexpr int32_t MediaListWidth = 147;
constexpr int32_t MediaMinWidth = 80;
constexpr int32_t GrowLimit = 600;
constexpr int32_t ShrinkLimit = 50;

// The picture, stretched to its size, told of presses.
class TMediaImage : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void(Qt::MouseButton)> OnMouseDown;

protected:
    // The base class is not called, so the press stays accepted and does not travel on to the
    // widgets behind the picture.
    void mousePressEvent(QMouseEvent* Event) override
    {
        if (OnMouseDown)
            OnMouseDown(Event->button());
    }
};

} // namespace

void TPDGenToolsForm::BuildMediaPage()
{
    MediaControlsPanel = CreatePanel(nullptr, false, 0, 0);
    MediaControlsPanel->setObjectName("MediaControlsPanel");
    QFrame* listPanel = CreatePanel(nullptr, false, MediaListWidth, 0);
    listPanel->setObjectName("MediaListPanel");
    MediaLB = new QListWidget();
    MediaLB->setObjectName("MediaLB");
    FillWith(listPanel, MediaLB);
    QFrame* mediaPanel = CreatePanel(nullptr, false, 0, 0);
    mediaPanel->setObjectName("MediaPanel");
    MediaScrollBox = new QScrollArea();
    MediaScrollBox->setObjectName("MediaScrollBox");
    // The content keeps the size given to it by hand, and the scroll bars follow from that size.
    // Code that resizes the picture must therefore resize the content too.
    MediaScrollBox->setWidgetResizable(false);
    auto* content = new QWidget();
    auto* image = new TMediaImage(content);
    image->setObjectName("MediaImage");
    // This is what makes the zoom work: resizing the label stretches the same pixmap.
    image->setScaledContents(true);
    image->hide();
    image->OnMouseDown = [this](Qt::MouseButton B) { MediaImageMouseDown(B); };
    MediaImage = image;
    MediaLaunchBtn = new QPushButton("View/Play:", content);
    MediaLaunchBtn->setObjectName("MediaLaunchBtn");
    MediaLaunchBtn->hide();
    // The scroll area takes ownership of the content, and with it the picture and the button.
    MediaScrollBox->setWidget(content);
    FillWith(mediaPanel, MediaScrollBox);
    MediaSplitter = CreateSplitter(MediaControlsPanel, Qt::Horizontal, listPanel, mediaPanel,
                                   MediaListWidth, MediaMinWidth);
    MediaSplitter->setObjectName("MediaSplitter");
    FillWith(MediaControlsPanel, MediaSplitter);
    FillWith(PageWidget(gtpImageViewer), MediaControlsPanel);
    connect(MediaLB, &QListWidget::itemClicked, this, [this] { MediaLBClick(); });
    connect(MediaLaunchBtn, &QPushButton::clicked, this, [this] { MediaLaunchBtnClick(); });
}

// A null Files counts as an empty list and clears the viewer.
void TPDGenToolsForm::SetMediaFiles(const TStringList* Files)
{
    FMediaFiles.clear();
    MediaLB->clear();
    if (Files)
        for (int32_t i = 0; i < Files->Count(); ++i) {
            FMediaFiles.push_back((*Files)[i]);
            MediaLB->addItem(QFileInfo(ToQString((*Files)[i])).fileName());
        }
    if (MediaLB->count() > 0)
        MediaLB->setCurrentRow(0);
    // Selecting a row from code does not emit itemClicked, so the display is refreshed directly.
    // With no files this call hides the previous picture or button.
    MediaLBClick();
}

void TPDGenToolsForm::MediaLBClick()
{
    // Reset first, so that only the branch for an existing file that is no picture makes the
    // button work. Under "Unable to find" a click does nothing.
    FLaunchIndex = -1;
    const int32_t index = MediaLB->currentRow();
    QListWidgetItem* entry = MediaLB->currentItem();
    QWidget* content = MediaScrollBox->widget();
    if (index < 0 || index >= int32_t(FMediaFiles.size()) || !entry || !entry->isSelected()) {
        MediaImage->hide();
        MediaLaunchBtn->hide();
        return;
    }
    const std::string& file = FMediaFiles[size_t(index)];
    const QString path = ToQString(file);
    // A folder fails this test as well as a missing file.
    if (!QFileInfo(path).isFile()) {
        MediaImage->hide();
        MediaLaunchBtn->setText(ToQString("Unable to find: " + NameInCaption(file)));
    } else if (QImage picture = QImageReader(path).read(); !picture.isNull()) {
        MediaImage->setPixmap(QPixmap::fromImage(picture));
        // A newly chosen picture starts at its own size, whatever zoom the last one had.
        MediaImage->setGeometry(0, 0, picture.width(), picture.height());
        content->resize(picture.size());
        MediaLaunchBtn->hide();
        MediaImage->show();
        return;
    } else {
        MediaImage->hide();
        MediaLaunchBtn->setText(ToQString("View/Play: " + NameInCaption(file)));
        FLaunchIndex = index;
    }
    // The button takes the size of its new caption first, because the content is then sized from
    // it.
    MediaLaunchBtn->adjustSize();
    MediaLaunchBtn->move(0, 0);
    content->resize(MediaLaunchBtn->size());
    MediaLaunchBtn->show();
}

void TPDGenToolsForm::MediaImageMouseDown(Qt::MouseButton Button)
{
    QSize size = MediaImage->size();
    // The limits are tested before the step, so the result may pass them: 400 x 300 grows to 800 x
    // 600 and then stops. Growing needs both sides under 600, but shrinking needs just one above
    // 50: 80 x 40 becomes 40 x 20 and goes no smaller.
    if (Button == Qt::LeftButton && size.width() < GrowLimit && size.height() < GrowLimit)
        size *= 2;
    else if (Button == Qt::RightButton &&
             (size.width() > ShrinkLimit || size.height() > ShrinkLimit))
        size /= 2;
    else
        return;
    MediaImage->resize(size);
    MediaScrollBox->widget()->resize(size);
}

void TPDGenToolsForm::MediaLaunchBtnClick()
{
    if (FLaunchIndex < 0 || FLaunchIndex >= int32_t(FMediaFiles.size()))
        return;
    const std::string& file = FMediaFiles[size_t(FLaunchIndex)];
    std::string error;
    if (FLinks.OpenFile) {
        FLinks.OpenFile(file, error);
    } else {
        TKFileExec opener;
        opener.OpenFile(file, error);
    }
    // A file nothing opens would otherwise do nothing at all.
    if (!error.empty())
        ShowError(error);
}
