#pragma once

// The moon and tide chart: for one tide port and a period of up to 60 days within one calendar
// year, nine bands from the top: heading (port and year button), message (the pointer's
// reading), moon (up periods and phase discs), time of day (sun and tide marks), tides
// (daylight, tide curve, fishing periods, height scale), then hours, days, weeks and months.
//
//     auto* chart = new TKCMoonTidePanel(page);
//     chart->EnableColorMenu(true);
//     chart->SetColors(chart->GetDefaultColors());
//     chart->SetPortsRoot(portsRoot);
//     chart->SetPort(FindNearestPort(portsRoot, clickedPoint));
//     chart->SetPeriod(false, true, EncodeDate(2025, 6, 1), 30, true);
//
// Everything shown is worked out again at every paint from the port and the period; the chart
// keeps no results. Times run on the zone's standard time (New Zealand, 12 hours ahead of
// universal time); clock-time marks and shown times follow the computer's daylight saving.
// Clicks in the calendar bands choose an hour, day, week or month; a drag in the moon, time or
// tide band moves the period; the year button and the colour menu are popup menus.

#include "appframework/paint/PaintPanel.h"
#include "platform/graphics/Canvas.h"
#include "platform/core/DateTime.h"
#include "tides/KCTideChartData.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class TColorDialog;
class TKCAbsPort;
class TKCItem;

// Positions of the colours in the colour string and tags of the colour menu's items.
enum TKTideChartColor : int32_t {
    tcBandHeading,
    tcBandMessage,
    tcBandTime,
    tcBandHour1,
    tcBandHour2,
    tcBandDay,
    tcBandWeek,
    tcBandMonth,
    tcBandTideDay,
    tcBandTideNight,
    tcTide,
    tcBandTideHeight,
    tcGoodFishing,
    tcGreatFishing,
    tcExcellentFishing,
    tcMoonDark,
    tcMoonLight,
    tcBandMoonLight,
    tcBandMoonDark,
    TideChartColorCount
};

// The bands, top to bottom.
enum TKTideChartBand : int32_t {
    tbHeading,
    tbMessage,
    tbMoon,
    tbTime,
    tbTide,
    tbHour,
    tbDay,
    tbWeek,
    tbMonth,
    tbNone
};

class TKCMoonTidePanel : public TScrollingPaintPanel {
public:
    explicit TKCMoonTidePanel(QWidget* Owner = nullptr);
    ~TKCMoonTidePanel() override;

    // Null shows "No Port Selected"; the place of the last port stays for sun and moon.
    void SetPort(TKCAbsPort* Port);
    TKCAbsPort* GetPort() const { return FPort; }
    // The tree of ports whose tables the year menu offers the years of; without one, the tree
    // of the port shown.
    void SetPortsRoot(TKCItem* Root);
    TKCItem* GetPortsRoot() const { return FPortsRoot; }
    // Start is kept within 1900..3000 and the shown year (KeepYear) or moves the chart to its
    // own year; Span is cut to 60 days and the period moved back to end with the year.
    void SetPeriod(bool KeepYear, bool UpdateScroll, TDateTime Start, double Span, bool Repaint);
    TDateTime GetViewStart() const { return FViewStart; }
    double GetSpan() const { return FSpan; }
    TDateTime GetYearStart() const { return FYearStart; }
    TDateTime GetYearEnd() const { return FYearEnd; }
    double GetZone() const { return FZone; }
    double GetLatitude() const { return FLatitude; }
    double GetLongitude() const { return FLongitude; }

    // The face the bands' texts are drawn in (the heading and the month a bold size 2 larger).
    TFont Font;
    // Shown in the tide band where there are no tides, when a port is set.
    std::string TideBandText;
    const std::string& GetMessageText() const { return FMessageText; }

