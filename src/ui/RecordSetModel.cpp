/*
 * Serves grid cells from rows in memory or from a keyed store listing; a set m_db means the
 * listing. In keyed mode value asks chunkOf, which finds a kept chunk or reads one by its keys,
 * dropping the least recently used. Edits update keys, rows and caches, tell the views, and mark a
 * listing edited so that exports stop relying on its statement. When the schema version shows
 * rebuilt tables, no further chunk is read until relist, queued on the event loop, has opened the
 * listing again. The caches are mutable so that const reads can fill them.
 */
#include "ui/RecordSetModel.h"

#include "store/Database.h"

#include <algorithm>

namespace tessarin {

namespace {

// Chunks kept at a time: a few screens either side of the one on show.
constexpr size_t KeptChunks = 16;

const QVariant &missing()
{
    static const QVariant none;
    return none;
}

// Changes whenever a table is created, renamed or dropped.
int schemaVersion(Database &db)
{
    RecordSet version;
    if (!db.query(QStringLiteral("PRAGMA schema_version"), {}, &version) || version.isEmpty())
        return -1;
    return int(version.value(0, 0).toLongLong());
}

} // namespace

RecordSetModel::RecordSetModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

RecordSetModel::~RecordSetModel() = default;

// Leaves keyed mode. With m_db cleared, a relist still in the queue returns at once and no later
// lookup goes to the database.
void RecordSetModel::setRecordSet(RecordSet rows)
{
    beginResetModel();
    m_db = nullptr;
    m_keyed = KeyedRows();
    forgetChunks();
    m_rows = std::move(rows);
    endResetModel();
}

// Notes the schema version the keys belong to, which tablesRebuilt compares against. Clearing
// m_relistPending also cancels a relist queued for the listing shown before.
void RecordSetModel::setKeyedRows(Database &db, KeyedRows rows)
{
    beginResetModel();
    m_rows = RecordSet();
    m_db = &db;
    m_keyed = std::move(rows);
    m_edited = false;
    m_schemaVersion = schemaVersion(db);
    m_relistPending = false;
    forgetChunks();
    endResetModel();
}

// The map and the use order are emptied together: chunkOf takes m_recent.front() whenever it finds
// a kept chunk, so the two must hold the same numbers.
void RecordSetModel::forgetChunks() const
{
    m_chunks.clear();
    m_recent.clear();
    m_whole.reset();
}

// Row 600 is in chunk 2 (rows 512 to 767), at place 88. The pointer is good only until that chunk
// is dropped, which a later read of another chunk may do, so callers use it at once.
const RecordSetModel::Rows *RecordSetModel::chunkOf(int row) const
{
    const int chunk = row / ChunkRows;
    if (const auto kept = m_chunks.find(chunk); kept != m_chunks.end()) {
        if (m_recent.front() != chunk) {
            m_recent.remove(chunk);
            m_recent.push_front(chunk);
        }
        return &kept->second;
    }
    // Keys of rebuilt tables would read other rows: nothing is read until
    // the listing is read again.
    if (tablesRebuilt())
        return nullptr;
    Rows rows;
    // A read the store refuses shows empty cells; the next look tries again.
    if (!m_keyed.read(*m_db, chunk * ChunkRows, ChunkRows, &rows))
        return nullptr;
    // Room is made only after the read succeeded, so a refused read costs no kept chunk.
    if (m_recent.size() >= KeptChunks) {
        m_chunks.erase(m_recent.back());
        m_recent.pop_back();
    }
    m_recent.push_front(chunk);
    return &m_chunks.emplace(chunk, std::move(rows)).first->second;
}

// The flag is set before the call is queued, so a view asking for many cells in one paint queues a
// single relist.
bool RecordSetModel::tablesRebuilt() const
{
    if (m_relistPending)
        return true;
    if (schemaVersion(*m_db) == m_schemaVersion)
        return false;
    m_relistPending = true;
    auto *self = const_cast<RecordSetModel *>(this);
    // Queued rather than called, because a model must not be reset while a view is in the middle
    // of asking it for data.
    QMetaObject::invokeMethod(self, &RecordSetModel::relist, Qt::QueuedConnection);
    return true;
}

void RecordSetModel::relist()
{
    // Either condition fails when another set of rows was put on show after this call was queued.
    if (!m_db || !m_relistPending)
        return;
    KeyedRows rows;
    if (!KeyedRows::open(*m_db, m_keyed.source(), &rows)) {
        setRecordSet(RecordSet());
        Q_EMIT listingRefreshed(-1);
        return;
    }
    // Taken before the rows are moved away; the signal goes out after the reset, so its receivers
    // see the new listing.
    const int count = rows.rowCount();
    setKeyedRows(*m_db, std::move(rows));
    Q_EMIT listingRefreshed(count);
}

const QStringList &RecordSetModel::columns() const
{
    return m_db ? m_keyed.columns() : m_rows.columns();
}

QVariant RecordSetModel::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    if (!m_db)
        return m_rows.value(row, column);
    const Rows *chunk = chunkOf(row);
    if (!chunk)
        return {};
    const std::vector<QVariant> &values = (*chunk)[size_t(row % ChunkRows)];
    return size_t(column) < values.size() ? values[size_t(column)] : missing();
}

