#pragma once

// Looking at a window as the user sees it: whether every caption fits its control, and a
// picture of the screen for a person to look at (kept only when PADREL_SCREENSHOTS names a
// folder, which should lie outside the repository).

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QWidget>
#include <cstdlib>
#include <string>
#include <vector>

// The visible labels, buttons, check boxes and combo boxes of Window narrower than their
// captions need, by name or caption.
inline std::vector<std::string> CutOffControls(QWidget* Window)
{
    std::vector<std::string> cut;
    auto check = [&](QWidget* W, const QString& Caption) {
        if (W->isVisibleTo(Window) && W->width() < W->sizeHint().width())
            cut.push_back(Caption.toStdString() + " (" + std::to_string(W->width()) + " < " +
                          std::to_string(W->sizeHint().width()) + ")");
    };
    for (QLabel* L : Window->findChildren<QLabel*>())
        check(L, L->text());
    for (QAbstractButton* B : Window->findChildren<QAbstractButton*>())
        check(B, B->text());
    for (QComboBox* C : Window->findChildren<QComboBox*>())
        check(C, C->currentText());
    return cut;
}

// Saves the whole screen as <PADREL_SCREENSHOTS>/<Name>.png; answers the file, empty when not
// kept.
inline QString SaveScreenShot(const QString& Name)
{
    const char* folder = std::getenv("PADREL_SCREENSHOTS");
    if (!folder || !*folder)
        return {};
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QString file = QDir(QString::fromLocal8Bit(folder)).filePath(Name + ".png");
    return screen->grabWindow(0).save(file) ? file : QString();
}
