// .xlsx reading: the zip archive through libzip, each XML part streamed
// through expat, so that a large sheet is never held as text in memory.
#include "exchange/WorkbookFormats.h"
#include "platform/LibraryPaths.h"
#include "platform/QtPaths.h"

#include <QDir>
#include <QHash>

#include <expat.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

namespace tessarin {

namespace {

// Opens an .xlsx package, finds its worksheets and turns their XML into rows of cells. XlsxReader
// follows the relationships from package to workbook to sheets when opening, and parses a sheet
// when it is asked for, loading the shared strings before the first one. ZipArchive inflates a
// part and drives expat, which calls an XmlHandler subclass made for that kind of part. A handler
// reports bad content through `error` and a receiver's failure through `halt`, and either one ends
// the parse. Names are compared without their namespace prefix, since the parser leaves prefixes
// in place.
const char *localName(const char *name)
{
    const char *colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// Compares the whole local name, case included: "x:sheet" matches "sheet", but "sheets" does not.
bool is(const char *name, const char *local)
{
    return std::strcmp(localName(name), local) == 0;
}

// The value of the attribute with this local name (any prefix), or null.
const char *attribute(const char **attrs, const char *local, bool prefixed = false)
{
    // expat passes names and values alternately, ended by a null. The returned pointer belongs to
    // the parser and is good only during the callback, so callers copy what they keep.
    for (int i = 0; attrs[i]; i += 2) {
        const char *name = attrs[i];
        // Lets a caller ask for r:id without being handed a plain id on the same element.
        if (prefixed && !std::strchr(name, ':'))
            continue;
        if (std::strcmp(localName(name), local) == 0)
            return attrs[i + 1];
    }
    return nullptr;
}

// Receives the events of one XML part.
class XmlHandler
{
  public:
    virtual ~XmlHandler() = default;
    virtual void start(const char *name, const char **attrs) = 0;
    virtual void end(const char *name) = 0;
    virtual void text(const char *, int) {}
    // A Status tests true on success, so a set `halt` means the receiver failed.
    bool stopped() const { return !error.isEmpty() || !halt; }
    // A problem found in the content; parsing stops at once.
    QString error;
    // A failure of whoever receives the content (a sheet's rows); parsing
    // stops at once and the part's read returns it as it is.
    Status halt;
};

// Owns the libzip handle. open() must have succeeded before has() or parse() is called, as both
// use the handle unchecked.
class ZipArchive
{
  public:
    ~ZipArchive()
    {
        // The archive is only read, so it is closed by discarding, with nothing to write back.
        if (m_zip)
            zip_discard(m_zip);
    }

    Status open(const QString &path)
    {
        int code = 0;
        // Without the whole-archive consistency check: some writers leave
        // bytes after the central directory, which every other reader
        // accepts. Each part is still checked as it is read (its claimed
        // size, its inflated length, its checksum).
        m_zip = openArchive(path, &code);
        if (!m_zip) {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            const QString detail = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            return Status::failure(
                damagedWorkbookMessage(path, QStringLiteral("压缩包已损坏或不完整（%1）").arg(detail)));
        }
        m_path = path;
        return Status::success();
    }

    bool has(const QString &entry) const { return locate(entry) >= 0; }

    // Inflates the part in chunks and parses each as it comes; `progress`
    // hears the share of the part inflated after each chunk.
    Status parse(const QString &entry, XmlHandler &handler, const ReadProgress &progress = {}) const
    {
        const zip_int64_t index = locate(entry);
        if (index < 0)
            return damaged(QStringLiteral("缺少部件 %1").arg(entry));
        zip_stat_t st;
        zip_stat_init(&st);
        // The size has to be known, because it is the ceiling for the inflated data below.
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return damaged(QStringLiteral("部件 %1 无法读取").arg(entry));
        // Refuses a part by its claimed size before anything is inflated.
        if (st.size > zip_uint64_t(kMaxPartBytes))
            return damaged(
                QStringLiteral("部件 %1 声称有 %2 字节，超过了工作簿的合理大小").arg(entry).arg(quint64(st.size)));
        zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file)
            return damaged(QStringLiteral("部件 %1 无法解压").arg(entry));

        XML_Parser parser = XML_ParserCreate(nullptr);
        // The callbacks below are captureless lambdas turned into C function pointers, so what
        // they need travels through the user data. The struct lives on the stack, which suffices
        // because parsing ends within this call.
        struct Context
        {
            XmlHandler *handler;
            XML_Parser parser;
        } context{&handler, parser};
        XML_SetUserData(parser, &context);
        XML_SetElementHandler(
            parser,
            [](void *data, const XML_Char *name, const XML_Char **attrs) {
                auto *c = static_cast<Context *>(data);
                c->handler->start(name, attrs);
                // A stop that can't be resumed makes XML_Parse return an error, which the loop
                // below tells apart from bad XML. expat may still deliver a pending event
                // afterwards, such as the end of an empty element, so handlers must bear that.
                if (c->handler->stopped())
                    XML_StopParser(c->parser, XML_FALSE);
            },
            [](void *data, const XML_Char *name) {
                auto *c = static_cast<Context *>(data);
                c->handler->end(name);
                if (c->handler->stopped())
                    XML_StopParser(c->parser, XML_FALSE);
            });
        // One text may arrive in several pieces, so handlers append rather than assign.
        XML_SetCharacterDataHandler(parser, [](void *data, const XML_Char *s, int len) {
            static_cast<Context *>(data)->handler->text(s, len);
        });
        // Workbook parts never carry a document type; one that does is refused
        // before any entity in it could be expanded.
        XML_SetStartDoctypeDeclHandler(parser,
                                       [](void *data, const XML_Char *, const XML_Char *, const XML_Char *, int) {
                                           auto *c = static_cast<Context *>(data);
                                           c->handler->error = QStringLiteral("含有不允许的文档类型声明");
                                           XML_StopParser(c->parser, XML_FALSE);
                                       });

        QString problem;
        zip_uint64_t total = 0;
        char buffer[1 << 16];
        for (;;) {
            const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
            // A checksum mismatch also shows up here, when the end of the part is read.
            if (n < 0) {
                problem = QStringLiteral("部件 %1 解压失败（%2）")
                              .arg(entry, QString::fromUtf8(zip_error_strerror(zip_file_get_error(file))));
                break;
            }
            total += zip_uint64_t(n);
            // Checked before the chunk reaches the parser, so a part that inflates to more than it
            // declared is cut off early.
            if (total > st.size || total > zip_uint64_t(kMaxPartBytes)) {
                problem = QStringLiteral("部件 %1 解压后超出了它声明的大小").arg(entry);
                break;
            }
            // The empty last read passes n == 0 as the final flag, which makes expat report a
            // document that ends in the middle of an element.
            if (XML_Parse(parser, buffer, int(n), n == 0) == XML_STATUS_ERROR) {
                // The receiver's failure has its own message, so no problem is composed; it is
                // returned after the cleanup.
                if (!handler.halt)
                    break;
                // A stop asked for by a handler also looks like a parser error, so the handler's
                // message comes first and expat's is used only when there is none.
                problem = handler.error.isEmpty()
                              ? QStringLiteral("部件 %1 的 XML 有误（第 %2 行：%3）")
                                    .arg(entry)
                                    .arg(XML_GetCurrentLineNumber(parser))
                                    .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser))))
                              : QStringLiteral("部件 %1 %2").arg(entry, handler.error);
                break;
            }
            if (n == 0)
                break;
            // Called after the chunk is parsed, so rows it completed have already been handed
            // over. An empty part reports nothing, which avoids dividing by zero.
            if (progress && st.size > 0)
                progress(double(total) / double(st.size));
        }
        // Freed only now, since the messages above read their error details from the parser and
        // the open part. The early returns come before the parser exists.
        XML_ParserFree(parser);
        zip_fclose(file);
        if (!handler.halt)
            return handler.halt;
        if (!problem.isEmpty())
            return damaged(problem);
        if (!handler.error.isEmpty())
            return damaged(QStringLiteral("部件 %1 %2").arg(entry, handler.error));
        return Status::success();
    }

  private:
    zip_int64_t locate(const QString &entry) const
    {
        // Negative when absent. Case is ignored, so a relationship to sharedStrings.xml finds an
        // entry stored as SharedStrings.xml.
        return zip_name_locate(m_zip, entry.toUtf8().constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
    }
    Status damaged(const QString &detail) const { return Status::failure(damagedWorkbookMessage(m_path, detail)); }

    // The file is opened here and handed to libzip open, so that its name
    // reaches the system through the wide-character calls on Windows.
    static zip_t *openArchive(const QString &path, int *code)
    {
        std::FILE *file = platform::openFile(platform::filesystemPath(path), "rb");
        // errno is read straight away, before another call can change it, to tell a missing file
        // from one that can't be opened.
        if (!file) {
            *code = errno == ENOENT ? ZIP_ER_NOENT : ZIP_ER_OPEN;
            return nullptr;
        }
        zip_error_t error;
        zip_error_init(&error);
        // Start 0 and length -1 cover the whole file. Once created, the source owns the FILE; if
        // creation fails, it is still ours to close.
        zip_source_t *source = zip_source_filep_create(file, 0, -1, &error);
        if (!source) {
            std::fclose(file);
            *code = zip_error_code_zip(&error);
            zip_error_fini(&error);
            return nullptr;
        }
        // On success the archive takes over the source; on failure the source stays with us and
        // must be freed.
        zip_t *zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!zip) {
            zip_source_free(source); // closes the file
            *code = zip_error_code_zip(&error);
        }
        zip_error_fini(&error);
        return zip;
    }

    zip_t *m_zip = nullptr;
    QString m_path;
};

