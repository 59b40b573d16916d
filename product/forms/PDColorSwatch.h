#pragma once

// A colour swatch that opens a colour choice: a framed rectangle filled with one colour, solid,
// or hatched with forward diagonals when it stands for several differing colours. A click on
// it (or on a label given as its buddy) runs OnClick.
//
//     auto* Swatch = new TPDColorSwatch(Page);
//     Swatch->SetColor(clRed, false);          // solid red
//     Swatch->OnClick = [=] { ... };

#include "platform/core/Types.h"

#include <QWidget>
#include <functional>

class QLabel;

class TPDColorSwatch : public QWidget {
public:
    explicit TPDColorSwatch(QWidget* Parent = nullptr);

    TColor Color() const { return FColor; }
    bool Hatched() const { return FHatched; }
    void SetColor(TColor Color, bool Hatched);
    // A click on Label opens the choice as well.
    void SetBuddy(QLabel* Label);

    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TColor FColor = clWhite;
    bool FHatched = false;
};
