#pragma once

// Steps that several journeys take through the main window, as a user takes them: past the
// preferences of the first start, to a place with Go To, a new text added and saved, a new
// object named in its properties window, and finding where the map and the popups lie on the
// screen from what the screen shows; and readings of colours on the map.

#include "tests/journeys/Journey.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace journeys {

// Places in the properties window of a new user object (201 x 222).
const QPoint PropertiesNameField{144, 67};
const QPoint PropertiesCloseButton{156, 207};

// Names the object whose properties window (titled Title) the add opened, then closes it.
inline void NameIt(Journey& J, const std::string& Title, const std::string& Name)
{
    const JWindow properties = J.WaitForWindow(Title);
    ASSERT_TRUE(properties) << WindowList(J);
    ASSERT_TRUE(J.WaitForStill(properties));
    J.Click(properties, PropertiesNameField);
    ASSERT_TRUE(J.WaitForActive(Title)) << WindowList(J);
    J.Key("Ctrl+A");
    J.Type(Name);
    J.Key("Return");
    ASSERT_TRUE(J.WaitForStill(properties));
    J.Shot("named-" + Name);
    J.Click(properties, PropertiesCloseButton);
    ASSERT_TRUE(J.WaitForNoWindow(Title)) << WindowList(J);
}

// A line of three vertices on the main window's map (780 x 550), as the user clicks them.
const QPoint LinePoints[] = {{330, 300}, {400, 350}, {500, 300}};

// Ctrl+Alt+L and the line's vertices clicked on the map, each once the map has drawn the last;
// then the line is named in its properties window.
inline void AddNamedLine(Journey& J, const JWindow& Main, const std::string& Name)
{
    ASSERT_TRUE(J.Activate(Main));
    J.Key("Ctrl+Alt+l");
    ASSERT_TRUE(J.WaitForWindow("New Shape"));
    for (QPoint at : LinePoints) {
        J.Click(Main, at);
        ASSERT_TRUE(J.WaitForStill(Main));
    }
    NameIt(J, "New Shape", Name);
}

// Colours differ by more than Tolerance in a channel.
inline bool Differs(QRgb A, QRgb B, int Tolerance = 24)
{
    return std::abs(qRed(A) - qRed(B)) > Tolerance || std::abs(qGreen(A) - qGreen(B)) > Tolerance ||
           std::abs(qBlue(A) - qBlue(B)) > Tolerance;
}

// Starts the program on a new home and closes the preferences of its first start with OK;
// the main window as it is then, empty when the program did not come up.
inline JWindow StartPastPreferences(Journey& J)
{
    if (!J.Start())
        return {};
    JWindow main = J.WaitForMainWindow();
    if (!main)
        return {};
    if (JWindow preferences = J.WaitForWindow("Preferences", 15000, true)) {
        J.Activate(preferences);
        J.Key("Return");
        if (!J.WaitForNoWindow("Preferences", 10000, true))
            return {};
    }
    J.Activate(main);
    J.WaitForStill(main);
    return J.Refresh(main);
}

