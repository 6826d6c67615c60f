#include "app/controls/BgrColor.h"
#include "app/controls/EGauge.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace qolt;

TEST(Gauge, FilledShareRoundsHalvesToEven)
{
    const struct {
        int min, max, progress, boxes;
        int filled, percent;
    } cases[] = {
        {0, 100, 50, 20, 10, 50},
        {0, 100, 52, 20, 10, 52},   // 10.4 boxes
        {10, 20, 15, 20, 10, 50},   // half of the boxes
        {0, 100, 5, 10, 0, 5},      // 0.5 box -> 0
        {0, 100, 15, 10, 2, 15},    // 1.5 -> 2
        {0, 100, 25, 10, 2, 25},    // 2.5 -> 2
        {0, 100, 35, 10, 4, 35},    // 3.5 -> 4
        {0, 200, 1, 20, 0, 0},      // 0.5 % -> 0
        {0, 200, 3, 20, 0, 2},      // 1.5 % -> 2
        {0, 200, 5, 20, 0, 2},      // 2.5 % -> 2
        {0, 100, 100, 20, 20, 100},
    };
    for (const auto& c : cases) {
        TEvGauge g;
        g.setMaxValue(c.max);
        g.setMinValue(c.min);
        g.setBoxNumber(c.boxes);
        g.setProgress(c.progress);
        EXPECT_EQ(g.filledBoxes(), c.filled) << c.min << ".." << c.max << " @" << c.progress;
        EXPECT_EQ(g.percent(), c.percent) << c.min << ".." << c.max << " @" << c.progress;
    }
    TEvGauge g;
    g.setProgress(52);
    EXPECT_EQ(g.percentText(), "52%");
    EXPECT_EQ(roundHalfEven(-5, 10), 0);
    EXPECT_EQ(roundHalfEven(-15, 10), -2);
}

TEST(Gauge, OutOfRangeValuesAreIgnored)
{
    TEvGauge g;
    g.setAutoSize(false);
    g.setBoxNumber(1);
    g.setBoxNumber(101);
    g.setBoxSpace(0);
    g.setBoxSpace(11);
    g.setMargin(10);
    EXPECT_EQ(g.BoxNumber(), 20);
    EXPECT_EQ(g.BoxSpace(), 1);
    EXPECT_EQ(g.Margin(), 1);

    g.setProgress(150);
    EXPECT_EQ(g.Progress(), 100);
    g.setMinValue(100);
    EXPECT_EQ(g.MinValue(), 0);
    g.Initialize(200, 300);
    EXPECT_EQ(g.MinValue(), 0) << "the new minimum is not below the old maximum";
    EXPECT_EQ(g.MaxValue(), 300);
    EXPECT_EQ(g.Progress(), 0);
    g.Add(30);
    EXPECT_EQ(g.Progress(), 30);
}

TEST(Gauge, AutoSizeFitsTheBoxesAndBarPaintsItsShare)
{
    TEvGauge g; // 200 wide, lowered bevel, margin 1: inset 2
    EXPECT_EQ(g.inset(), 2);
    // w = 200 - 4 - 19 = 177, box width ceil(177/20) = 9, width 9*20 + 4 + 19 = 203
    EXPECT_EQ(g.boxWidth(), 9);
    EXPECT_EQ(g.width(), 203);

    TEvGauge bar;
    bar.setAutoSize(false);
    bar.setGaugeStyle(TEvGauge::gsBar);
    bar.setBevelStyle(TEvGauge::bvNone);
    bar.setMargin(0);
    bar.setColor(Qt::black);
    bar.setBoxColor(colorFromBgr(bgr::LightGreen));
    bar.resize(100, 4);
    bar.setProgress(25);
    QImage img(bar.size(), QImage::Format_RGB32);
    bar.render(&img);
    EXPECT_EQ(QColor(img.pixel(24, 1)), QColor(128, 255, 0));
    EXPECT_EQ(QColor(img.pixel(25, 1)), QColor(Qt::black));
}

TEST(Gauge, ColoursAreBlueGreenRed)
{
    EXPECT_EQ(colorFromBgr(bgr::Navy), QColor(0, 0, 128));
    EXPECT_EQ(colorFromBgr(bgr::LightGreen), QColor(0x80, 0xFF, 0x00));
    EXPECT_EQ(colorFromBgr(bgr::FreeGrid), QColor(0xEF, 0xEF, 0xE6));
}
