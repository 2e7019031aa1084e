// Malformed workbooks: damaged, empty, random and zip-bomb-like files are
// refused with a message, never crash a reader and never touch the database.
// The random mutations are bounded and seeded, so a failure repeats.
#include "exchange/Workbook.h"
#include "exchange/WorkbookImport.h"
#include "store/SubjectSchema.h"

#include "TestData.h"
#include "WorkbookFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// A failed open is only recorded by EXPECT_TRUE and does not leave the function, so the caller
// then gets an empty array and goes on with it.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Opens and reads every sheet; true when everything read. A refusal must
// come with a message.
bool readEverything(const QString &path)
{
    // A refused open ends the function at once, since there is no sheet list to walk. A refused
    // sheet only clears the result, and the loop still reads the sheets after it.
    std::unique_ptr<WorkbookReader> reader;
    Status s = openWorkbook(path, &reader);
    if (!s) {
        EXPECT_FALSE(s.message().isEmpty());
        return false;
    }
    bool all = true;
    for (int i = 0; i < reader->sheetNames().size(); ++i) {
        SheetData sheet;
        s = reader->readSheet(i, &sheet);
        if (!s) {
            EXPECT_FALSE(s.message().isEmpty());
            all = false;
        }
    }
    return all;
}

// Fills row 0 with five headings and rows 1 to 5 with a school and a score only, so the seed also
// has gaps in columns 1 to 3. The bytes are read back after save(), from the file the writer made.
QByteArray seedWorkbook(const QString &dir, WorkbookFormat format)
{
    const QString path = dir + (format == WorkbookFormat::Xls ? "/seed.xls" : "/seed.xlsx");
    auto w = createWorkbookWriter(path, format);
    EXPECT_TRUE(w->addSheet(QStringLiteral("分数录入表")).ok());
    const QStringList header{QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("考号"),
                             QStringLiteral("姓名"), QStringLiteral("语文")};
    for (int c = 0; c < header.size(); ++c)
        EXPECT_TRUE(w->writeText(0, c, header[c]).ok());
    // The scores follow the row index: row 1 holds 81 and row 5 holds 85.
    for (int r = 1; r < 6; ++r) {
        EXPECT_TRUE(w->writeText(r, 0, QStringLiteral("一中")).ok());
        EXPECT_TRUE(w->writeNumber(r, 4, 80 + r).ok());
    }
    EXPECT_TRUE(w->addSheet(QStringLiteral("第二")).ok());
    EXPECT_TRUE(w->writeText(0, 0, QStringLiteral("x")).ok());
    EXPECT_TRUE(w->save().ok());
    return readAll(path);
}

// The data comes by value, so the caller's seed stays intact for the next mutant. The generator
// comes by reference, so successive calls continue one sequence and differ from each other.
QByteArray mutate(QByteArray data, std::mt19937 &random)
{
    std::uniform_int_distribution<int> kind(0, 3);
    // Gives 1 to 8 edits. The loop ends early once a cut has left nothing, which also keeps the
    // modulo by data.size() below from dividing by zero.
    const int edits = 1 + int(random() % 8);
    for (int e = 0; e < edits && !data.isEmpty(); ++e) {
        // The position is that of an existing byte: a size of 100 gives 0 to 99. A cut therefore
        // removes at least one byte, and a cut at 0 empties the data.
        const qsizetype at = qsizetype(random() % quint32(data.size()));
        switch (kind(random)) {
        case 0: // flip bits
            // The shift sets a single bit, so exactly one bit changes: with a shift of 3, '0'
            // (0x30) becomes '8' (0x38).
            data[at] = char(data[at] ^ char(1 << (random() % 8)));
            break;
        case 1: // an interesting value
            // The explicit length 8 is needed because the literal starts with a zero byte; taken
            // as a C string it would be empty and at() would run out of range.
            data[at] = char(QByteArray("\x00\xFF\x7F\x80\x01<>\"", 8).at(random() % 8));
            break;
        case 2: // cut
            data.truncate(at);
            break;
        case 3: // insert
            // Inserts one random byte repeated 1 to 16 times, which shifts what follows and so
            // upsets stored offsets and lengths.
            data.insert(at, QByteArray(1 + int(random() % 16), char(random())));
            break;
        }
    }
    return data;
}

