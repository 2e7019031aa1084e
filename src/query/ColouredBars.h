#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tessarin {

// One bar per category, each in the colour of the group it belongs to, its
// value above it (the 新高考 组合人数: a bar per 组合 in its 类别's colour).
struct ColouredBar
{
    QString name;
    int group = 0; // index into ColouredBars::groups
    double value = 0;
    QString hover; // the bar's exact figures, shown on hover
};

struct ColouredBars
{
    QString title;
    QString measureName; // the value axis: "人数", "占比(%)"
    int decimals = 0;    // of the values shown on the bars
    // The legend, in order: the first group's bars in one colour, every
    // later group's in a second (a 新高考 exam has at most two 类别).
    QStringList groups;
    QList<ColouredBar> bars; // left to right
};

} // namespace tessarin
