/*
 * Turns prepared chart data into QChart objects and draws such charts to a painter, an image, or a
 * PNG or SVG file. buildChart picks the builder by the alternative its variant holds. The builders
 * here fill series from the data, then add axes to the chart and attach the series to them, in
 * that order, because Qt attaches a series only to an axis the chart already has. Bar, box and
 * trend series also carry their hover texts as a property, one entry per bin, group or exam. Both
 * savers set up the report font first and end in renderChart, which borrows the chart into a scene
 * of its own and then gives it back.
 */
#include "query/gui/ChartBuilder.h"

#include "query/gui/ChartParts.h"
#include "query/gui/ColouredBarChart.h"
#include "query/gui/ConversionCurveChart.h"
#include "query/gui/CountsChart.h"
#include "query/gui/EstimatesChart.h"
#include "query/gui/PointCloudChart.h"
#include "query/gui/ReadableChartLayout.h"

#include "store/FileReplace.h"
#include "ui/ChineseFont.h"
#include "ui/ReportFont.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxPlotSeries>
#include <QBoxSet>
#include <QCategoryAxis>
#include <QChart>
#include <QDir>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPercentBarSeries>
#include <QSaveFile>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QSvgGenerator>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace tessarin::charts {

namespace {

// Handed out in turn to marker and reference lines. The users index with `% 6`, so that number has
// to change together with the length of this array.
const QColor MarkerColours[] = {QColor(0xc0392b), QColor(0x27ae60), QColor(0x8e44ad),
                                QColor(0xd35400), QColor(0x2c3e50), QColor(0x16a085)};

QString groupLegend(const DistributionGroup &g)
{
    // The 'g' format with six digits prints a median without trailing zeros: 72 gives "72" and
    // 72.5 gives "72.5".
    return QStringLiteral("%1（%2 人，均值 %3，中位数 %4）")
        .arg(g.name)
        .arg(g.scored)
        .arg(number(g.mean), QString::number(g.median, 'g', 6));
}

} // namespace

QFont chartFont(qreal pointSize, bool bold)
{
    // The font the program carries first, the system's Chinese fonts behind
    // it for a character it lacks (and for the window when it is missing).
    QFont font = chineseFont();
    // Putting the carried family first makes the others fallbacks. With no carried family the list
    // from chineseFont() stays as it is.
    if (const QString carried = reportFontFamily(); !carried.isEmpty())
        font.setFamilies(QStringList{carried} + font.families());
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    // The outlines' own widths and shapes: the hinting a system chooses
    // (fontconfig's on Linux, none asked for on Windows) would move text.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QSize defaultChartSize()
{
    // Width by height in layout units; passed on to chartImage it is also the size in pixels.
    return {900, 500};
}

// Draws one bar set per group: the categories if there are some, otherwise the region and, if
// present, the overlay. Categories win over an overlay, which then affects neither the title, nor
// the unit, nor the bars.
QChart *buildDistributionChart(const Distribution &data)
{
    // A 新高考 total: one series per 类别, in head counts.
    const bool byCategory = !data.categories.isEmpty();
    QChart *chart = newChart(data.title + (data.overlay && !byCategory ? QStringLiteral("（与全片对比）") : QString()));
    // With shares, 10 of 40 students and 100 of 400 both give a bar of 25, while head counts would
    // dwarf the smaller group.
    const bool shares = data.overlay.has_value() && !byCategory; // groups of different sizes compare by share
    auto *series = new QBarSeries;
    double top = 0;
    // Pointers into `data`, not copies; they are used only within this call, while `data` is
    // alive.
    QList<const DistributionGroup *> groups;
    if (byCategory) {
        for (const DistributionGroup &g : data.categories)
            groups << &g;
    } else {
        groups << &data.region;
        if (data.overlay)
            groups << &*data.overlay;
    }
    for (const DistributionGroup *g : groups) {
        auto *set = new QBarSet(groupLegend(*g));
        QStringList hover;
        // The label is looked up by the same index as the count, so `binLabels` needs at least as
        // many entries as each group has counts.
        for (int bin = 0; bin < g->counts.size(); ++bin) {
            const double value = shares ? g->percent(bin) : g->counts[bin];
            set->append(value);
            top = std::max(top, value);
            // The hover text names both head count and share, whichever of the two the bar shows.
            hover << QStringLiteral("%1 %2分：%3 人（%4%）")
                         .arg(g->name, data.binLabels[bin])
                         .arg(g->counts[bin])
                         .arg(QString::number(g->percent(bin), 'f', 2));
        }
        set->setProperty(HoverTexts, hover);
        series->append(set);
    }
    series->setBarWidth(0.9);
    chart->addSeries(series);
    QBarCategoryAxis *x = categoryAxis(data.binLabels);
    // Leaves a tenth of headroom, so a top of 40 gives an axis to 44. The floor of 1 keeps the
    // axis from shrinking to nothing when the bins are all empty.
    QValueAxis *y =
        valueAxis(shares ? QStringLiteral("占本组人数(%)") : QStringLiteral("人数"), 0, std::max(1.0, top * 1.1));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);

    // The category axis knows only bins, so markers need a second axis in marks over the same
    // width. Ten bins of width 10 give 0 to 100, and a marker at 72 lands 72% of the way across,
    // inside the eighth bin.
    const double span = double(data.binLabels.size()) * data.binWidth;
    QValueAxis *scores = hiddenAxis(0, span);
    chart->addAxis(scores, Qt::AlignTop);
    int colour = 0;
    for (const ScoreMarker &m : data.markers) {
        // A marker outside the binned range is left out before `colour` advances, so it uses up no
        // colour.
        if (m.score < 0 || m.score > span)
            continue;
        // Ends at the axis maximum instead of at `top`, so that the line reaches beyond the
        // tallest bar. Both axes are already in the chart, as the line's series needs them to be.
        line(chart, m.label, {m.score, 0}, {m.score, y->max()}, MarkerColours[colour++ % 6], scores, y);
    }
    return chart;
}

