#pragma once

// Looking at a window as the user sees it: whether every caption fits its control, and a
// picture of the screen for a person to look at (kept only when PADREL_SCREENSHOTS names a
// folder, which should lie outside the repository).

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QString>
#include <QTest>
#include <QWidget>
#include <cstdint>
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

// What the screen shows of Window with its frame, and Margin pixels round it.
inline QImage GrabAround(const QWidget& Window, int Margin = 0)
{
    const QRect r = Window.frameGeometry().adjusted(-Margin, -Margin, Margin, Margin);
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage() : QImage();
}

// The distinct colours among every Step-th pixel of every Step-th row: a flat, undrawn window
// has one or two.
inline int32_t ColourCount(const QImage& Image, int Step = 1)
{
    QSet<QRgb> colours;
    for (int y = 0; y < Image.height(); y += Step)
        for (int x = 0; x < Image.width(); x += Step)
            colours.insert(Image.pixel(x, y));
    return int32_t(colours.size());
}

// Saves Image as <PADREL_SCREENSHOTS>/<Name>.png when that names a folder.
inline void SaveShot(const QImage& Image, const QString& Name)
{
    const char* folder = std::getenv("PADREL_SCREENSHOTS");
    if (folder && *folder)
        Image.save(QDir(QString::fromLocal8Bit(folder)).filePath(Name + ".png"));
}

// What the screen shows round Window once it has been drawn: more than MinColours colours, and
// on an X server the same picture over a few polls (a busy machine draws late, and the window
// manager frames it after). Offscreen nothing comes later: the first drawn picture is the one,
// also where the windows behind keep changing. The last picture when that does not come within
// TimeoutMs.
inline QImage DrawnAround(const QWidget& Window, int Margin = 0, int32_t MinColours = 8,
                          int TimeoutMs = 20000)
{
    const bool settles = QGuiApplication::platformName() == "xcb";
    QImage last;
    QElapsedTimer clock;
    clock.start();
    for (int same = 0; same < 3 && clock.elapsed() < TimeoutMs;) {
        QTest::qWait(30);
        const QImage now = GrabAround(Window, Margin);
        if (!settles && ColourCount(now) > MinColours)
            return now;
        same = now == last && ColourCount(now) > MinColours ? same + 1 : 0;
        last = now;
    }
    return last;
}
