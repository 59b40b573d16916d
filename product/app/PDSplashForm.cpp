/*
 * Builds the start window from a picture drawn in code and a set of text labels laid over it. The
 * constructor renders the picture once, puts it in a label that fills the window and adds the text
 * labels with first captions, which the setters and ShowStatus later replace. Each of these
 * updates repaints its label at once, so the text appears even while the start keeps the event
 * loop waiting.
 */
#include "product/app/PDSplashForm.h"

#include "itemframework/text/KCResStrings.h"
#include "platform/core/QtText.h"
#include "platform/graphics/ImageList.h"
#include "platform/widgets/Screen.h"
#include "product/app/PDArtwork.h"

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int SplashWidth = 350;
constexpr int SplashHeight = 189;
// The library's texts "Build" and "Version".
constexpr uint16_t rsBuild = 65250;
constexpr uint16_t rsVersion = 65192;

// The label belongs to Parent, which deletes it. Callers give only the horizontal alignment, and
// the background is transparent so that the picture shows through around the letters.
QLabel* AddLabel(QWidget* Parent, const char* Name, int Left, int Top, int Width, int Height,
                 Qt::Alignment Align, const char* Color, const char* Caption)
{
    auto* label = new QLabel(QString::fromUtf8(Caption), Parent);
    label->setObjectName(Name);
    label->setGeometry(Left, Top, Width, Height);
    label->setAlignment(Align | Qt::AlignVCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Color));
    return label;
}

void SetNow(QLabel* Label, const std::string& Text)
{
    Label->setText(ToQString(Text));
    // setText alone only schedules a paint for the event loop; repaint draws before the call
    // returns.
    Label->repaint();
}

} // namespace

// Draws text, so the Qt application object must exist before this is called.
QImage SplashPicture()
{
    QImage picture(SplashWidth, SplashHeight, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient sea(0, 0, 0, SplashHeight);
    sea.setColorAt(0, QColor(0x0B, 0x2E, 0x4F));
    sea.setColorAt(1, QColor(0x04, 0x12, 0x24));
    // A new QImage starts with undefined pixels; this fill covers the whole area and so has to
    // come before the other drawing.
    p.fillRect(picture.rect(), sea);
    TImageList country(80, 112);
    AddCountryPicture(country);
    // Converted to a format with an alpha channel, since the loop below makes pixels transparent.
    QImage islands = country.Image(0).convertToFormat(QImage::Format_ARGB32);
    // The picture's sea goes, so the islands stand on the splash's own.
    const QRgb pictureSea = islands.pixel(0, 0);
    // The top left pixel serves as the sample of the sea. Only exact matches are cleared, so a
    // pixel of even a slightly different shade stays.
    for (int y = 0; y < islands.height(); ++y)
        for (int x = 0; x < islands.width(); ++x)
            if (islands.pixel(x, y) == pictureSea)
                islands.setPixel(x, y, qRgba(0, 0, 0, 0));
    // The 80 x 112 image is enlarged by 1.25 both ways, to 100 x 140, which keeps its proportions.
    p.drawImage(QRect(20, 14, 100, 140), islands);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(44);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0xF2, 0xF5, 0xF8));
    p.drawText(QRect(132, 26, 210, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Padrel"));
    QFont motto(QStringLiteral("Arial"));
    motto.setPixelSize(13);
    p.setFont(motto);
    p.setPen(QColor(0x9F, 0xC3, 0xE0));
    p.drawText(QRect(134, 80, 210, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Topographic maps of New Zealand"));
    p.setPen(QColor(0x3E, 0x6A, 0x8F));
    p.drawLine(8, 145, SplashWidth - 8, 145);
    return picture;
}

TPDSplashForm::TPDSplashForm(QWidget* Parent) : TKAbsSplashForm(Parent)
{
    setObjectName("SplashForm");
    // Added to the flags already set, so those of the base class survive.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setFixedSize(SplashWidth, SplashHeight);
    // Created before the text labels: Qt stacks later siblings on top, and a picture added last
    // would cover them.
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(0, 0, SplashWidth, SplashHeight);
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap::fromImage(SplashPicture()));
    SplashLbl = AddLabel(this, "SplashLbl", 8, 149, 337, 15, Qt::AlignHCenter, "white",
                         "Loading program modules...");
    AppTypeLbl =
        AddLabel(this, "AppTypeLbl", 256, 107, 86, 13, Qt::AlignRight, "silver", "Standard");
    VersionLbl =
        AddLabel(this, "VersionLbl", 256, 119, 86, 13, Qt::AlignRight, "silver", "Version 1.00");
    BuildLbl = AddLabel(this, "BuildLbl", 256, 133, 86, 13, Qt::AlignRight, "silver", "Build 3429");
    Label1 = AddLabel(this, "Label1", 13, 169, 337, 15, Qt::AlignHCenter, "silver",
                      "Map data of the sample map: see ATTRIBUTION.md");
    // Comes after setFixedSize, so that the window is centred with its final size.
    CentreOnScreen(*this);
}

void TPDSplashForm::SetEdition(const std::string& Text)
{
    SetNow(AppTypeLbl, Text);
}

void TPDSplashForm::SetBuild(int32_t Number)
{
    SetNow(BuildLbl, LoadResString(rsBuild) + " " + std::to_string(Number));
}

void TPDSplashForm::SetVersion(const std::string& Text)
{
    SetNow(VersionLbl, LoadResString(rsVersion) + " " + Text);
}

void TPDSplashForm::ShowStatus(void* Sender, const std::string& Title, const std::string& Message,
                               int32_t Percent)
{
    // A real title wins: Message and Percent are then ignored.
    if (Title != "#")
        SplashLbl->setText(ToQString(Title.empty() ? std::string() : Title + "..."));
    else if (Message != "#")
        SplashLbl->setText(ToQString(
            Percent <= 0 ? Message : Message + "..." + std::to_string(Percent) + "%"));
    SplashLbl->repaint();
}
