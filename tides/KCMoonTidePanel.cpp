/*
 * Shows a stretch of days as stacked bands and lets the user move through one calendar year at a
 * time. Scrolling, dragging, clicks on the calendar bands and the year menu all end in SetPeriod,
 * which keeps the view inside the chosen year and works out that year's limits and daylight
 * saving. Port, period and layout are then gathered into one input from which the chart data is
 * built, and the text under the pointer is read from that data. Colours and band heights are held
 * beside this and affect only how the bands look.
 */
#include "tides/KCMoonTidePanel.h"

#include "appframework/paint/ColorMath.h"
#include "appframework/paint/KScrollbar.h"
#include "appframework/paint/PaintPanelHost.h"
#include "itemframework/items/KCTraveler.h"
#include "platform/widgets/ColorDialog.h"
#include "platform/widgets/MenuItems.h"
#include "platform/widgets/MessageDialogs.h"
#include "tides/KCAbsPort.h"
#include "tides/KCFishingPeriods.h"
#include "tides/KCMoonTides.h"

#include <QMenu>
#include <algorithm>
#include <cmath>
#include <set>
#include <span>

namespace {

// The years a chart can show.
constexpr int32_t FirstChartYear = 1900;
constexpr int32_t LastChartYear = 3000;
// In days; SetPeriod cuts longer spans down to this. The widest view a click can ask for is 34
// days.
constexpr double MaxSpan = 60;
constexpr uint8_t TextThreshold = 125;

// One decimal number for each colour index, in index order, in the form SetColors reads.
const char* const DefaultColors =
    "8388608,16777215,16777215,16777215,-2147483633,8388608,16777215,8388608,16777215,8388608,"
    "16711680,-2147483633,16744448,32768,65280,8421504,65535,16777215,12632256";

// The colours a new chart has, before its owner applies a colour string.
constexpr std::array<TColor, TideChartColorCount> InitialColors = {
    clBlack, clOlive,   clWhite, clWhite, clBtnFace, clGray, clNavy,   clMaroon, clAqua, clTeal,
    clBlue,  clBtnFace, clGreen, clLime,  clRed,     clGray, clYellow, clSilver, clGray,
};

// Heights in pixels, by band. The tide band's own entry plays no part in the layout, as BandRect
// gives that band whatever the others leave.
constexpr std::array<int16_t, tbNone> InitialBandHeights = {17, 15, 27, 20, 0, 6, 14, 7, 17};

// Tag is an index into the colour array; the menu item carries it to the click handler.
struct TColorItem {
    int32_t Tag;
    const char* Caption;
};
constexpr TColorItem BackgroundItems[] = {
    {tcBandHeading, "Heading Band"}, {tcBandMessage, "Message Band"}, {tcBandTime, "Time Band"},
    {tcBandHour1, "Hour Band (1)"},  {tcBandHour2, "Hour Band (2)"},  {tcBandDay, "Day Band"},
    {tcBandWeek, "Week Band"},       {tcBandMonth, "Month Band"},
};
constexpr TColorItem TideItems[] = {
    {tcBandTideDay, "Day"},
    {tcBandTideNight, "Night"},
    {tcTide, "Tide"},
    {tcBandTideHeight, "Tide Height"},
    {tcGoodFishing, "Good Fishing"},
    {tcGreatFishing, "Great Fishing"},
    {tcExcellentFishing, "Excellent Fishing"},
};
constexpr TColorItem MoonItems[] = {
    {tcMoonDark, "Moon Dark Colour"},
    {tcMoonLight, "Moon Light Colour"},
    {tcBandMoonLight, "Moon Up"},
    {tcBandMoonDark, "Moon Down"},
};

TDateTime YearStartOf(TDateTime T)
{
    return EncodeDate(DecodeDate(T).Year, 1, 1);
}

} // namespace

