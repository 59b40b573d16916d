#pragma once

// The splash window of the start: Padrel's picture with the edition, the version and the build
// in its bottom right corner and, under them, what the start is doing. The main window makes it,
// hands it the progress gate's status reports and frees it a second after the start.
//
//     auto* splash = new TPDSplashForm;
//     splash->SetVersion("1.4");                                   // "Version 1.4"
//     splash->ShowStatus(nullptr, "#", "Loading map data", 40);    // "Loading map data...40%"

#include "appframework/mainwindow/KAppMainForm.h"

class QLabel;

class TPDSplashForm : public TKAbsSplashForm {
public:
    explicit TPDSplashForm(QWidget* Parent = nullptr);

    void SetEdition(const std::string& Text) override;
    void SetBuild(int32_t Number) override;
    void SetVersion(const std::string& Text) override;
    // A Title other than "#" shows as Title and "..." (an empty one clears the line); with Title
    // "#" a Message other than "#" shows alone, or with "...", Percent and "%" when Percent is
    // above 0 (so an empty one leaves "...40%", or clears the line); both "#" keep the line.
    void ShowStatus(void* Sender, const std::string& Title, const std::string& Message,
                    int32_t Percent) override;

    QLabel* Image1 = nullptr;
    QLabel* SplashLbl = nullptr;
    QLabel* AppTypeLbl = nullptr;
    QLabel* VersionLbl = nullptr;
    QLabel* BuildLbl = nullptr;
    QLabel* Label1 = nullptr;
};

// The splash picture: 350 x 189 pixels of sea with the country and the program's name.
QImage SplashPicture();
