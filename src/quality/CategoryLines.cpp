/*
 * Lists, sets and removes the score lines of each 类别 in Lbfsxb. Typed texts are checked here and
 * turned into whole tenths of a point; setting and removing then both go through setCategoryLine,
 * which gets a score for the one and nullopt for the other.
 */
#include "quality/CategoryLines.h"

#include "gaokao/GaokaoSettings.h"
#include "store/Database.h"
#include "store/RecordSet.h"

#include <QRegularExpression>

#include <cmath>

namespace tessarin {

Status listCategoryLines(Database &db, RecordSet *rows)
{
    *rows = RecordSet({QStringLiteral("类别"), QStringLiteral("线名"), QStringLiteral("分数")});
    // An exam without the table is no error: the caller gets the headings and no rows.
    if (!db.tableExists(QStringLiteral("Lbfsxb")))
        return Status::success();
    return db.query(QStringLiteral("SELECT 类别, 线名, 分数 FROM Lbfsxb ORDER BY rowid"), {}, rows);
}

Status categoryChoices(Database &db, QStringList *categories)
{
    GaokaoSettings settings;
    if (Status s = loadGaokaoSettings(db, &settings); !s)
        return s;
    *categories = settings.mode == GaokaoMode::Off ? QStringList() : settings.categories();
    return Status::success();
}

Status storeCategoryLine(Database &db, const QString &category, const QString &name, const QString &score)
{
    const QString text = score.trimmed();
    if (name.trimmed().isEmpty())
        return Status::failure(QStringLiteral("分数线名称不能为空！"));
    if (text.isEmpty())
        return Status::failure(QStringLiteral("分数线不能为空！"));
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,4}(\\.[0-9])?$"));
    if (!number.match(text).hasMatch())
        return Status::failure(QStringLiteral("分数线只能是数字，最多一位小数！"));
    // Rounding takes up what binary fractions may leave: "86.5" becomes 865. The pattern lets
    // through 0 and up to 9999.9, so the range is checked on the tenths: 1000 gives 10000 and
    // passes, 1000.1 gives 10001 and fails.
    const qint64 tenths = qint64(std::llround(text.toDouble() * 10));
    if (tenths <= 0 || tenths > 10000)
        return Status::failure(QStringLiteral("分数线必须大于0分，且不能大于1000分！"));
    return setCategoryLine(db, category, name.trimmed(), tenths);
}

Status deleteCategoryLine(Database &db, const QString &category, const QString &name)
{
    return setCategoryLine(db, category, name, std::nullopt);
}

QString categoryLinesNote()
{
    return QStringLiteral(
        "新高考考试：上线与临界生按各类别的分数线统计，每名学生只比较本类别（物理类、历史类）的分数线，"
        "总分为新高考总分；这里设置的是类别分数线（类别分数线表），统一分数线不再使用。"
        "修改分数线后，请重新分析“质量分析指标”。");
}

} // namespace tessarin
