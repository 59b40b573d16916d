/*
 * Checks the button pictures for the map control pad, first as bare image lists and then as the
 * pad paints them. The data module supplies three lists of nine 32 by 32 pictures, one list each
 * for rest, hover and press. The second test lends those lists to a pad, puts the pointer on one
 * cell and compares each painted cell with the picture at that cell's code.
 */
#include "product/forms/PDMapCtrlButtonsDataModule.h"

#include "appframework/paint/KPanelHost.h"
#include "mapengine/view/MOMapControler.h"
#include "platform/graphics/ImageList.h"

#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(PDMapCtrlButtonsDataModule, ThreeListsOfNineDistinctButtons)
{
    TPDMapCtrlButtonsDataModule m;
    const TImageList* lists[] = {&m.CtrlBtnsNormalIL, &m.CtrlBtnsSelIL, &m.CtrlBtnsActIL};
    for (const TImageList* list : lists) {
        EXPECT_EQ(list->Width(), 32);
        EXPECT_EQ(list->Height(), 32);
        // Fatal on a wrong count, because the loops below index the list up to 8.
        ASSERT_EQ(list->Count(), 9);
        for (int32_t i = 0; i < 9; ++i) {
            const QImage& image = list->Image(i);
            ASSERT_EQ(image.size(), QSize(32, 32));
            // The corners are left out; the middle is the button.
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << i;
            EXPECT_EQ(qAlpha(image.pixel(16, 16)), 255) << i;
            for (int32_t j = 0; j < i; ++j)
                EXPECT_NE(image, list->Image(j)) << "cells " << j << " and " << i << " look alike";
        }
    }
    // At rest, under the pointer and held down, every button looks different.
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_NE(m.CtrlBtnsNormalIL.Image(i), m.CtrlBtnsSelIL.Image(i)) << i;
        EXPECT_NE(m.CtrlBtnsSelIL.Image(i), m.CtrlBtnsActIL.Image(i)) << i;
        EXPECT_NE(m.CtrlBtnsNormalIL.Image(i), m.CtrlBtnsActIL.Image(i)) << i;
    }
}

TEST(PDMapCtrlButtonsDataModule, ThePadShowsTheButtonOfEachCell)
{
    TPDMapCtrlButtonsDataModule m;
    TKPanelHost host;
    QWidget window;
    window.resize(110, 110);
    // The pad lives on the stack though window is its parent: declared later, it is destroyed
    // first and so is gone before window deletes its children.
    TMOMapControler pad(&window);
    pad.SetBounds(0, 0, 110, 110);
    pad.ConnectAppControl(host);
    pad.NormalImages = &m.CtrlBtnsNormalIL;
    pad.HoverImages = &m.CtrlBtnsSelIL;
    pad.PressedImages = &m.CtrlBtnsActIL;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const TRect g = pad.GridRect();
    // The pointer rests on the top-left cell: it shows its hover picture, the others theirs.
    // Under a window manager the move comes back from the X server in its own time.
    const QPoint topLeft(g.Left + g.Width() / 6, g.Top + g.Height() / 6);
    QTest::mouseMove(&pad, topLeft);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return pad.GetCell() == TMOMapControler::CellCode(0, 0); }, 20000))
        << int(pad.GetCell());
    // Both sides are brought to one format, as images in different formats may compare unequal.
    const QImage shown = pad.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column) {
            const uint8_t code = TMOMapControler::CellCode(column, row);
            const TImageList& list =
                row == 0 && column == 0 ? m.CtrlBtnsSelIL : m.CtrlBtnsNormalIL;
            // Centre of the cell less half a picture: in a grid 96 wide the columns centre on 16,
            // 48 and 80, so pictures start 0, 32 and 64 from its left.
            const int32_t x = g.Width() * (2 * column + 1) / 6 + g.Left - 16;
            const int32_t y = g.Height() * (2 * row + 1) / 6 + g.Top - 16;
            // Four pixels are trimmed from each side because the pad's background shows through
            // the transparent corners.
            EXPECT_EQ(shown.copy(x + 4, y + 4, 24, 24),
                      list.Image(code).copy(4, 4, 24, 24).convertToFormat(QImage::Format_ARGB32))
                << int(code);
        }
}

} // namespace