TEST(WorkbookFuzz, RandomMutationsOfBothFormats)
{
    QTemporaryDir dir;
    // The mutants of the .xls seed are written under this .xlsx name too.
    const QString victim = dir.filePath("mutant.xlsx");
    const QList<QByteArray> seeds{
        seedWorkbook(dir.path(), WorkbookFormat::Xls),
        seedWorkbook(dir.path(), WorkbookFormat::Xlsx),
        // Stored (uncompressed) parts put the mutations into the XML itself.
        buildXlsx({{QStringLiteral("表"), "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\">"
                                          "<is><t>b</t></is></c><c r=\"C1\"><f>1</f><v>2</v></c></row>"}},
                  "<si><r><t>学</t></r><r><t>校</t></r></si>"),
    };
    // One generator runs through all three seeds, so a mutant depends on the draws before it.
    // Adding, removing or reordering seeds changes the mutants that follow.
    std::mt19937 random(20261213);
    int refused = 0;
    int read = 0;
    for (const QByteArray &seed : seeds) {
        for (int i = 0; i < 400; ++i) {
            writeBytes(victim, mutate(seed, random));
            readEverything(victim) ? ++read : ++refused;
        }
    }
    // The two counts add up to 1200, 400 for each of three seeds. Requiring both to be above zero
    // keeps the test from passing with a reader that refuses everything or accepts everything.
    EXPECT_GT(refused, 0);
    EXPECT_GT(read, 0) << "some mutations stay readable (texts, numbers)";
}

class MalformedImport : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The order matters: the session loads its subjects from this row, the tables are built
        // from those subjects, and only then can Fszb take a row with one score column.
        ASSERT_TRUE(store.db().exec(QStringLiteral("INSERT INTO Kmszb VALUES (1,'语文',150,128,90)")).ok());
        ASSERT_TRUE(store.session().loadSubjects().ok());
        ASSERT_TRUE(buildSubjectTables(store.db(), store.session().subjects()).ok());
        ASSERT_TRUE(store.db().exec(QStringLiteral("INSERT INTO Fszb VALUES ('一中','1','001','张三',90)")).ok());
    }
    TempStore store;
    QTemporaryDir dir;
};

TEST_F(MalformedImport, RefusedWithAMessageAndTheTableUntouched)
{
    const QByteArray xls = seedWorkbook(dir.path(), WorkbookFormat::Xls);
    const QByteArray xlsx = seedWorkbook(dir.path(), WorkbookFormat::Xlsx);
    std::mt19937 random(7);
    QByteArray noise(4096, '\0');
    for (char &c : noise)
        c = char(random());

    // The sheet part claims 3 GB, as a zip bomb's would.
    QList<ZipEntry> bomb = xlsxEntries({{QStringLiteral("分数录入表"), "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}});
    // Only the claimed size changes, the data stays a few bytes long. The line relies on
    // xlsxEntries() putting the sheet part last.
    bomb.last().claimedSize = 3'000'000'000LL;
    // A document type with nested entities.
    QList<ZipEntry> entities =
        xlsxEntries({{QStringLiteral("分数录入表"), "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}});
    // Entity b stands for four times the ten letters of a, 40 characters in all, so this case must
    // fail although its expansion is small.
    entities.last().data =
        "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&b;</t></is></c></row>"
        "</sheetData></worksheet>";
    // A reference far outside any grid, and a shared string that does not exist.
    const QByteArray outside =
        buildXlsx({{QStringLiteral("分数录入表"), "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"}});
    // The string table has one entry, index 0, and the cell asks for index 7.
    const QByteArray noString = buildXlsx(
        {{QStringLiteral("分数录入表"), "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>"}}, "<si><t>a</t></si>");

    const QList<QPair<const char *, QByteArray>> cases{
        {"empty", QByteArray()},
        {"truncated xls", xls.left(xls.size() / 2)},
        {"truncated xlsx", xlsx.left(xlsx.size() / 2)},
        {"random bytes", noise},
        {"random bytes after the zip magic", QByteArray("PK\x03\x04", 4) + noise},
        {"random bytes after the compound-file magic", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + noise},
        {"zip bomb", buildZip(bomb)},
        {"entities", buildZip(entities)},
        {"reference outside the grid", outside},
        {"missing shared string", noString},
    };
    for (const auto &[label, bytes] : cases) {
        SCOPED_TRACE(label);
        const QString path = dir.filePath("bad.xlsx");
        writeBytes(path, bytes);
        ImportRequest request;
        request.table = ImportTable::Scores;
        request.workbookPath = path;
        request.sheetName = QStringLiteral("分数录入表");
        // Replace is the answer that would drop the old row, so finding 001 afterwards shows that
        // the failed import left no trace even with permission to clear the table.
        request.askReplace = [] { return ReplaceAnswer::Replace; };
        const ImportResult r = importWorksheet(store.session(), request);
        EXPECT_EQ(r.outcome, ImportResult::Outcome::Failed);
        // This has to stop the test, because first() below needs a non-empty list.
        ASSERT_EQ(r.messages.size(), 1);
        EXPECT_TRUE(r.messages.first().error);
        EXPECT_TRUE(r.messages.first().text.startsWith(QStringLiteral("出错了！")));
        EXPECT_EQ(columnTexts(store.db(), QStringLiteral("SELECT 考号 FROM Fszb")), QStringList{QStringLiteral("001")});
    }
}

} // namespace
