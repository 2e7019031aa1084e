/*
 * Writes a workbook that a user can fill in and import again. The subject, its items and the
 * students are read and checked first, then both sheets are written from them, and save() comes
 * last. A failure at an earlier step returns its Status without reaching save().
 */
#include "items/ItemTemplate.h"

#include "exchange/Workbook.h"
#include "items/ItemSettings.h"
#include "store/Database.h"
#include "store/Subjects.h"

#include <algorithm>

namespace tessarin {

Status writeItemTemplate(Database &db, const QString &subject, const QString &path)
{
    SubjectList subjects;
    if (Status s = loadSubjects(db, &subjects); !s)
        return s;
    if (std::none_of(subjects.begin(), subjects.end(), [&](const Subject &s) { return s.name == subject; }))
        return Status::failure(QStringLiteral("科目“%1”不在科目设置表中！").arg(subject));
    ItemSettingList items;
    if (Status s = loadItemSettings(db, subject, &items); !s)
        return s;
    RecordSet students;
    // Without the student table the record set stays empty, and the score sheet gets its header
    // row only.
    if (db.tableExists(QStringLiteral("Fszb"))) {
        if (Status s =
                db.query(QStringLiteral("SELECT 考号, 学校, 班级, 姓名 FROM Fszb ORDER BY rowid"), {}, &students);
            !s)
            return s;
    }
    const WorkbookFormat format = formatForPath(path);
    // An .xls sheet holds 65536 rows and the header takes one, so 65535 students still fit.
    if (format == WorkbookFormat::Xls && students.rowCount() + 1 > 65536)
        return Status::failure(QStringLiteral("学生超过 65535 人，请保存为 .xlsx 工作簿！"));
    std::unique_ptr<WorkbookWriter> writer = createWorkbookWriter(path, format);
    // These titles must stay equal to those readItemSettingsSheet() accepts, or the import would
    // refuse the template.
    const QStringList settingColumns{QStringLiteral("题号"), QStringLiteral("满分"),   QStringLiteral("题型"),
                                     QStringLiteral("答案"), QStringLiteral("漏选分"), QStringLiteral("知识点")};
    if (Status s = writer->addSheet(itemSettingsSheetName()); !s)
        return s;
    for (int c = 0; c < settingColumns.size(); ++c) {
        if (Status s = writer->writeText(0, c, settingColumns[c]); !s)
            return s;
    }
    for (int r = 0; r < items.size(); ++r) {
        const ItemSetting &item = items[r];
        // The number is written as text so that one like "01" keeps its zero. The writes below run
        // only while `s` is still good, so the first failure is the one returned.
        Status s = writer->writeText(r + 1, 0, item.number);
        if (s)
            s = writer->writeNumber(r + 1, 1, item.fullTenths / 10.0);
        if (s)
            s = writer->writeText(r + 1, 2, item.objective ? objectiveTypeName() : subjectiveTypeName());
        // Missing optional values leave the cell unwritten, which the import reads as no key, no
        // partial mark or no points.
        if (s && !item.key.isEmpty())
            s = writer->writeText(r + 1, 3, item.key);
        if (s && item.partialTenths > 0)
            s = writer->writeNumber(r + 1, 4, item.partialTenths / 10.0);
        if (s && !item.points.isEmpty())
            s = writer->writeText(r + 1, 5, item.points.join(pointSeparator()));
        if (!s)
            return s;
    }
    if (Status s = writer->addSheet(itemScoresSheetName()); !s)
        return s;
    // Four student columns come first, so item i stands in column i + 4, in the same order as on
    // the settings sheet.
    QStringList header{QStringLiteral("考号"), QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("姓名")};
    for (const ItemSetting &item : items)
        header << item.number;
    for (int c = 0; c < header.size(); ++c) {
        if (Status s = writer->writeText(0, c, header[c]); !s)
            return s;
    }
    for (int r = 0; r < students.rowCount(); ++r) {
        for (int c = 0; c < 4; ++c) {
            const QString text = students.text(r, c);
            if (text.isEmpty())
                continue;
            // Written as text, so a 考号 with leading zeros is kept as it is.
            if (Status s = writer->writeText(r + 1, c, text); !s)
                return s;
        }
    }
    return writer->save();
}

} // namespace tessarin