// Resolves a relationship target against the folder of the part that names it.
QString resolveTarget(const QString &sourcePart, const QString &target)
{
    QString base;
    // A leading slash means the archive root, so the folder is left out. From xl/workbook.xml,
    // "worksheets/sheet1.xml" gives xl/worksheets/sheet1.xml, and "/xl/worksheets/sheet1.xml"
    // gives the same, as empty segments are skipped.
    if (!target.startsWith(QLatin1Char('/'))) {
        const qsizetype slash = sourcePart.lastIndexOf(QLatin1Char('/'));
        base = slash >= 0 ? sourcePart.left(slash + 1) : QString();
    }
    QStringList parts;
    for (const QString &segment : (base + target).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Steps back one folder, so "../a.xml" named by xl/worksheets/sheet1.xml gives xl/a.xml.
        // At the root there is nothing to remove and the segment is ignored.
        if (segment == QLatin1String(".."))
            parts.isEmpty() ? void() : parts.removeLast();
        else if (segment != QLatin1String("."))
            parts << segment;
    }
    return parts.join(QLatin1Char('/'));
}

// The relationships part of a part: xl/workbook.xml -> xl/_rels/workbook.xml.rels
QString relationshipsPart(const QString &part)
{
    // Without a slash this is -1: the left part is then empty and the rest is the whole name, so
    // workbook.xml gives _rels/workbook.xml.rels.
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

struct Relationship
{
    QString type; // the last segment of the type URI: officeDocument, worksheet, sharedStrings
    // As written in the part; it has to go through resolveTarget with the part that named it
    // before it can be looked up.
    QString target;
};

class RelationshipsHandler : public XmlHandler
{
  public:
    QHash<QString, Relationship> byId;
    void start(const char *name, const char **attrs) override
    {
        if (!is(name, "Relationship"))
            return;
        const char *id = attribute(attrs, "Id");
        const char *type = attribute(attrs, "Type");
        const char *target = attribute(attrs, "Target");
        const char *mode = attribute(attrs, "TargetMode");
        // Incomplete entries and targets outside the package are left out, so a sheet that refers
        // to one later counts as missing.
        if (!id || !type || !target || (mode && std::strcmp(mode, "External") == 0))
            return;
        QString t = QString::fromUtf8(type);
        // Keeping the last segment makes the transitional and strict forms of the type URI compare
        // equal. A type without a slash is kept whole, and a repeated id replaces the earlier
        // entry.
        byId.insert(QString::fromUtf8(id), {t.mid(t.lastIndexOf(QLatin1Char('/')) + 1), QString::fromUtf8(target)});
    }
    void end(const char *) override {}
};

class WorkbookPartHandler : public XmlHandler
{
  public:
    struct Entry
    {
        QString name;
        QString relationshipId;
    };
    // In the workbook's own order, which sets the order of the names offered.
    QList<Entry> sheets;
    void start(const char *name, const char **attrs) override
    {
        if (!is(name, "sheet"))
            return;
        const char *sheetName = attribute(attrs, "name");
        // Must be the prefixed attribute: it is the key into the workbook's relationships.
        const char *id = attribute(attrs, "id", true);
        if (!sheetName || !id) {
            error = QStringLiteral("中工作表的名称或引用缺失");
            return;
        }
        sheets.append({QString::fromUtf8(sheetName), QString::fromUtf8(id)});
    }
    void end(const char *) override {}
};

// Shared strings, rich text included: the runs of an item are joined; the
// phonetic guide (rPh) is not part of the text.
class SharedStringsHandler : public XmlHandler
{
  public:
    // Cells refer to these by position, so nothing may be skipped or reordered.
    QList<QString> strings;
    void start(const char *name, const char **) override
    {
        const char *n = localName(name);
        if (std::strcmp(n, "si") == 0) {
            m_inItem = true;
            m_current.clear();
        } else if (std::strcmp(n, "rPh") == 0) {
            ++m_phonetic;
        } else if (std::strcmp(n, "t") == 0 && m_inItem && m_phonetic == 0) {
            m_inText = true;
        }
    }
    void end(const char *name) override
    {
        const char *n = localName(name);
        if (std::strcmp(n, "si") == 0) {
            // Appended even when empty, as leaving it out would shift the index of later strings.
            // The bytes of all runs are joined first and decoded once.
            strings.append(QString::fromUtf8(m_current));
            m_inItem = false;
        } else if (std::strcmp(n, "rPh") == 0) {
            --m_phonetic;
        } else if (std::strcmp(n, "t") == 0) {
            m_inText = false;
        }
    }
    void text(const char *s, int len) override
    {
        // Text outside a wanted t element, such as line breaks between tags, is dropped here.
        if (m_inText)
            m_current.append(s, len);
    }

  private:
    bool m_inItem = false;
    bool m_inText = false;
    int m_phonetic = 0;
    std::string m_current;
};

// "C5" -> column 2, row 4. False for anything that is not a cell reference
// inside the grid.
bool parseCellReference(const char *ref, int *row, int *column)
{
    qint64 col = 0;
    const char *p = ref;
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
        // Letters are base-26 digits from A = 1 to Z = 26, with 0x20 folding capitals to lower
        // case. "AB" is 1 * 26 + 2 = 28, so column 27 counted from zero.
        col = col * 26 + ((*p | 0x20) - 'a' + 1);
        // Tested at each letter, so a long run of letters is refused before the number can
        // overflow; the row digits below are treated alike.
        if (col > kMaxSheetColumns)
            return false;
        ++p;
    }
    qint64 r = 0;
    const char *digits = p;
    while (*p >= '0' && *p <= '9') {
        r = r * 10 + (*p - '0');
        if (r > kMaxSheetRows)
            return false;
        ++p;
    }
    // Refuses a missing column or row, row 0 and anything left over, as in "A1:B2" or "$A$1". The
    // outputs are set only after this passes.
    if (col == 0 || p == digits || *p != '\0' || r == 0)
        return false;
    *row = int(r - 1);
    *column = int(col - 1);
    return true;
}

