#pragma once

// Answers the program's modal message boxes while a test runs: every box that opens is
// recorded and closed with the chosen button, so code that reports through a box runs on as
// the user would let it.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <string>
#include <vector>

class MessageCatcher {
public:
    explicit MessageCatcher(QMessageBox::StandardButton Answer = QMessageBox::Ok) : FAnswer(Answer)
    {
        FTimer.setInterval(1);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start();
    }
    MessageCatcher(const MessageCatcher&) = delete;
    MessageCatcher& operator=(const MessageCatcher&) = delete;

    void SetAnswer(QMessageBox::StandardButton Answer) { FAnswer = Answer; }
    const std::vector<std::string>& Texts() const { return FTexts; }
    // The boxes' titles, in the same order.
    const std::vector<std::string>& Titles() const { return FTitles; }
    // Their signs and buttons, in the same order.
    const std::vector<QMessageBox::Icon>& Icons() const { return FIcons; }
    const std::vector<QMessageBox::StandardButtons>& Buttons() const { return FButtons; }
    size_t Count() const { return FTexts.size(); }
    void Clear()
    {
        FTexts.clear();
        FTitles.clear();
        FIcons.clear();
        FButtons.clear();
    }

private:
    void Poll()
    {
        auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!Box || !Box->isVisible() || Box->property("caught").toBool())
            return;
        Box->setProperty("caught", true);
        FTexts.push_back(Box->text().toStdString());
        FTitles.push_back(Box->windowTitle().toStdString());
        FIcons.push_back(Box->icon());
        FButtons.push_back(Box->standardButtons());
        QAbstractButton* B = Box->button(FAnswer);
        if (!B && !Box->buttons().isEmpty())
            B = Box->buttons().first();
        if (B)
            B->click();
    }

    QTimer FTimer;
    QMessageBox::StandardButton FAnswer;
    std::vector<std::string> FTexts;
    std::vector<std::string> FTitles;
    std::vector<QMessageBox::Icon> FIcons;
    std::vector<QMessageBox::StandardButtons> FButtons;
};