// The longest run of wanted pixels along row Y of Image, from column From to To.
inline int LongestRun(const QImage& Image, int Y, int From, int To,
                      const std::function<bool(QRgb)>& Wanted)
{
    int run = 0, longest = 0;
    for (int x = From; x <= To; ++x) {
        run = Wanted(Image.pixel(x, Y)) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The main map's place in the main window's client area: the rows below the tool bar and above
// the status bar, and the columns between the window's edges, where the window's own face
// colour gives way to the map's pixels. Client is a grab of the main window while no other
// window lies over its map.
inline QRect MainMapRect(const QImage& Client)
{
    if (Client.width() < 100 || Client.height() < 100)
        return {};
    const QRgb face = Client.pixel(1, 1);
    // A row or column of the map differs from the face along a long stretch; tool-bar pictures
    // and captions are short.
    const auto mapRow = [&](int Y) {
        return LongestRun(Client, Y, 0, Client.width() - 1,
                          [&](QRgb P) { return Differs(P, face); }) > Client.width() / 2;
    };
    // The longest block of such rows: borders of the tool bar and the status bar are thin.
    int top = 0, bottom = -1;
    for (int y = 0, start = -1; y <= Client.height(); ++y) {
        const bool inMap = y < Client.height() && mapRow(y);
        if (inMap && start < 0)
            start = y;
        if (!inMap && start >= 0) {
            if (y - 1 - start > bottom - top) {
                top = start;
                bottom = y - 1;
            }
            start = -1;
        }
    }
    if (bottom - top < 50)
        return {};
    const int middle = (top + bottom) / 2;
    int left = 0, right = Client.width() - 1;
    while (left < right && !Differs(Client.pixel(left, middle), face))
        ++left;
    while (right > left && !Differs(Client.pixel(right, middle), face))
        --right;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The pixel the map's view is centred on (the middle of its width and height, as the map
// divides them).
inline QPoint MapCentre(const QRect& Map)
{
    return Map.topLeft() + QPoint(Map.width() / 2, Map.height() / 2);
}

// Zooms the main map in about its centre with Page Down, Steps times. At the whole country the
// view cannot be centred on a place near its edge (it keeps to the country's bounds); closer in
// Go To puts the place at the map's centre.
// Clicks a control of W until what is drawn within Reach pixels of the point changes (a tick,
// a button staying down, a row chosen): a click that lands while the window still takes the
// focus is lost, and a busy machine shows what it did late.
inline bool ClickShowing(Journey& J, const JWindow& W, QPoint At, int Reach)
{
    const QRect around(At - QPoint(Reach, Reach), QSize(2 * Reach + 1, 2 * Reach + 1));
    const QImage before = J.Grab(W).copy(around);
    for (int attempt = 0; attempt < 3; ++attempt) {
        J.Click(W, At);
        if (Journey::WaitUntil([&] { return J.Grab(W).copy(around) != before; }, 2000))
            return true;
    }
    return false;
}

// Each step waits for the new view to show before the next key: a busy machine starts to draw
// late, the map looks still until then, and a key pressed while it draws may not be taken.
inline bool ZoomIn(Journey& J, const JWindow& Main, int Steps)
{
    J.Activate(Main);
    for (int i = 0; i < Steps; ++i) {
        const QImage before = J.Grab(Main);
        J.Key("Next");
        Journey::WaitUntil([&] { return J.Grab(Main) != before; }, 10000);
        if (!J.WaitForStill(Main))
            return false;
    }
    return true;
}

// Centres the main map on a position of the NZ Map Grid ("easting,northing" in metres, the
// position system of a new home) through Go To, and waits for the map to be drawn there.
inline bool GoTo(Journey& J, const JWindow& Main, const std::string& Position)
{
    J.Activate(Main);
    const QImage before = J.Grab(Main);
    J.Key("Ctrl+g");
    if (!J.WaitForActive("Go To", 10000, true))
        return false;
    J.Key("Ctrl+a");
    J.Type(Position);
    J.Key("Return");
    if (!J.WaitForNoWindow("Go To", 10000, true))
        return false;
    // The map redraws at the new place once the program is idle again: until then it still
    // shows the old view, as still as the new one will be.
    Journey::WaitUntil([&] { return J.Grab(Main) != before; }, 10000);
    return J.WaitForStill(Main);
}

// Waits for a popup menu opened at a screen point (its top-left corner at the point): the
// pixels just below and to the right of it change from what Before (a grab of the whole screen
// before the click) showed and then hold still.
inline bool WaitForPopupAt(Journey& J, QPoint At, const QImage& Before, int Ms = 5000)
{
    const QRect probe(At + QPoint(4, 4), QSize(60, 14));
    return Journey::WaitUntil(
        [&] {
            const QImage now = J.GrabScreen().copy(probe);
            const QImage was = Before.copy(probe);
            int changed = 0;
            for (int y = 0; y < now.height(); ++y)
                for (int x = 0; x < now.width(); ++x)
                    changed += Differs(now.pixel(x, y), was.pixel(x, y));
            return changed > now.width() * now.height() / 3;
        },
        Ms);
}

// Places in the properties window (201 x 222) of a new text.
inline const QPoint NewTextNameField{144, 67};

// Ctrl+Alt+T, the text named, Ctrl+S; answers once "Padrel.umd" holds the name.
inline bool AddTextAndSave(Journey& J, const JWindow& Main, const std::string& Name)
{
    if (!J.Activate(Main))
        return false;
    J.Key("Ctrl+Alt+t");
    const JWindow properties = J.WaitForWindow("New Text");
    if (!properties || !J.WaitForStill(properties))
        return false;
    J.Click(properties, NewTextNameField);
    if (!J.WaitForActive("New Text"))
        return false;
    J.Key("Ctrl+A");
    J.Type(Name);
    J.Key("Return");
    if (!J.WaitForStill(properties))
        return false;
    J.Shot("named-" + Name);
    if (!J.Activate(Main))
        return false;
    J.Key("Ctrl+S");
    return Journey::WaitUntil([&] {
        return Journey::ReadFile(J.File("Padrel.umd")).contains(QByteArray::fromStdString(Name));
    });
}

} // namespace journeys

// The pixels of Image (inside Area when given) for which Wanted holds, except those inside
// Skip (parts covered by other windows).
inline int CountPixels(const QImage& Image, const std::function<bool(QRgb)>& Wanted,
                       const QRect& Area = {}, const std::vector<QRect>& Skip = {})
{
    const QRect area = Area.isNull() ? Image.rect() : Area.intersected(Image.rect());
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            bool skipped = false;
            for (const QRect& s : Skip)
                skipped = skipped || s.contains(x, y);
            if (!skipped && Wanted(Image.pixel(x, y)))
                ++count;
        }
    return count;
}

// A colour within Tolerance of Rgb in each channel.
inline std::function<bool(QRgb)> Near(QRgb Rgb, int Tolerance = 8)
{
    return [Rgb, Tolerance](QRgb P) {
        return std::abs(qRed(P) - qRed(Rgb)) <= Tolerance &&
               std::abs(qGreen(P) - qGreen(Rgb)) <= Tolerance &&
               std::abs(qBlue(P) - qBlue(Rgb)) <= Tolerance;
    };
}

// The mean place of the wanted pixels; (-1, -1) when there are none.
inline QPointF Centroid(const QImage& Image, const std::function<bool(QRgb)>& Wanted,
                        const QRect& Area = {})
{
    const QRect area = Area.isNull() ? Image.rect() : Area.intersected(Image.rect());
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Wanted(Image.pixel(x, y))) {
                sx += x;
                sy += y;
                ++n;
            }
    return n ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
}