// Accepts plain decimal digits from 0 up to and including `limit`; an empty text, a sign or a
// space is refused. `out` may be written even when false is returned: "12x" stores 12.
bool parsePositiveIndex(const char *text, qint64 limit, qint64 *out)
{
    qint64 v = 0;
    const char *p = text;
    if (!*p)
        return false;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        if (v > limit)
            return false;
        ++p;
    }
    *out = v;
    return *p == '\0';
}

// The cells of a worksheet part, handed over a row at a time as each row
// ends, in the order the part stores them.
class WorksheetHandler : public XmlHandler
{
  public:
    // Both are kept as references, so the string list and the visitor must outlive the handler.
    WorksheetHandler(const QList<QString> &strings, const RowVisitor &visit)
        : m_strings(strings)
        , m_visit(visit)
    {
    }

    void start(const char *name, const char **attrs) override
    {
        const char *n = localName(name);
        if (std::strcmp(n, "row") == 0) {
            // Must run before m_row changes, or an unfinished row would be delivered under the new
            // number. It does nothing if the row's end tag already delivered it.
            deliverRow();
            qint64 r = 0;
            if (const char *ref = attribute(attrs, "r")) {
                if (!parsePositiveIndex(ref, kMaxSheetRows, &r) || r == 0) {
                    error = QStringLiteral("中有无效的行号 %1").arg(QString::fromUtf8(ref));
                    return;
                }
                m_row = int(r - 1);
            } else {
                // A row without a number follows the one before it; the first goes from -1 to 0.
                ++m_row;
            }
            // So that a first cell without a reference lands in column 0.
            m_column = -1;
        } else if (std::strcmp(n, "c") == 0) {
            startCell(attrs);
        } else if (std::strcmp(n, "v") == 0 && m_inCell) {
            // Only v, and t inside is, feed the value; a formula's text in f is never collected.
            m_inValue = true;
            m_hasValue = true;
        } else if (std::strcmp(n, "is") == 0 && m_inCell) {
            m_inInline = true;
            m_hasValue = true;
        } else if (std::strcmp(n, "rPh") == 0) {
            ++m_phonetic;
        } else if (std::strcmp(n, "t") == 0 && m_inInline && m_phonetic == 0) {
            m_inValue = true;
        }
    }