// The menus and the chart data are created in the initialiser list because the SetPeriod call at
// the end already updates the year menu.
TKCMoonTidePanel::TKCMoonTidePanel(QWidget* Owner)
    : TScrollingPaintPanel(Owner), FColors(InitialColors), FBandHeights(InitialBandHeights),
      FColorMenu(std::make_unique<QMenu>()), FYearMenu(std::make_unique<QMenu>()),
      FData(std::make_unique<TKTideChartData>())
{
    // Rebuilt each time it is about to open, so tide tables loaded in the meantime show up with
    // their years.
    QObject::connect(FYearMenu.get(), &QMenu::aboutToShow, this, [this] { UpdateYearMenu(); });
    QObject::connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        if (FColorMenuEnabled)
            FColorMenu->popup(mapToGlobal(At));
    });
    SetScrollStyle(ssHorizontal);
    setMouseTracking(true);
    // Early in January four days back lie in the year before, whose chart would not show
    // today: the chart then starts on the first of the year.
    const TDateTime today = std::trunc(Now());
    SetPeriod(false, true, std::max(today - 4, EncodeDate(DecodeDate(today).Year, 1, 1)), 8,
              false);
}

TKCMoonTidePanel::~TKCMoonTidePanel() = default;

// Takes over the port's position and height range. With a null port the previous position and
// range stay in force. Passing the port that is already set does nothing, not even a refresh of
// the copied values.
void TKCMoonTidePanel::SetPort(TKCAbsPort* Port)
{
    if (Port == FPort)
        return;
    FPort = Port;
    if (FPort) {
        FLatitude = FPort->Value(TKCAbsPort::piLatitude);
        FLongitude = FPort->Value(TKCAbsPort::piLongitude);
        FPort->GetHeightRange(FMin, FMax);
    }
    UpdateYearMenu();
    Invalidate();
}

void TKCMoonTidePanel::SetPortsRoot(TKCItem* Root)
{
    if (Root == FPortsRoot)
        return;
    FPortsRoot = Root;
    UpdateYearMenu();
}

// With KeepYear the start is held inside the year on screen; without it the chart changes to the
// year of Start. UpdateScroll is false for callers that come from the scroll bar or move it
// themselves, and Repaint is false for those that see to the painting.
void TKCMoonTidePanel::SetPeriod(bool KeepYear, bool UpdateScroll, TDateTime Start, double Span,
                                 bool Repaint)
{
    static const TDateTime first = EncodeDate(FirstChartYear, 1, 1),
                           last = EncodeDate(LastChartYear, 12, 31);
    Start = std::clamp(Start, first, last);
    const TDateTime shownYearStart = FYearStart;
    // On the first call no year is set yet, so even KeepYear has to go on to the branch that sets
    // one up.
    if (KeepYear && FYearStart > 0) {
        if (Start < FYearStart)
            Start = FYearStart;
    } else if (FYearStart == 0 || YearStartOf(Start) != FYearStart) {
        const int32_t year = DecodeDate(Start).Year;
        FYearStart = EncodeDate(year, 1, 1);
        // The end is exclusive: midnight at the start of the next year.
        FYearEnd = EncodeDate(year + 1, 1, 1);
        // Daylight saving and the scroll bar's length depend on the year alone, so they are
        // renewed just when it changes.
        GetDaylightSaving(year, FBias, FDaylightStart, FStandardStart);
        GetHorzScrollBar().Max = IsLeapYear(year) ? 366 : 365;
    }
    FViewStart = Start;
    FSpan = std::min(Span, MaxSpan);
    // The view is pulled back so that it ends with the year. Example: 8 days from 28 December
    // would pass the end, so the view starts on 24 December. This runs after the span is capped,
    // which keeps the start from falling before 1 January.
    if (FViewStart + FSpan > FYearEnd)
        FViewStart = FYearEnd - FSpan;
    if (FYearStart != shownYearStart)
        UpdateYearMenu();
    if (UpdateScroll) {
        GetHorzScrollBar().PageSize = RoundHalfEven(FSpan);
        // The bar counts whole days since 1 January; a time of day in the view's start is dropped.
        GetHorzScrollBar().ChangePosition(true, int32_t(std::trunc(FViewStart - FYearStart)));
    }
    if (Repaint)
        Invalidate();
}

int32_t TKCMoonTidePanel::GetPageWidth() const
{
    return RoundHalfEven(FSpan);
}