    // Colours by position (tags of the colour menu); setting one repaints when it changed.
    TColor GetColor(int32_t Index) const;
    void SetColor(int32_t Index, TColor Value);
    TColor GetColorBandHeading() const { return GetColor(tcBandHeading); }
    void SetColorBandHeading(TColor V) { SetColor(tcBandHeading, V); }
    TColor GetColorBandMessage() const { return GetColor(tcBandMessage); }
    void SetColorBandMessage(TColor V) { SetColor(tcBandMessage, V); }
    TColor GetColorBandTime() const { return GetColor(tcBandTime); }
    void SetColorBandTime(TColor V) { SetColor(tcBandTime, V); }
    TColor GetColorBandHour1() const { return GetColor(tcBandHour1); }
    void SetColorBandHour1(TColor V) { SetColor(tcBandHour1, V); }
    TColor GetColorBandHour2() const { return GetColor(tcBandHour2); }
    void SetColorBandHour2(TColor V) { SetColor(tcBandHour2, V); }
    TColor GetColorBandDay() const { return GetColor(tcBandDay); }
    void SetColorBandDay(TColor V) { SetColor(tcBandDay, V); }
    TColor GetColorBandWeek() const { return GetColor(tcBandWeek); }
    void SetColorBandWeek(TColor V) { SetColor(tcBandWeek, V); }
    TColor GetColorBandMonth() const { return GetColor(tcBandMonth); }
    void SetColorBandMonth(TColor V) { SetColor(tcBandMonth, V); }
    TColor GetColorBandTideDay() const { return GetColor(tcBandTideDay); }
    void SetColorBandTideDay(TColor V) { SetColor(tcBandTideDay, V); }
    TColor GetColorBandTideNight() const { return GetColor(tcBandTideNight); }
    void SetColorBandTideNight(TColor V) { SetColor(tcBandTideNight, V); }
    TColor GetColorTide() const { return GetColor(tcTide); }
    void SetColorTide(TColor V) { SetColor(tcTide, V); }
    TColor GetColorBandTideHeight() const { return GetColor(tcBandTideHeight); }
    void SetColorBandTideHeight(TColor V) { SetColor(tcBandTideHeight, V); }
    TColor GetColorGoodFishing() const { return GetColor(tcGoodFishing); }
    void SetColorGoodFishing(TColor V) { SetColor(tcGoodFishing, V); }
    TColor GetColorGreatFishing() const { return GetColor(tcGreatFishing); }
    void SetColorGreatFishing(TColor V) { SetColor(tcGreatFishing, V); }
    TColor GetColorExcellentFishing() const { return GetColor(tcExcellentFishing); }
    void SetColorExcellentFishing(TColor V) { SetColor(tcExcellentFishing, V); }
    TColor GetColorMoonDark() const { return GetColor(tcMoonDark); }
    void SetColorMoonDark(TColor V) { SetColor(tcMoonDark, V); }
    TColor GetColorMoonLight() const { return GetColor(tcMoonLight); }
    void SetColorMoonLight(TColor V) { SetColor(tcMoonLight, V); }
    TColor GetColorBandMoonLight() const { return GetColor(tcBandMoonLight); }
    void SetColorBandMoonLight(TColor V) { SetColor(tcBandMoonLight, V); }
    TColor GetColorBandMoonDark() const { return GetColor(tcBandMoonDark); }
    void SetColorBandMoonDark(TColor V) { SetColor(tcBandMoonDark, V); }
    // The text colours of the heading, message, day and month bands.
    TColor GetHeadingTextColor() const { return FHeadingTextColor; }
    TColor GetMessageTextColor() const { return FMessageTextColor; }
    TColor GetDayTextColor() const { return FDayTextColor; }
    TColor GetMonthTextColor() const { return FMonthTextColor; }

    // The 19 colours as comma-separated integers in the order of TKTideChartColor.
    static std::string GetDefaultColors();
    // Stops silently at the first missing or non-integer item, keeping what came before it.
    void SetColors(const std::string& Text);

    // Band heights in pixels; setting one repaints when it changed.
    int16_t BandHeightHeading() const { return FBandHeights[tbHeading]; }
    int16_t BandHeightMessage() const { return FBandHeights[tbMessage]; }
    int16_t BandHeightMoon() const { return FBandHeights[tbMoon]; }
    int16_t BandHeightTime() const { return FBandHeights[tbTime]; }
    int16_t BandHeightHour() const { return FBandHeights[tbHour]; }
    int16_t BandHeightDay() const { return FBandHeights[tbDay]; }
    int16_t BandHeightWeek() const { return FBandHeights[tbWeek]; }
    int16_t BandHeightMonth() const { return FBandHeights[tbMonth]; }
    void SetBandHeight(TKTideChartBand Band, int16_t Value);