    void end(const char *name) override
    {
        const char *n = localName(name);
        if (std::strcmp(n, "c") == 0 && m_inCell) {
            // Runs while type and value still belong to this cell. A cell refused in startCell
            // never sets m_inCell, so its end tag does not reach this.
            finishCell();
            m_inCell = false;
        } else if (std::strcmp(n, "v") == 0 || std::strcmp(n, "t") == 0) {
            m_inValue = false;
        } else if (std::strcmp(n, "is") == 0) {
            m_inInline = false;
        } else if (std::strcmp(n, "rPh") == 0) {
            --m_phonetic;
        } else if (std::strcmp(n, "row") == 0 || std::strcmp(n, "sheetData") == 0) {
            deliverRow();
        }
    }

    void text(const char *s, int len) override
    {
        if (m_inValue)
            m_value.append(s, len);
    }

    // After the part: the last row, should no element have ended it.
    Status finish()
    {
        // Call this once the part has parsed without error. The parser can no longer pass on a
        // failure from the visitor here, so `halt` is returned directly.
        deliverRow();
        return halt;
    }

  private:
    void startCell(const char **attrs)
    {
        if (m_row < 0)
            m_row = 0; // a cell outside any row element: a lax writer; take row 1
        // A cell without a reference takes the column after the previous cell: after C5 it goes to
        // column D of the row being collected.
        if (const char *ref = attribute(attrs, "r")) {
            int row = 0;
            int column = 0;
            if (!parseCellReference(ref, &row, &column)) {
                error = QStringLiteral("中有无效的单元格引用 %1").arg(QString::fromUtf8(ref));
                return;
            }
            // A cell that names another row than the one being collected
            // (a lax writer) ends that row.
            if (row != m_row)
                deliverRow();
            m_row = row;
            m_column = column;
        } else if (++m_column >= kMaxSheetColumns) {
            error = QStringLiteral("中的列超出了工作表的范围");
            return;
        }
        const char *type = attribute(attrs, "t");
        // Copied, because the attribute is gone after this callback. A missing type means a
        // number.
        m_type = type ? type : "n";
        m_inCell = true;
        m_hasValue = false;
        m_inInline = false;
        m_value.clear();
    }