// The bar has already moved, so SetPeriod must not set it again. The inherited handler runs
// afterwards and finds the new period in place.
void TKCMoonTidePanel::HorzScrollChange(TKScrollbar* Sender)
{
    SetPeriod(true, false, FYearStart + GetHorzScrollBar().GetPosition(), FSpan, false);
    TScrollingPaintPanel::HorzScrollChange(Sender);
}

// Colours.

TColor TKCMoonTidePanel::GetColor(int32_t Index) const
{
    return Index >= 0 && Index < TideChartColorCount ? FColors[size_t(Index)] : clBlack;
}

// Setting the same colour again is ignored. Four of the bands have a text colour derived from
// their background; these cases must match the list in DeriveTextColors.
void TKCMoonTidePanel::SetColor(int32_t Index, TColor Value)
{
    if (Index < 0 || Index >= TideChartColorCount || FColors[size_t(Index)] == Value)
        return;
    FColors[size_t(Index)] = Value;
    const TColor text = GetContrastColor(Value, TextThreshold);
    switch (Index) {
    case tcBandHeading:
        FHeadingTextColor = text;
        break;
    case tcBandMessage:
        FMessageTextColor = text;
        break;
    case tcBandDay:
        FDayTextColor = text;
        break;
    case tcBandMonth:
        FMonthTextColor = text;
        break;
    default:
        break;
    }
    Invalidate();
}

void TKCMoonTidePanel::DeriveTextColors()
{
    FHeadingTextColor = GetContrastColor(FColors[tcBandHeading], TextThreshold);
    FMessageTextColor = GetContrastColor(FColors[tcBandMessage], TextThreshold);
    FDayTextColor = GetContrastColor(FColors[tcBandDay], TextThreshold);
    FMonthTextColor = GetContrastColor(FColors[tcBandMonth], TextThreshold);
}

std::string TKCMoonTidePanel::GetDefaultColors()
{
    return DefaultColors;
}

// Writes the array directly instead of calling SetColor, so a full string costs one derivation of
// the text colours and one repaint.
void TKCMoonTidePanel::SetColors(const std::string& Text)
{
    size_t from = 0;
    for (int32_t i = 0; i < TideChartColorCount; ++i) {
        // After the last field, from is one past the end of the text, where substr would throw.
        if (from > Text.size())
            return;
        // The last field has no comma, so the failed search is cut back to the text's length.
        // Example: in "1,2" the second field starts at 2, the end becomes 3, and the field is "2".
        const size_t comma = std::min(Text.find(',', from), Text.size());
        int32_t value;
        if (!TryStrToInt(Text.substr(from, comma - from), value))
            return;
        FColors[size_t(i)] = TColor(value);
        from = comma + 1;
    }
    DeriveTextColors();
    Invalidate();
}

// The tide band is refused because its height is what remains between the others.
void TKCMoonTidePanel::SetBandHeight(TKTideChartBand Band, int16_t Value)
{
    if (Band < 0 || Band >= tbNone || Band == tbTide || FBandHeights[Band] == Value)
        return;
    FBandHeights[Band] = Value;
    Invalidate();
}

// Menus.