// Draws one bar per name, or one per name and category, with the reference values as horizontal
// lines. `values` and `ranks` are read by the index of the name, so both need an entry for each
// name.
QChart *buildComparisonChart(const Comparison &data, bool valueLabels)
{
    QChart *chart = newChart(data.title);
    auto *series = new QBarSeries;
    double top = 0;
    double bottom = 0; // a change (进退步) may fall below zero
    // One set of bars, or in a 新高考 total one per 类别.
    const auto addSet = [&](const QString &legend, const QList<double> &values, const QList<int> &ranks,
                            const QString &within) {
        auto *set = new QBarSet(legend);
        QStringList hover;
        for (int i = 0; i < data.names.size(); ++i) {
            // NaN stands for no value. It is drawn as a bar of height 0, because a set needs an
            // entry at this index to stay in line with the names, and it leaves `top` and `bottom`
            // alone.
            const double v = values[i];
            set->append(std::isnan(v) ? 0.0 : v);
            top = std::max(top, std::isnan(v) ? 0.0 : v);
            bottom = std::min(bottom, std::isnan(v) ? 0.0 : v);
            // Ranks count from 1; 0 or less means unranked and gets the text for an absent result.
            // `within` puts the category before the rank, since each category has its own ranks.
            const QString place =
                ranks[i] > 0 ? QStringLiteral("%1第 %2 名").arg(within).arg(ranks[i]) : QStringLiteral("缺考：不排名");
            hover << QStringLiteral("%1 %2：%3（%4）").arg(data.names[i], legend, number(v), place);
        }
        set->setProperty(HoverTexts, hover);
        series->append(set);
        return set;
    };
    // Kept so that the label font can be set on each set once they have all been made.
    QList<QBarSet *> sets;
    // With categories present, `data.values` and `data.ranks` are not read; the loop below adds
    // the sets instead.
    if (data.categories.isEmpty())
        sets << addSet(data.measureName, data.values, data.ranks, QString());
    for (const CategoryValues &c : data.categories)
        sets << addSet(c.category + data.measureName, c.values, c.ranks, c.category);
    series->setBarWidth(0.7);
    if (valueLabels) {
        series->setLabelsVisible(true);
        for (QBarSet *set : sets)
            set->setLabelFont(chartFont(9)); // the bar's own font, not the application's
        series->setLabelsFormat(QStringLiteral("@value"));
        // Counts significant digits, not decimals: 72.4567 is shown as 72.457.
        series->setLabelsPrecision(5);
        series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        // Many narrow bars: the values stand upright above them.
        if (data.names.size() > 16)
            series->setLabelsAngle(-90);
    }
    chart->addSeries(series);
    // Done before the value axis is made, so that a reference above the tallest bar still lies on
    // the axis.
    for (const ReferenceValue &r : data.references)
        top = std::max(top, r.value);
    QBarCategoryAxis *x = categoryAxis(data.names);
    // `bottom` is 0 or negative, so scaling it moves the axis further down: -5 gives -5.6, while 0
    // stays 0 and the bars stand on the axis.
    QValueAxis *y = valueAxis(data.measureName, bottom * 1.12, std::max(1.0, top * 1.12));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    // A hidden axis from 0 to 1 lets a line drawn from 0 to 1 cross the whole plot, however many
    // names there are.
    QValueAxis *across = hiddenAxis(0, 1);
    chart->addAxis(across, Qt::AlignTop);
    int colour = 0;
    for (const ReferenceValue &r : data.references)
        line(chart, QStringLiteral("%1 %2").arg(r.name, number(r.value)), {0, r.value}, {1, r.value},
             MarkerColours[colour++ % 6], across, y);
    return chart;
}

