#pragma once

#include <QList>
#include <QString>

namespace tessarin {

// A converted score against the raw score it was converted from (the 新高考
// 赋分对照): one point per distinct raw score, and the raw ranges of the
// grades so that their borders can be marked.
struct ConversionPoint
{
    double raw = 0;
    double converted = 0;
    QString grade;
    int students = 0; // who have this raw score
};

struct ConversionGrade
{
    QString grade;
    double rawLow = 0, rawHigh = 0; // the lowest and highest raw score in it
};

struct ConversionCurve
{
    QString title;
    QString xName, yName;
    double xHigh = 100;            // the raw axis runs from 0 (full marks)
    double yLow = 0, yHigh = 100;  // the converted axis
    QList<ConversionPoint> points; // by raw score, lowest first
    QList<ConversionGrade> grades; // the grades that hold someone, top grade first
};

} // namespace tessarin