    // True attaches the colour menu (built on first use) as the popup menu; false detaches it.
    void EnableColorMenu(bool Flag);
    QMenu* GetColorMenu() const { return FColorMenu.get(); }
    QMenu* GetYearMenu() const { return FYearMenu.get(); }
    // The years of the ports' tables, the year shown and the current year, ascending; done again
    // whenever the menu is about to show, as the ports may have been loaded since.
    void UpdateYearMenu();
    void YearMenuClick(QAction* Item);
    void ColorMenuClick(QAction* Item);
    void RestoreDefaultColorsClick();

    // The content rectangle of a paint of Rect, and the bands within it.
    TRect ContentRect(const TRect& Rect) const;
    TRect BandRect(TKTideChartBand Band, const TRect& Content) const;
    TRect YearButtonRect(const TRect& Heading) const;
    // The band under a point of the panel, tbNone outside the content.
    TKTideChartBand BandAt(int32_t X, int32_t Y) const;
    // The data of the last paint.
    const TKTideChartData& GetChartData() const { return *FData; }
    // Fills the chart data for a paint of Rect.
    void BuildChartData(const TRect& Rect);

    bool PaintsAtDesignTime() const override { return true; }
    int32_t GetPageWidth() const override;
    void HorzScrollChange(TKScrollbar* Sender) override;
    void DrawContent(TCanvas* Canvas, const TRect& Rect) override;
    void ConnectAppControl(IKPaintPanelHost& Host) override;
    void DisconnectAppControl() override;
    void DoMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                     int32_t Y) override;
    void DoMouseMove(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y) override;
    void DoMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                   int32_t Y) override;
    void DoMouseLeave(QObject* Sender) override;

private:
    void BuildColorMenu();
    std::vector<int32_t> YearMenuYears() const;
    void DeriveTextColors();
    TColorDialog& SharedColorDialog();
    // The standard time under a column of the content.
    TDateTime TimeAt(int32_t X, const TRect& Content) const;
    std::string MessageAt(int32_t X, int32_t Y);
    void ChooseCalendarPeriod(TKTideChartBand Band, int32_t X, const TRect& Content);

    // Drawing, in the order of the bands (KCMoonTidePanelDraw.cpp).
    void DrawHeadingBand(TCanvas& C, const TRect& R);
    void DrawMessageBand(TCanvas& C, const TRect& R);
    void DrawMoonBand(TCanvas& C, const TRect& R);
    void DrawTimeBand(TCanvas& C, const TRect& R);
    void DrawTideBand(TCanvas& C, const TRect& R, bool WithText);
    void DrawFishingPeriods(TCanvas& C, const TRect& R);
    void FillFishingPeriod(TCanvas& C, const TRect& R, int32_t Left, int32_t Right, TColor Color);
    void DrawHeightScale(TCanvas& C, const TRect& R);
    void DrawHourBand(TCanvas& C, const TRect& R);
    void DrawDayBand(TCanvas& C, const TRect& R);
    void DrawWeekBand(TCanvas& C, const TRect& R);
    void DrawMonthBand(TCanvas& C, const TRect& R);
    void UseFont(TCanvas& C, int32_t SizeDelta, bool Bold, TColor Color);

    TKCAbsPort* FPort = nullptr;
    TKCItem* FPortsRoot = nullptr;
    double FLatitude = 0;
    double FLongitude = 0;
    double FMin = 0;
    double FMax = 0;
    double FZone = 12.0;
    TDateTime FYearStart = 0;
    TDateTime FYearEnd = 0;
    TDateTime FViewStart = 0;
    double FSpan = 0;
    double FBias = 0;
    TDateTime FDaylightStart = 0;
    TDateTime FStandardStart = 0;

    std::array<TColor, TideChartColorCount> FColors{};
    TColor FHeadingTextColor = clWhite;
    TColor FMessageTextColor = clBlack;
    TColor FDayTextColor = clBlack;
    TColor FMonthTextColor = clWhite;
    std::array<int16_t, tbNone> FBandHeights{};

    std::string FMessageText;
    bool FDragging = false;
    int32_t FDragX = 0;
    TDateTime FDragStart = 0;

    std::unique_ptr<QMenu> FColorMenu;
    std::unique_ptr<QMenu> FYearMenu;
    bool FColorMenuBuilt = false;
    bool FColorMenuEnabled = false;
    IKPaintPanelHost* FHost = nullptr;
    std::unique_ptr<TColorDialog> FOwnColorDialog;

    std::unique_ptr<TKTideChartData> FData;
};