// Draws one stacked bar per group with one set per band. The same head counts are appended in both
// modes; with `percent`, QPercentBarSeries itself scales each stack to 100.
QChart *buildBandChart(const BandStructure &data, bool percent)
{
    QChart *chart = newChart(data.title + (percent ? QStringLiteral("（百分比）") : QString()));
    // The casts give both branches of the conditional one type; pointers to two sibling classes
    // have no common type by themselves.
    QAbstractBarSeries *series = percent ? static_cast<QAbstractBarSeries *>(new QPercentBarSeries)
                                         : static_cast<QAbstractBarSeries *>(new QStackedBarSeries);
    // The height of the tallest whole stack, not of the largest single band, sets the axis in
    // head-count mode.
    int top = 0;
    for (int g = 0; g < data.groups.size(); ++g)
        top = std::max(top, data.total(g));
    for (int b = 0; b < data.bands.size(); ++b) {
        auto *set = new QBarSet(data.bands[b]);
        QStringList hover;
        for (int g = 0; g < data.groups.size(); ++g) {
            // `counts` is stored by group and then band, while a bar set holds one band over the
            // groups, so the table is read column by column here.
            const int count = data.counts[g][b];
            const int total = data.total(g);
            set->append(count);
            // A group without students has a total of 0 and shows 0.00 instead of dividing by it;
            // 15 of 60 shows 25.00.
            hover << QStringLiteral("%1 %2：%3 人（占各段合计 %4%）")
                         .arg(data.groups[g], data.bands[b])
                         .arg(count)
                         .arg(QString::number(total ? 100.0 * count / total : 0.0, 'f', 2));
        }
        set->setProperty(HoverTexts, hover);
        series->append(set);
    }
    series->setBarWidth(0.7);
    chart->addSeries(series);
    QBarCategoryAxis *x = categoryAxis(data.groups);
    QValueAxis *y = percent ? valueAxis(QStringLiteral("百分比(%)"), 0, 100)
                            : valueAxis(QStringLiteral("人数"), 0, std::max(1.0, top * 1.05));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    // More than six bands get a smaller legend font so that their entries take less room.
    if (data.bands.size() > 6)
        chart->legend()->setFont(chartFont(8));
    return chart;
}

// Draws one box per entry, and the hover text of each box is a list of one, because each box is a
// set of its own.
QChart *buildBoxPlotChart(const BoxPlot &data)
{
    QChart *chart = newChart(data.title);
    auto *series = new QBoxPlotSeries;
    series->setName(QStringLiteral("最低分、下四分位数、中位数、上四分位数、最高分"));
    QStringList names;
    for (const ScoreBox &box : data.boxes) {
        // QBoxSet takes its values by position, from lower extreme to upper extreme, so this order
        // must stay.
        auto *set = new QBoxSet(box.lowest, box.lowerQuartile, box.median, box.upperQuartile, box.highest, box.name);
        set->setProperty(HoverTexts, QStringList{QStringLiteral("%1：%2 人，最低 %3，下四分位 %4，中位数 %5，"
                                                                "上四分位 %6，最高 %7")
                                                     .arg(box.name)
                                                     .arg(box.count)
                                                     .arg(box.lowest)
                                                     .arg(box.lowerQuartile)
                                                     .arg(box.median)
                                                     .arg(box.upperQuartile)
                                                     .arg(box.highest)});
        series->append(set);
        names << box.name;
    }
    series->setBoxWidth(0.5);
    chart->addSeries(series);
    QBarCategoryAxis *x = categoryAxis(names);
    // The axis runs to full marks, not to the highest score, so the height of a box shows how it
    // stands against the marks attainable.
    QValueAxis *y = valueAxis(QStringLiteral("分数"), 0, std::max(1.0, data.fullMarks));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    return chart;
}