// Rect (screen coordinates) as seen in the picture of a window whose client area is at Origin,
// grown by Margin for the window manager's frame.
inline QRect InWindow(const QRect& Rect, const QPoint& Origin, int Margin = 24)
{
    return Rect.translated(-Origin).adjusted(-Margin, -Margin, Margin, Margin);
}

// The first start in a fresh home shows the preferences once; the user takes them as they are.
inline bool PastFirstStart(Journey& J)
{
    if (!J.WaitForActive("Preferences", 15000, true))
        return false;
    J.Shot("first-start-preferences");
    J.Key("Return");
    return J.WaitForNoWindow("Preferences", 10000, true);
}

// The colour dialog that a swatch just opened takes Html ("#00ffff") in its HTML field, as a
// user types it, and closes with Return; Step names the picture taken of it.
inline bool ChooseColour(Journey& J, const std::string& Html, const std::string& Step)
{
    if (!J.WaitForActive("Select Color", 10000, true))
        return false;
    J.Key("Alt+h");
    J.Key("Ctrl+a");
    J.Type(Html);
    J.Shot(Step);
    J.Key("Return");
    return J.WaitForNoWindow("Select Color", 10000, true);
}

// The place in Stack (from the bottom) of the first window whose title starts with Title; -1
// when none does.
inline int StackPlace(const std::vector<JWindow>& Stack, const std::string& Title)
{
    for (size_t i = 0; i < Stack.size(); ++i)
        if (Stack[i].Title.rfind(Title, 0) == 0)
            return int(i);
    return -1;
}
