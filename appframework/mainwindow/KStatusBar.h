#pragma once

// The main window's status bar: a caption panel, a message panel and a drawn percentage bar.
// The first two panels take fixed shares of the width; the bar takes the rest.

#include <QStatusBar>
#include <cstdint>
#include <string>

class QPainter;

class TKStatusBar : public QStatusBar {
public:
    explicit TKStatusBar(QWidget* Owner = nullptr);

    int32_t GetPercent() const { return Percent; }
    double GetPanel1WidthRatio() const { return Panel1WidthRatio; }
    void SetPanel1WidthRatio(double Value);
    double GetPanel2WidthRatio() const { return Panel2WidthRatio; }
    void SetPanel2WidthRatio(double Value);

    static constexpr int32_t PanelCount = 3;
    int32_t PanelWidth(int32_t Index) const { return FWidths[Index]; }
    const std::string& PanelText(int32_t Index) const { return FTexts[Index]; }
    // The panel's rectangle in the bar.
    QRect PanelRect(int32_t Index) const;

    // "#" as caption or message keeps the text shown, a negative percent keeps the bar.
    void ShowStatus(void* Sender, const std::string& Caption, const std::string& Message,
                    int32_t Percent);
    // The long part of a hint ("Short|Long") goes to the message panel.
    void ShowLongHint(const std::string& Hint);
    // Draws the percentage bar into Rect: up to 20 blocks of the highlight colour.
    void DrawPanel(QPainter& Painter, const QRect& Rect) const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    void LayoutPanels();

    int32_t Percent = 0;
    double Panel1WidthRatio = 0.25;
    double Panel2WidthRatio = 0.5;
    int32_t FWidths[PanelCount] = {0, 0, 0};
    std::string FTexts[PanelCount];
};