// Draws each series as one or more lines over the exams, with exam number e at x = e. Ranks get a
// reversed axis with whole-number steps; other measures get a plain one.
QChart *buildTrendChart(const Trend &data)
{
    QChart *chart = newChart(data.title);
    const int exams = int(data.exams.size());
    auto *x = new QCategoryAxis;
    // Places each label at its own value, under the points of that exam; by default a category
    // axis centres it between two limits.
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x->setLabelsFont(chartFont(8.5));
    x->setTruncateLabels(false);
    // Has to lie below the first category's value, which is 0.
    x->setStartValue(-0.5);
    for (int e = 0; e < exams; ++e)
        x->append(data.exams[e], e);
    // Leaves 0.4 free on both sides: five exams give -0.4 to 4.4. With one exam or none the upper
    // end stays at 0.4, so the range keeps a width.
    x->setRange(-0.4, std::max(0.4, exams - 0.6));
    x->setGridLineVisible(false);
    if (!data.note.isEmpty()) {
        x->setTitleText(data.note);
        x->setTitleFont(chartFont(8.5));
    }
    // Starting from inverted infinities lets the first real value set both bounds. If `low` is
    // still infinite after the loop there was no value, and both become 0.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const TrendSeries &s : data.series) {
        for (const double v : s.values) {
            if (!std::isnan(v)) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
    }
    if (!std::isfinite(low))
        low = high = 0;
    QValueAxis *y = nullptr;
    if (data.lowerIsBetter) {
        // Ranks run downwards from 1 (no rank 0), labelled at whole steps.
        const double pad = std::max(0.5, (high - low) * 0.08);
        y = valueAxis(data.measureName, 0, 1);
        y->setRange(std::max(0.5, low - pad), high + pad);
        // Aims at about six steps and takes the first listed step that is large enough. Ranks 1 to
        // 51 give a pad of 4, an axis from 0.5 to 55, a rough step of about 9.1 and so a step of
        // 10. Beyond the list, 5000 stays.
        const double rough = (high + pad - std::max(0.5, low - pad)) / 6;
        double step = 1;
        for (const double candidate : {1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0}) {
            step = candidate;
            if (candidate >= rough)
                break;
        }
        y->setTickType(QValueAxis::TicksDynamic);
        // Anchoring at 0 puts the ticks on multiples of the step (10, 20, 30), not on offsets from
        // the padded lower end.
        y->setTickAnchor(0);
        y->setTickInterval(step);
        y->setReverse(true);
    } else {
        // The pad is at least 1, so a flat series at 70 still gets an axis, from 69 to 71.
        const double pad = std::max(1.0, (high - low) * 0.08);
        y = valueAxis(data.measureName, low - pad, high + pad);
        y->setLabelFormat(QStringLiteral("%.1f"));
    }
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);

    const QColor palette[] = {QColor(0x2c3e50), QColor(0xc0392b), QColor(0x2980b9), QColor(0x27ae60),
                              QColor(0x8e44ad), QColor(0xd35400), QColor(0x16a085), QColor(0x7f8c8d),
                              QColor(0xf1c40f), QColor(0xe84393), QColor(0x6c5ce7)};
    const qsizetype colours = qsizetype(std::size(palette));
    for (qsizetype i = 0; i < data.series.size(); ++i) {
        const TrendSeries &s = data.series[i];
        // Holds one entry per exam, gaps included, and each run below gets the whole list. The
        // entry for a point is therefore found by its x value, not by its place within the run.
        QStringList hover;
        for (int e = 0; e < exams; ++e) {
            // A series with fewer values than exams reads as NaN past its end, the same as a gap.
            const double v = s.values.value(e, std::nan(""));
            hover << QStringLiteral("%1 %2 %3：%4")
                         .arg(data.exams[e], s.name, data.measureName,
                              std::isnan(v) ? QStringLiteral("无")
                                            : (data.lowerIsBetter ? QStringLiteral("第 %1 名").arg(v) : number(v)));
        }
        QPen pen(palette[i % colours]);
        pen.setWidthF(i == 0 ? 3 : 2); // the first series (总分) stands out
        // A gap breaks the line: each run of values is a line of its own, the
        // first one carrying the series' name in the legend.
        bool named = false;
        // The line now being extended, or null after a gap. Values 70, NaN, 75, 80 make two lines:
        // one with the single point (0, 70), one with (2, 75) and (3, 80).
        QLineSeries *run = nullptr;
        // The extra turn at `e == exams` counts as a gap and closes the last run.
        for (int e = 0; e <= exams; ++e) {
            const double v = e < exams ? s.values.value(e, std::nan("")) : std::nan("");
            if (std::isnan(v)) {
                run = nullptr;
                continue;
            }
            if (!run) {
                run = new QLineSeries;
                run->setName(s.name);
                run->setPen(pen);
                // A run of one value has no line segment, so without its point it would not show.
                run->setPointsVisible(true);
                run->setProperty(HoverTexts, hover);
                // The series has to be in the chart before its axes can be attached and before the
                // legend has a marker for it.
                chart->addSeries(run);
                run->attachAxis(x);
                run->attachAxis(y);
                const QList<QLegendMarker *> markers = chart->legend()->markers(run);
                for (QLegendMarker *m : markers)
                    m->setVisible(!named);
                named = true;
            }
            run->append(e, v);
        }
    }
    return chart;
}

