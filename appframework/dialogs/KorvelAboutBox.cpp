/*
 * Copies the settings held by TKorvelAboutBox into a short-lived form and runs it modally, while a
 * timer animates the banner. Images and pages must be assigned before the form is shown, because
 * showEvent prepares the banner and only then starts the timer.
 */
#include "appframework/dialogs/KorvelAboutBox.h"

#include "appframework/paint/PaintPanel.h"
#include "platform/core/ModalResult.h"
#include "platform/core/QtText.h"
#include "platform/widgets/Screen.h"

#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

TKorvelAboutForm::TKorvelAboutForm(QWidget* Parent)
    : QDialog(Parent),
      FBanner(std::make_unique<TKAboutBanner>(AllCharsImage, FontDelimtersImage, LogoImage))
{
    // The images are declared before FBanner, so they exist when it receives them and outlive it;
    // Execute assigns their contents later.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(463, 237);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PP = new TPaintPanel(this);
    PP->SetIndentBorderStyle(ibsNone);
    layout->addWidget(PP);
    PP->OnPaint = [this](QObject*) { PPPaint(); };
    PP->OnClick = [this](QObject*) { close(); };

    LettersTimer = new QTimer(this);
    LettersTimer->setInterval(50);
    // At 50 ms the banner advances at most about 20 steps a second.
    connect(LettersTimer, &QTimer::timeout, this, [this] {
        FBanner->Tick();
        PP->update();
    });
    move((ScreenWidth() - width()) / 2, (ScreenHeight() - height()) / 2);
}

TKorvelAboutForm::~TKorvelAboutForm()
{
    LettersTimer->stop();
}

void TKorvelAboutForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Spontaneous events come from the window system, as when a minimised window is restored; the
    // setup must not run again then.
    if (Event->spontaneous())
        return;
    FBanner->ScanEdges();
    FBanner->SetPages(Pages);
    std::string caption = "About " + AppName + " version " + Version;
    // "Demo", "2.00" and suffix "Beta" give "About Demo version 2.00 : Beta"; without a suffix the
    // colon goes too.
    if (!CaptionSuffix.empty())
        caption += " : " + CaptionSuffix;
    setWindowTitle(ToQString(caption));
    LettersTimer->start();
    // The first frame is ready before the first paint.
    PPPaint();
}

void TKorvelAboutForm::PPPaint()
{
    if (TCanvas* canvas = PP->GetPaintCanvas())
        FBanner->Paint(*canvas, PP->width(), PP->height());
}

TKorvelAboutBox::TKorvelAboutBox() = default;

void TKorvelAboutBox::UseDefaultLetters()
{
    FDefaultLettersPending = true;
}

void TKorvelAboutBox::Execute(TKHiddenCanvas* Canvas)
{
    TKorvelAboutForm form;
    form.PP->SetHiddenCanvas(Canvas);
    form.AppName = ApplicationName;
    form.Version = Version;
    form.CaptionSuffix = CaptionAppendStr;
    form.LogoImage.Assign(LogoImage);
    // Must precede the Assign calls below, which pass the letters on. It replaces any letters set
    // earlier, and clearing the flag lets later openings reuse the result.
    if (FDefaultLettersPending) {
        MakeAboutLetters(LettersImage, LettersSpacersImage);
        FDefaultLettersPending = false;
    }
    form.AllCharsImage.Assign(LettersImage);
    form.FontDelimtersImage.Assign(LettersSpacersImage);
    form.Pages = DisplayedText;
    form.exec();
}