void TKCMoonTidePanel::EnableColorMenu(bool Flag)
{
    if (Flag && !FColorMenuBuilt)
        BuildColorMenu();
    FColorMenuEnabled = Flag;
    setContextMenuPolicy(Flag ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
}

void TKCMoonTidePanel::BuildColorMenu()
{
    FColorMenuBuilt = true;
    // One handler serves all the colour items; the tag tells it which colour was chosen.
    auto submenu = [this](const char* Caption, std::span<const TColorItem> Items) {
        QAction* sub = InsertMenuItem(FColorMenu.get(), -1, Caption);
        for (const TColorItem& c : Items) {
            QAction* item = InsertMenuItem(sub, -1, c.Caption);
            SetMenuItemTag(item, c.Tag);
            SetMenuItemClick(item, [this](QAction* Item) { ColorMenuClick(Item); });
        }
    };
    submenu("Background Colours", BackgroundItems);
    submenu("Tide Band Colours", TideItems);
    submenu("Moon Band Colours", MoonItems);
    SetMenuItemClick(InsertMenuItem(FColorMenu.get(), -1, "Restore Default Colours"),
                     [this](QAction*) { RestoreDefaultColorsClick(); });
}

// Prefers the dialog the host shares. The panel's own is made on first need and then reused.
TColorDialog& TKCMoonTidePanel::SharedColorDialog()
{
    if (FHost)
        if (TColorDialog* shared = FHost->GetColorDialog())
            return *shared;
    if (!FOwnColorDialog)
        FOwnColorDialog = std::make_unique<TColorDialog>();
    return *FOwnColorDialog;
}

void TKCMoonTidePanel::ColorMenuClick(QAction* Item)
{
    const int32_t tag = MenuItemTag(Item);
    if (tag < 0 || tag >= TideChartColorCount)
        return;
    TColorDialog& dialog = SharedColorDialog();
    // The dialog may have been used for another colour, so the current one is set before it opens.
    dialog.Color = FColors[size_t(tag)];
    if (dialog.Execute(this))
        SetColor(tag, dialog.Color);
}

void TKCMoonTidePanel::RestoreDefaultColorsClick()
{
    if (ConfirmYesNo("Are you sure you want to restore the default colours?"))
        SetColors(GetDefaultColors());
}

// The set removes duplicates and sorts, and UpdateYearMenu needs that order. The year on screen
// and the current year are offered even when no port has a table for them.
std::vector<int32_t> TKCMoonTidePanel::YearMenuYears() const
{
    std::set<int32_t> years = {DecodeDate(FYearStart).Year, DecodeDate(Now()).Year};
    TKCItem* root = FPortsRoot;
    // Without a root of its own, the panel climbs from the port to the topmost owner and searches
    // from there, so years of other ports are offered too.
    if (!root && FPort) {
        root = FPort;
        while (root->GetOwner())
            root = root->GetOwner();
    }
    if (root)
        for (TKCTraveler walk(root); !walk.IsDone(); walk.Next()) {
            auto* port = dynamic_cast<TKCStandardPort*>(walk.GetCurrent());
            if (!port)
                continue;
            int32_t size = 0;
            const uint8_t* table = port->GetTideData(size);
            const int32_t count = port->YearCount();
            for (int32_t i = 1; i <= count; ++i) {
                const int32_t year = TideRecordYear(table, size_t(size), i);
                // A damaged record's year would only show the chart's first or last year.
                if (year >= FirstChartYear && year <= LastChartYear)
                    years.insert(year);
            }
        }
    return {years.begin(), years.end()};
}

void TKCMoonTidePanel::UpdateYearMenu()
{
    // Items are kept, not made again, so the item being clicked outlives the click.
    const std::vector<int32_t> years = YearMenuYears();
    QMenu* menu = FYearMenu.get();
    // Goes backwards, so removing an item does not shift those still to be checked.
    for (int32_t i = MenuItemCount(menu) - 1; i >= 0; --i)
        if (!std::binary_search(years.begin(), years.end(), MenuItemTag(MenuItemAt(menu, i))))
            RemoveMenuItemAt(menu, i);
    // What is left in the menu is a sorted part of the list, so position i either holds the right
    // year or needs an insertion there. Example: with 2024 and 2026 in the menu, 2025 is inserted
    // at position 1, and position 2 then holds 2026.
    for (size_t i = 0; i < years.size(); ++i) {
        QAction* at = MenuItemAt(menu, int32_t(i));
        if (at && MenuItemTag(at) == years[i])
            continue;
        QAction* item = InsertMenuItem(menu, int32_t(i), std::to_string(years[i]));
        SetMenuItemTag(item, years[i]);
        SetMenuItemClick(item, [this](QAction* Item) { YearMenuClick(Item); });
    }
}

void TKCMoonTidePanel::YearMenuClick(QAction* Item)
{
    const int32_t year = MenuItemTag(Item);
    const TDateParts shown = DecodeDate(FViewStart);
    if (year == DecodeDate(FYearStart).Year)
        return;
    // Months differ in length between years: 29 February 2024 becomes 28 February in 2025.
    const int32_t day = std::min<int32_t>(shown.Day, DaysInAMonth(year, shown.Month));
    TDateTime start;
    if (!TryEncodeDate(year, shown.Month, day, start))
        return;
    // The time of day is added back, so a half-day view keeps its hours. KeepYear must be false
    // here, or the view would be held in the old year.
    SetPeriod(false, true, start + (FViewStart - std::floor(FViewStart)), FSpan, true);
}

void TKCMoonTidePanel::ConnectAppControl(IKPaintPanelHost& Host)
{
    FHost = &Host;
    TScrollingPaintPanel::ConnectAppControl(Host);
}

void TKCMoonTidePanel::DisconnectAppControl()
{
    // From here on SharedColorDialog falls back to the panel's own dialog.
    FHost = nullptr;
    TScrollingPaintPanel::DisconnectAppControl();
}

// Layout.

TRect TKCMoonTidePanel::ContentRect(const TRect& Rect) const
{
    TRect r = Rect;
    if (GetIndentBorderStyle() != ibsNone)
        r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    // The cast is needed because the scroll bar's accessor is not const; only its height is read.
    r.Bottom -= const_cast<TKCMoonTidePanel*>(this)->GetHorzScrollBar().GetHeight();
    return r;
}

// Heading, message, moon and time are stacked from the top; hour, day, week and month from the
// bottom. The tide band lies between. Example: in an area 300 high, 79 for the upper bands and 44
// for the lower ones leave the tide band 79 to 256. In a very low window the two stacks can meet,
// and its height is then zero or negative.
TRect TKCMoonTidePanel::BandRect(TKTideChartBand Band, const TRect& Content) const
{
    const auto h = [this](TKTideChartBand b) { return int32_t(FBandHeights[b]); };
    const int32_t timeBottom = Content.Top + h(tbHeading) + h(tbMessage) + h(tbMoon) + h(tbTime);
    const int32_t hourTop = Content.Bottom - h(tbMonth) - h(tbWeek) - h(tbDay) - h(tbHour);
    TRect r = Content;
    switch (Band) {
    case tbHeading:
        r.Bottom = r.Top + h(tbHeading);
        break;
    case tbMessage:
        r.Top += h(tbHeading);
        r.Bottom = r.Top + h(tbMessage);
        break;
    case tbMoon:
        r.Top += h(tbHeading) + h(tbMessage);
        r.Bottom = r.Top + h(tbMoon);
        break;
    case tbTime:
        r.Top = timeBottom - h(tbTime);
        r.Bottom = timeBottom;
        break;
    case tbTide:
        r.Top = timeBottom;
        r.Bottom = hourTop;
        break;
    case tbHour:
        r.Top = hourTop;
        r.Bottom = r.Top + h(tbHour);
        break;
    case tbDay:
        r.Top = hourTop + h(tbHour);
        r.Bottom = r.Top + h(tbDay);
        break;
    case tbWeek:
        r.Bottom = Content.Bottom - h(tbMonth);
        r.Top = r.Bottom - h(tbWeek);
        break;
    case tbMonth:
        r.Top = Content.Bottom - h(tbMonth);
        break;
    default:
        r = TRect();
        break;
    }
    return r;
}

TRect TKCMoonTidePanel::YearButtonRect(const TRect& Heading) const
{
    return TRect(Heading.Right - 41, Heading.Top + 1, Heading.Right - 1, Heading.Bottom - 1);
}

// Answers tbNone for points on the border, on the scroll bar or outside.
TKTideChartBand TKCMoonTidePanel::BandAt(int32_t X, int32_t Y) const
{
    const TRect content = ContentRect(TRect(0, 0, Width(), Height()));
    for (int32_t b = tbHeading; b < tbNone; ++b)
        if (BandRect(TKTideChartBand(b), content).Contains(TPoint(X, Y)))
            return TKTideChartBand(b);
    return tbNone;
}

// The result also records the start, span, port and area it was built for, and MessageAt compares
// these to see whether it is still current.
void TKCMoonTidePanel::BuildChartData(const TRect& Rect)
{
    const TRect content = ContentRect(Rect);
    const TRect tide = BandRect(tbTide, content);
    TKTideChartInput in;
    in.Start = FViewStart;
    in.Span = FSpan;
    in.Zone = FZone;
    in.Latitude = FLatitude;
    in.Longitude = FLongitude;
    in.Port = FPort;
    in.Min = FMin;
    in.Max = FMax;
    in.Bias = FBias;
    in.DaylightStart = FDaylightStart;
    in.StandardStart = FStandardStart;
    in.Content = content;
    in.TideBottom = tide.Bottom;
    in.TideHeight = tide.Height();
    BuildTideChartData(in, *FData);
}

// Mouse.

TDateTime TKCMoonTidePanel::TimeAt(int32_t X, const TRect& Content) const
{
    const double p = Content.Width() / FSpan;
    return (X - Content.Left) / p + FViewStart;
}

// KeepYear is true throughout, so a period chosen near the year's end is moved back to fit.
void TKCMoonTidePanel::ChooseCalendarPeriod(TKTideChartBand Band, int32_t X, const TRect& Content)
{
    const TDateTime t = TimeAt(X, Content);
    const TDateTime d = std::trunc(t);
    switch (Band) {
    case tbDay:
        SetPeriod(true, true, d, 2, true);
        break;
    case tbWeek:
        // Goes back to the week's first day: a day numbered 4 goes back three. Eight days show the
        // week and the day after it.
        SetPeriod(true, true, d - DayOfWeek(d) + 1, 8, true);
        break;
    case tbMonth: {
        const TDateParts p = DecodeDate(d);
        SetPeriod(true, true, EncodeDate(p.Year, p.Month, 1), 34, true);
        break;
    }
    case tbHour: {
        // The quarter of the day that was clicked: 0.70 of a day gives 2, so the half-day view
        // starts at 12:00.
        const int32_t q = int32_t(std::trunc(4 * (t - std::floor(t))));
        SetPeriod(true, true, d + q / 4.0, 0.5, true);
        break;
    }
    default:
        break;
    }
}

// A left click on a band is dealt with here and does not reach the inherited handler; other
// buttons and places do.
void TKCMoonTidePanel::DoMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift,
                                   int32_t X, int32_t Y)
{
    const TRect content = ContentRect(TRect(0, 0, Width(), Height()));
    // A chart squeezed to no width has no time under the pointer.
    if (Button == mbLeft && FSpan > 0 && content.Width() > 0) {
        const TKTideChartBand band = BandAt(X, Y);
        switch (band) {
        case tbHeading: {
            const TRect button = YearButtonRect(BandRect(tbHeading, content));
            if (button.Contains(TPoint(X, Y)))
                FYearMenu->popup(mapToGlobal(QPoint(button.Left, button.Bottom - 1)));
            return;
        }
        case tbMessage:
            return;
        case tbHour:
        case tbDay:
        case tbWeek:
        case tbMonth:
            ChooseCalendarPeriod(band, X, content);
            return;
        case tbMoon:
        case tbTime:
        case tbTide:
            // The pointer's place and the view's start are kept from the moment of pressing, and
            // the whole drag is measured against them.
            FDragging = true;
            FDragX = X;
            FDragStart = FViewStart;
            return;
        default:
            break;
        }
    }
    TScrollingPaintPanel::DoMouseDown(Sender, Button, Shift, X, Y);
}