// Draws labelled points, with guide lines at the given x and y values that span the data ranges.
// Guides are added first and have no name.
QChart *buildScatterChart(const Scatter &data)
{
    QChart *chart = newChart(data.title);
    auto *layout = ReadableChartLayout::of(chart);
    const auto [x, y] = addPointAxes(chart, data.xName, data.xLow, data.xHigh, data.yName, data.yLow, data.yHigh, 0.1);
    for (const double g : data.xGuides)
        line(chart, QString(), {g, data.yLow}, {g, data.yHigh}, QColor(0x95a5a6), x, y);
    for (const double g : data.yGuides)
        line(chart, QString(), {data.xLow, g}, {data.xHigh, g}, QColor(0x95a5a6), x, y);
    // A series per point, so that each carries its own label.
    for (const ScatterPoint &p : data.points) {
        auto *series = new QScatterSeries;
        series->setName(p.label);
        series->setMarkerSize(9);
        series->setColor(QColor(0x2980b9));
        series->setBorderColor(QColor(0x2980b9));
        series->append(p.x, p.y);
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
        // Drawn by the chart's layout, which keeps labels of near points apart.
        auto *label = new QGraphicsSimpleTextItem(p.label, chart);
        label->setFont(chartFont(8));
        label->setZValue(100);
        label->setData(0, QStringLiteral("pointLabel"));
        layout->addPointLabel(series, label);
    }
    // With a series per point the legend would list each point again, which the labels already do.
    chart->legend()->setVisible(false);
    return chart;
}

// Draws one bar set per series over shared categories. A NaN, or a list shorter than the
// categories, gives a bar of height 0, so the sets stay aligned by index.
QChart *buildGroupedBarChart(const GroupedBars &data)
{
    QChart *chart = newChart(data.title);
    auto *series = new QBarSeries;
    double top = 0;
    for (const BarSeriesValues &s : data.series) {
        auto *set = new QBarSet(s.name);
        QStringList hover;
        for (int i = 0; i < data.categories.size(); ++i) {
            const double v = s.values.value(i, std::nan(""));
            set->append(std::isnan(v) ? 0.0 : v);
            top = std::max(top, std::isnan(v) ? 0.0 : v);
            hover << QStringLiteral("%1 %2 %3：%4").arg(data.categories[i], s.name, data.measureName, number(v));
        }
        set->setProperty(HoverTexts, hover);
        series->append(set);
    }
    series->setBarWidth(0.8);
    chart->addSeries(series);
    QBarCategoryAxis *x = categoryAxis(data.categories);
    QValueAxis *y = valueAxis(data.measureName, 0, std::max(1.0, top * 1.08));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    return chart;
}

