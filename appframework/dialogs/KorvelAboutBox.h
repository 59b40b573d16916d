#pragma once

// The about box: the application's name and version in the caption, and a banner that types
// out pages of text letter by letter in the application's letters bitmap between two copies of
// its logo. A click on the banner closes it.

#include "appframework/dialogs/KAboutBanner.h"
#include "platform/graphics/Bitmap.h"
#include "platform/core/StringList.h"

#include <QDialog>
#include <memory>
#include <string>

class QTimer;
class TKHiddenCanvas;
class TPaintPanel;

class TKorvelAboutForm : public QDialog {
public:
    explicit TKorvelAboutForm(QWidget* Parent = nullptr);
    ~TKorvelAboutForm() override;

    // Draws the next frame on the panel's paint canvas.
    void PPPaint();
    TKAboutBanner& Banner() { return *FBanner; }

    TPaintPanel* PP = nullptr;
    TBitmap AllCharsImage;
    TBitmap FontDelimtersImage;
    TBitmap LogoImage;
    QTimer* LettersTimer = nullptr;
    // Each a comma text of the page's lines.
    TStringList Pages;
    std::string AppName;
    std::string Version;
    std::string CaptionSuffix;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    std::unique_ptr<TKAboutBanner> FBanner;
};

class TKorvelAboutBox {
public:
    TKorvelAboutBox();

    // Shows the about form modally, its banner drawn on Canvas (nullptr: straight on the
    // window).
    void Execute(TKHiddenCanvas* Canvas);
    // The letters bitmaps become this program's own letters (MakeAboutLetters), drawn when
    // the box first opens: a start that never shows it never pays for them.
    void UseDefaultLetters();

    std::string ApplicationName = "Korvel Product";
    std::string Version = "1.00";
    std::string CaptionAppendStr;
    TStringList DisplayedText;
    TBitmap LogoImage;
    TBitmap LettersImage;
    TBitmap LettersSpacersImage;

private:
    bool FDefaultLettersPending = false;
};