void TKCMoonTidePanel::DoMouseMove(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y)
{
    if (FDragging) {
        const int32_t width = std::max(1, GetClientRect().Width());
        // Measured from the press, not from the last move, so rounding does not add up and the
        // view follows again when the pointer comes back from a year's edge. Example: at 8 days
        // over 800 pixels, dragging 100 pixels to the left shows one day later.
        const TDateTime start = FDragStart + (FDragX - X) * FSpan / width;
        SetPeriod(true, false, start, FSpan, false);
        // SetPeriod was told to leave the bar alone, since the span has not changed; only its
        // position has to follow.
        GetHorzScrollBar().ChangePosition(true, int32_t(std::trunc(FViewStart - FYearStart)));
        Invalidate();
    } else if (FSpan > 0 && ContentRect(TRect(0, 0, Width(), Height())).Width() > 0) {
        const std::string text = MessageAt(X, Y);
        // Pointer moves are frequent, so the band is redrawn only for a new text, and without
        // repainting the chart.
        if (text != FMessageText) {
            FMessageText = text;
            const TRect content = ContentRect(TRect(0, 0, Width(), Height()));
            DrawMessageBand(Canvas(), BandRect(tbMessage, content));
        }
    }
    TScrollingPaintPanel::DoMouseMove(Sender, Shift, X, Y);
}