    void finishCell()
    {
        Cell cell;
        // A cell with no value element, such as one that only carries formatting, stays empty and
        // is dropped below.
        if (m_hasValue) {
            if (m_type == "s") {
                qint64 index = 0;
                // With no shared strings the limit is -1, so even index 0 is refused.
                if (!parsePositiveIndex(m_value.c_str(), qint64(m_strings.size()) - 1, &index)) {
                    error = QStringLiteral("引用了不存在的共享字符串 %1").arg(QString::fromStdString(m_value));
                    return;
                }
                cell = Cell::fromText(m_strings.at(index));
            } else if (m_type == "b") {
                cell = Cell::fromBoolean(m_value == "1" || m_value == "true");
            } else if (m_type == "inlineStr" || m_type == "str" || m_type == "e" || m_type == "d") {
                // An empty inline text (or formula text) shows as an empty cell.
                if (!m_value.empty())
                    cell = Cell::fromText(QString::fromUtf8(m_value));
            } else {
                // Parsed with a point as decimal sign whatever the locale: "1.5E3" gives 1500. A
                // value that is not a number is kept as text instead of failing the sheet; unknown
                // types end up here too.
                bool ok = false;
                const double v = QByteArrayView(m_value).trimmed().toDouble(&ok);
                cell = ok ? Cell::fromNumber(v) : Cell::fromText(QString::fromUtf8(m_value));
            }
        }
        if (cell.isEmpty())
            return;
        // Grows only as far as this value and fills gaps with empty cells: a lone value in column
        // C makes three entries. Cells out of order still find their place, and a repeated column
        // keeps the later value.
        if (size_t(m_column) >= m_cells.size())
            m_cells.resize(size_t(m_column) + 1);
        m_cells[size_t(m_column)] = std::move(cell);
        m_rowHasValue = true;
    }