// `percent` reaches only the band chart and `valueLabels` only the comparison chart; the other
// kinds ignore both.
QChart *buildChart(const ReportChart &data, bool percent, bool valueLabels)
{
    if (const auto *c = std::get_if<ColouredBars>(&data))
        return buildColouredBarChart(*c);
    if (const auto *s = std::get_if<Scatter>(&data))
        return buildScatterChart(*s);
    if (const auto *p = std::get_if<PointCloud>(&data))
        return buildPointCloudChart(*p);
    if (const auto *e = std::get_if<RankedEstimates>(&data))
        return buildEstimatesChart(*e);
    if (const auto *sc = std::get_if<ShadedCounts>(&data))
        return buildShadedCountsChart(*sc);
    if (const auto *g = std::get_if<GroupedBars>(&data))
        return buildGroupedBarChart(*g);
    if (const auto *v = std::get_if<ConversionCurve>(&data))
        return buildConversionCurveChart(*v);
    if (const auto *t = std::get_if<Trend>(&data))
        return buildTrendChart(*t);
    if (const auto *d = std::get_if<Distribution>(&data))
        return buildDistributionChart(*d);
    if (const auto *c = std::get_if<Comparison>(&data))
        return buildComparisonChart(*c, valueLabels);
    if (const auto *b = std::get_if<BoxPlot>(&data))
        return buildBoxPlotChart(*b);
    // The last alternative is taken without a test. An alternative added to ReportChart without a
    // branch above would end here, and std::get would throw.
    return buildBandChart(std::get<BandStructure>(data), percent);
}

// Draws the chart laid out at `layoutSize` and scaled into `target`. An item belongs to one scene
// at a time, so a chart that is on show is taken out of its scene and put back afterwards.
void renderChart(QChart *chart, QPainter *painter, const QRectF &target, const QSize &layoutSize)
{
    QGraphicsScene scene;
    // Read before the chart leaves its scene, because removing an item from a scene also detaches
    // it from its parent.
    QGraphicsItem *previousParent = chart->parentItem();
    QGraphicsScene *previousScene = chart->scene();
    if (previousScene)
        previousScene->removeItem(chart);
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), layoutSize));
    // Axes that thinned their ticks for this size lay out again before drawing.
    if (chart->layout())
        chart->layout()->activate();
    scene.setSceneRect(QRectF(QPointF(0, 0), layoutSize));
    // Scales evenly: a 900 by 500 layout in an 1800 by 1200 target is drawn at 1800 by 1000, and
    // the rest of the target stays untouched.
    scene.render(painter, target, scene.sceneRect(), Qt::KeepAspectRatio);
    // Must come before `scene` goes out of scope, since a scene deletes the items it still holds
    // and would take the caller's chart with it.
    scene.removeItem(chart);
    if (previousScene) {
        previousScene->addItem(chart);
        chart->setParentItem(previousParent);
    }
}

// Uses `size` both as layout and as target, so one layout unit is one pixel and a larger size
// gives more room, not larger text.
QImage chartImage(QChart *chart, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the background has to be filled before painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    renderChart(chart, &painter, QRectF(QPointF(0, 0), size), size);
    return image;
}

// Stops with the font's own error before touching the file if the report font cannot be set up.
Status saveChartPng(QChart *chart, const QString &path, const QSize &size)
{
    if (Status s = useReportFont(); !s)
        return s;
    // QSaveFile writes to a temporary file and replaces `path` on commit, so a failure before that
    // leaves an existing picture as it was.
    QSaveFile file(path);
    // The order matters: the chart is drawn only once the file is open, and the commit runs only
    // if the PNG was written.
    if (!file.open(QIODevice::WriteOnly) || !chartImage(chart, size).save(&file, "PNG") || !file.commit())
        return Status::failure(QStringLiteral("图片“%1”不能保存：%2")
                                   .arg(QDir::toNativeSeparators(path), saveFailureReason(path, file.errorString())));
    return Status::success();
}

// Follows the same steps as saveChartPng, but paints the chart as vector drawing commands, with
// `title` stored in the document.
Status saveChartSvg(QChart *chart, const QString &path, const QString &title, const QSize &size)
{
    if (Status s = useReportFont(); !s)
        return s;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(
            QStringLiteral("图片“%1”不能保存：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    {
        // The inner block ends the painter, and then the generator, before the commit. The
        // generator writes the document out when painting ends, so an earlier commit would miss
        // it.
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        // A view box equal to the size makes one drawing unit one layout unit.
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(title);
        QPainter painter(&svg);
        renderChart(chart, &painter, QRectF(QPointF(0, 0), size), size);
    }
    if (!file.commit())
        return Status::failure(QStringLiteral("图片“%1”不能保存：%2")
                                   .arg(QDir::toNativeSeparators(path), saveFailureReason(path, file.errorString())));
    return Status::success();
}

} // namespace tessarin::charts