qint64 RecordSetModel::rowId(int row) const
{
    return m_db && row >= 0 && row < m_keyed.rowCount() ? m_keyed.key(row) : -1;
}

// For a store listing the reference is good only until the next edit or listing, since these drop
// m_whole.
const RecordSet &RecordSetModel::recordSet() const
{
    if (!m_db)
        return m_rows;
    if (!m_whole) {
        auto whole = std::make_unique<RecordSet>(m_keyed.columns());
        whole->reserve(rowCount());
        for (int row = 0; row < rowCount(); ++row) {
            std::vector<QVariant> values;
            values.reserve(size_t(columnCount()));
            for (int column = 0; column < columnCount(); ++column)
                values.push_back(value(row, column));
            whole->appendRow(std::move(values));
        }
        m_whole = std::move(whole);
    }
    return *m_whole;
}

RecordSet RecordSetModel::firstRows() const
{
    RecordSet first(columns());
    const int rows = std::min(rowCount(), ChunkRows);
    for (int row = 0; row < rows; ++row) {
        std::vector<QVariant> values;
        values.reserve(size_t(columnCount()));
        for (int column = 0; column < columnCount(); ++column)
            values.push_back(value(row, column));
        first.appendRow(std::move(values));
    }
    return first;
}

// The statement knows nothing of edits made in the model, so an edited listing is read through
// value instead; the model must then outlive the returned function. *status is written only on a
// failure and otherwise left alone.
std::function<QVariant(int row, int column)> RecordSetModel::valuesInRowOrder(std::shared_ptr<Status> status) const
{
    if (!m_db || m_edited)
        return [this](int row, int column) { return value(row, column); };
    auto cursor = std::make_shared<ListingCursor>(*m_db, m_keyed.source());
    return [cursor, status](int row, int column) -> QVariant {
        const std::vector<QVariant> *values = cursor->row(row);
        if (!cursor->status())
            *status = cursor->status();
        return values && size_t(column) < values->size() ? (*values)[size_t(column)] : QVariant();
    };
}

void RecordSetModel::appendRecord(std::vector<QVariant> row)
{
    if (m_db)
        return;
    const int at = m_rows.rowCount();
    beginInsertRows({}, at, at);
    m_rows.appendRow(std::move(row));
    endInsertRows();
}

// With 300 rows the new one gets row 300, place 44 of chunk 1. It can be added to that chunk only
// if the chunk holds exactly 44 rows; any other size would put it in the wrong place.
void RecordSetModel::appendKeyedRecord(qint64 rowId, std::vector<QVariant> row)
{
    if (!m_db) {
        appendRecord(std::move(row));
        return;
    }
    const int at = m_keyed.rowCount();
    beginInsertRows({}, at, at);
    m_keyed.appendKey(rowId);
    m_edited = true;
    m_whole.reset();
    // The new row's chunk is read afresh if it was kept short of it.
    if (const auto kept = m_chunks.find(at / ChunkRows); kept != m_chunks.end()) {
        if (kept->second.size() == size_t(at % ChunkRows))
            kept->second.push_back(std::move(row));
        else
            forgetChunks();
    }
    endInsertRows();
}

// A row out of range or of the wrong width is ignored whole, so the columns stay aligned.
void RecordSetModel::replaceRecord(int row, std::vector<QVariant> values)
{
    if (row < 0 || row >= rowCount() || int(values.size()) != columnCount())
        return;
    if (m_db) {
        m_whole.reset();
        m_edited = true;
        // A chunk that is not kept needs no change here: it is read from the store when next
        // looked at.
        if (const auto kept = m_chunks.find(row / ChunkRows); kept != m_chunks.end())
            kept->second[size_t(row % ChunkRows)] = std::move(values);
    } else {
        for (int column = 0; column < m_rows.columnCount(); ++column)
            m_rows.setValue(row, column, std::move(values[size_t(column)]));
    }
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void RecordSetModel::removeRecord(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    if (m_db) {
        m_keyed.removeRow(row);
        m_edited = true;
        // Every later row moves up a place: the kept chunks no longer fit.
        forgetChunks();
    } else {
        m_rows.removeRow(row);
    }
    endRemoveRows();
}

// A table has no child rows, so a valid parent gives 0.
int RecordSetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_db ? m_keyed.rowCount() : m_rows.rowCount();
}

int RecordSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

// Fifteen significant digits hide binary rounding: 0.1 + 0.2 reads as 0.3, not
// 0.30000000000000004.
QString RecordSetModel::displayText(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QVariant RecordSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant stored = value(index.row(), index.column());
    // The edit role gives the stored value with its type, the display role only its text.
    return role == Qt::DisplayRole ? QVariant(displayText(stored)) : stored;
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < columnCount() ? columns().at(section) : QVariant();
    return section + 1;
}

} // namespace tessarin