    // Hands the row collected so far to the visitor.
    void deliverRow()
    {
        // Rows without values are never delivered, so visitors see gaps in the row numbers. The
        // stop test keeps an event arriving after a failure from calling the visitor again.
        if (!m_rowHasValue || stopped())
            return;
        // The caller of start() or end() sees the status through stopped() and ends the parse. The
        // cells are only lent, as the vector is cleared right after.
        halt = m_visit(m_row, m_cells);
        m_cells.clear();
        m_rowHasValue = false;
    }

    const QList<QString> &m_strings;
    const RowVisitor &m_visit;
    std::vector<Cell> m_cells; // of row m_row, up to its last value
    bool m_rowHasValue = false;
    int m_row = -1;
    int m_column = -1;
    bool m_inCell = false;
    bool m_inValue = false;
    bool m_inInline = false;
    bool m_hasValue = false;
    int m_phonetic = 0;
    std::string m_type;
    std::string m_value;
};

class XlsxReader : public WorkbookReader
{
  public:
    Status open(const QString &path)
    {
        if (Status s = m_zip.open(path); !s)
            return s;
        m_path = path;
        // The package relationships name the workbook part; xl/workbook.xml is
        // where every writer puts it.
        QString workbookPart = QStringLiteral("xl/workbook.xml");
        // A package without this part falls back to the usual workbook path instead of failing.
        if (m_zip.has(QStringLiteral("_rels/.rels"))) {
            RelationshipsHandler package;
            if (Status s = m_zip.parse(QStringLiteral("_rels/.rels"), package); !s)
                return s;
            for (const Relationship &r : std::as_const(package.byId)) {
                if (r.type == QLatin1String("officeDocument"))
                    workbookPart = resolveTarget(QString(), r.target);
            }
        }
        WorkbookPartHandler workbook;
        if (Status s = m_zip.parse(workbookPart, workbook); !s)
            return s;
        RelationshipsHandler rels;
        const QString relsPart = relationshipsPart(workbookPart);
        // This part, by contrast, is required: without it no sheet could be found.
        if (Status s = m_zip.parse(relsPart, rels); !s)
            return s;
        for (const Relationship &r : std::as_const(rels.byId)) {
            // May match nothing, as a workbook without shared texts needs no such part; the path
            // then stays empty.
            if (r.type == QLatin1String("sharedStrings"))
                m_sharedStringsPart = resolveTarget(workbookPart, r.target);
        }
        // Only worksheets hold cells; chart sheets are not offered.
        for (const WorkbookPartHandler::Entry &e : std::as_const(workbook.sheets)) {
            const auto it = rels.byId.constFind(e.relationshipId);
            if (it == rels.byId.constEnd())
                return Status::failure(
                    damagedWorkbookMessage(path, QStringLiteral("工作表“%1”的部件缺失").arg(e.name)));
            // Skipping here means an index into the offered sheets can be lower than the sheet's
            // place in the workbook.
            if (it->type != QLatin1String("worksheet"))
                continue;
            m_names << e.name;
            m_parts << resolveTarget(workbookPart, it->target);
        }
        return Status::success();
    }