void TKCMoonTidePanel::DoMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                                 int32_t Y)
{
    // Releasing any button ends the drag.
    FDragging = false;
    TScrollingPaintPanel::DoMouseUp(Sender, Button, Shift, X, Y);
}

void TKCMoonTidePanel::DoMouseLeave(QObject* Sender)
{
    if (!FMessageText.empty()) {
        FMessageText.clear();
        const TRect content = ContentRect(TRect(0, 0, Width(), Height()));
        DrawMessageBand(Canvas(), BandRect(tbMessage, content));
    }
    TScrollingPaintPanel::DoMouseLeave(Sender);
}

// The calendar bands get a fixed hint. The moon, time and tide bands get the time under the
// pointer followed by the nearest event of their own kind.
std::string TKCMoonTidePanel::MessageAt(int32_t X, int32_t Y)
{
    const TRect whole(0, 0, Width(), Height());
    const TRect content = ContentRect(whole);
    const TKTideChartBand band = BandAt(X, Y);
    switch (band) {
    case tbHour:
        return "Click to select hourly view";
    case tbDay:
        return "Click to select daily view";
    case tbWeek:
        return "Click to select weekly view";
    case tbMonth:
        return "Click to select monthly view";
    case tbMoon:
    case tbTime:
    case tbTide:
        break;
    default:
        return "";
    }
    // The events are those of the period on screen; a paint may not have come yet.
    const TKTideChartData& data = *FData;
    if (data.Start != FViewStart || data.Span != FSpan || data.Port != FPort ||
        !(data.Content == content))
        BuildChartData(whole);

    const TDateTime t = TimeAt(X, content);
    bool daylight = false;
    // Positions on the chart are in chart time; this turns them into clock time and tells whether
    // daylight saving applies. Event times go through the same conversion below, so both agree.
    const TDateTime c = FromChartTime(FBias, FDaylightStart, FStandardStart, t, daylight);
    std::string text = FormatDateTime("ddd d, hh:nn am/pm", c);
    if (daylight)
        text += " (ds)";
    if (band == tbTide) {
        const TRect tide = BandRect(tbTide, content);
        // A band of 10 pixels or less would make the divisor zero or negative, so 1 is used
        // instead.
        const double scale = tide.Height() > 10 ? tide.Height() - 10 : 1;
        // The band has a margin of 5 pixels at both ends: 5 above the bottom is FMin, 5 below the
        // top is FMax. Example: in a band 110 high with a range of 0 to 3 m, a point 55 above the
        // bottom reads 1.50 m.
        const double h = FMin + (FMax - FMin) * (tide.Bottom - Y - 5) / scale;
        text += ", " + FloatToStrFixed(h, 2) + " m";
    }
    text = "[" + text + "]";

    auto clock = [this](TDateTime T) {
        bool ds;
        return FormatDateTime("hh:nn am/pm",
                              FromChartTime(FBias, FDaylightStart, FStandardStart, T, ds));
    };
    int32_t index;
    if (band == tbMoon) {
        const TDateTime m = NearestMoonEvent(data, t, index);
        // The exact comparison works because the search returns the literal -1 when it has no
        // event; the index is then 0 and must not be used.
        if (m != -1) {
            const TKMoonChartEvent& e = data.Moon[size_t(index)];
            text += e.IsRise ? ": Moonrise at " : ": Moonset at ";
            text += clock(m) + " (" + MoonPhaseName(e.Phase) + ")";
        }
    } else if (band == tbTide) {
        const TDateTime m = NearestTideEvent(data, t, index);
        if (m != -1) {
            const TKTideChartEvent& e = data.Tides[size_t(index)];
            text += e.IsHigh ? ": High tide at " : ": Low tide at ";
            text += clock(m) + " (" + FloatToStrFixed(e.Height, 2) + "m)";
        }
    } else {
        const TDateTime s = NearestSunEvent(data, t, index);
        if (s != -1) {
            // The search returns one of the day's two times unchanged, so comparing it with the
            // sunrise tells which one it was.
            text += s != data.Days[size_t(index)].Sunrise ? ": Sunset at " : ": Sunrise at ";
            text += clock(s);
        }
    }
    return text;
}
