#pragma once

// A cool bar: a strip of bands, each holding one control (a tool bar, the menu bar), laid out
// left to right in rows. A band that breaks starts a new row; the last band of a row takes the
// rest of the row's width. Hidden bands take no room.

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TCoolBar;

class TCoolBand {
public:
    QWidget* Control() const { return FControl; }
    bool Break() const { return FBreak; }
    bool Visible() const { return FVisible; }
    int32_t Width() const { return FWidth; }
    const std::string& Text() const { return FText; }

    void SetControl(QWidget* Control);
    void SetBreak(bool Value);
    void SetVisible(bool Value);
    void SetWidth(int32_t Value);
    void SetText(const std::string& Value);

private:
    friend class TCoolBar;
    explicit TCoolBand(TCoolBar* Bar) : FBar(Bar) {}

    TCoolBar* FBar;
    QWidget* FControl = nullptr;
    bool FBreak = true;
    bool FVisible = true;
    int32_t FWidth = 150;
    std::string FText;
};

class TCoolBar : public QWidget {
public:
    explicit TCoolBar(QWidget* Parent = nullptr);
    ~TCoolBar() override;

    // A new band at the end holding Control (which the bar takes as its child, when given).
    TCoolBand* AddBand(QWidget* Control = nullptr);
    void DeleteBand(int32_t Index);
    void ClearBands();
    int32_t BandCount() const { return int32_t(FBands.size()); }
    TCoolBand* Band(int32_t Index) const;

    // Places the controls of the visible bands; called whenever a band changes.
    void LayoutBands();
    // The band rectangles in the bar's coordinates (empty for hidden bands).
    QRect BandRect(int32_t Index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    std::vector<QRect> ComputeRects(int Width, int& Height) const;

    std::vector<std::unique_ptr<TCoolBand>> FBands;
    std::vector<QRect> FRects;
};