    QStringList sheetNames() const override { return m_names; }

    Status readSheet(int index, SheetData *out) override
    {
        *out = SheetData();
        // Filled apart and moved out at the end, so after a failure the caller holds an empty
        // sheet rather than half of one.
        SheetData sheet;
        SheetBuilder builder(&sheet);
        // Rows stored out of order still land in their places.
        const Status s = parseSheet(index, [&](int row, const std::vector<Cell> &cells) {
            for (size_t c = 0; c < cells.size(); ++c) {
                if (!builder.set(row, int(c), cells[c]))
                    return damaged(
                        QStringLiteral("工作表“%1”中的单元格太多，超出了本系统能导入的范围").arg(m_names.at(index)));
            }
            return Status::success();
        });
        if (!s)
            return s;
        *out = std::move(sheet);
        return Status::success();
    }

    Status streamSheet(int index, const RowVisitor &visit, const ReadProgress &progress) override
    {
        int last = -1;
        const Status s = parseSheet(
            index,
            [&](int row, const std::vector<Cell> &cells) {
                // A repeated row is refused as well as an earlier one, because rows already passed
                // on can't be merged or reordered. The message counts from 1: row index 4 after 6
                // is reported as 5 after 7.
                if (row <= last)
                    return damaged(QStringLiteral("工作表“%1”的行次序有误，第%2行出现在第%3行之后（可在 Excel "
                                                  "中打开并另存后再导入）")
                                       .arg(m_names.at(index))
                                       .arg(row + 1)
                                       .arg(last + 1));
                last = row;
                return visit(row, cells);
            },
            progress);
        // Marks completion after the last row was accepted, and covers a part too small to have
        // reported any share.
        if (s && progress)
            progress(1);
        return s;
    }

  private:
    // The sheet's rows in the order the part stores them.
    Status parseSheet(int index, const RowVisitor &visit, const ReadProgress &progress = {})
    {
        if (index < 0 || index >= m_names.size())
            return Status::failure(QStringLiteral("工作簿中没有第 %1 个工作表！").arg(index + 1));
        // Loaded once, on the first sheet read. If loading fails the flag stays false, and the
        // next read tries again.
        if (!m_stringsLoaded && !m_sharedStringsPart.isEmpty()) {
            SharedStringsHandler strings;
            if (Status s = m_zip.parse(m_sharedStringsPart, strings); !s)
                return s;
            m_strings = std::move(strings.strings);
        }
        m_stringsLoaded = true;
        // Needs m_strings to be in place by now, since the handler refers to the list and looks up
        // cells in it while parsing.
        WorksheetHandler handler(m_strings, visit);
        if (Status s = m_zip.parse(m_parts.at(index), handler, progress); !s)
            return s;
        return handler.finish();
    }

    Status damaged(const QString &detail) const { return Status::failure(damagedWorkbookMessage(m_path, detail)); }

    ZipArchive m_zip;
    QString m_path;
    QStringList m_names;
    // Parallel to m_names: the same index gives a sheet's name and its resolved part.
    QStringList m_parts;
    QString m_sharedStringsPart;
    bool m_stringsLoaded = false;
    QList<QString> m_strings;
};

} // namespace

// Returns null on failure, with the reason in `status`, which is assigned in both cases and so
// must not be null. A reader that failed to open is destroyed here and closes its archive.
std::unique_ptr<WorkbookReader> openXlsxWorkbook(const QString &path, Status *status)
{
    auto reader = std::make_unique<XlsxReader>();
    *status = reader->open(path);
    if (!*status)
        return nullptr;
    return reader;
}

} // namespace tessarin
