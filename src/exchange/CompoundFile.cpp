/*
 * Packs one named stream into a compound file and finds a named stream in an existing one. The
 * writer fixes all sector numbers first, then fills the allocation tables and joins the parts in
 * that same order. The reader goes the other way: header, list of FAT sectors, FAT, directory, and
 * finally the stream's own chain. It checks sector numbers and chain lengths before using them,
 * because they come from the file. It also reads small streams kept in the mini stream, which the
 * writer does not produce.
 */
#include "exchange/CompoundFile.h"

#include <QtEndian>

#include <vector>

namespace tessarin {

namespace {

// These markers share the value range of sector numbers. They lie at its very top, so a chain that
// runs into one other than kEndOfChain fails the table bound check in the reader.
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kSectorSize = 512;
constexpr int kEntriesPerSector = kSectorSize / 4;
constexpr int kHeaderDifatEntries = 109;
constexpr quint32 kMiniStreamCutoff = 4096;

void put16(QByteArray &b, int at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

void put32(QByteArray &b, int at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

quint16 get16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 get32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray e(128, '\0');
    // Leaves room for the closing null in the 64-byte name field. The stored length is in bytes
    // and counts that null, so an eight-character name is recorded as 18.
    const QString n = name.left(31);
    for (int i = 0; i < n.size(); ++i)
        put16(e, i * 2, n.at(i).unicode());
    put16(e, 64, quint16((n.size() + 1) * 2));
    e[66] = char(type);
    e[67] = 1; // black
    put32(e, 68, kNoStream);
    put32(e, 72, kNoStream);
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

} // namespace

QByteArray buildCompoundFile(const QString &streamName, QByteArray stream)
{
    // Readers look for streams below the cutoff in the mini stream, so a short one is filled with
    // zeros up to 4096 bytes. The zeros count as content: 1000 bytes read back as 4096.
    if (stream.size() < qsizetype(kMiniStreamCutoff))
        stream.append(QByteArray(kMiniStreamCutoff - stream.size(), '\0'));
    // Taken before the padding to whole sectors, so that readers can cut the padding off. A stream
    // of 5000 bytes fills 10 sectors, or 5120 bytes, but is recorded as 5000.
    const quint32 streamSize = quint32(stream.size());
    const quint32 streamSectors = (streamSize + kSectorSize - 1) / kSectorSize;
    stream.append(QByteArray(qsizetype(streamSectors) * kSectorSize - stream.size(), '\0'));

    // Sector layout: the stream, one directory sector, the FAT, the DIFAT.
    // The FAT must also describe its own sectors and the DIFAT's.
    quint32 fatSectors = 0;
    quint32 difatSectors = 0;
    // Repeats until the table sizes cover themselves. For 8 stream sectors the first pass counts 9
    // sectors and needs one FAT sector; the second counts 10, still needs one, and stops. A DIFAT
    // sector is needed from the 110th FAT sector on.
    for (;;) {
        const quint32 total = streamSectors + 1 + fatSectors + difatSectors;
        const quint32 needFat = (total + kEntriesPerSector - 1) / kEntriesPerSector;
        const quint32 needDifat =
            needFat > kHeaderDifatEntries
                ? (needFat - kHeaderDifatEntries + kEntriesPerSector - 2) / (kEntriesPerSector - 1)
                : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const quint32 directorySector = streamSectors;
    const quint32 firstFat = directorySector + 1;
    const quint32 firstDifat = firstFat + fatSectors;

    // Filling with 0xFF makes every entry that is not set below read as kFreeSector.
    QByteArray fat(qsizetype(fatSectors) * kSectorSize, char(0xFF));
    // The stream lies in consecutive sectors from 0, so each entry names the next one. With 8
    // sectors, entries 0 to 6 hold 1 to 7 and entry 7 ends the chain.
    for (quint32 i = 0; i < streamSectors; ++i)
        put32(fat, int(i * 4), i + 1 == streamSectors ? kEndOfChain : i + 1);
    put32(fat, int(directorySector * 4), kEndOfChain);
    for (quint32 i = 0; i < fatSectors; ++i)
        put32(fat, int((firstFat + i) * 4), kFatSector);
    for (quint32 i = 0; i < difatSectors; ++i)
        put32(fat, int((firstDifat + i) * 4), kDifatSector);

    QByteArray header(kSectorSize, '\0');
    static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    header.replace(0, 8, QByteArray(signature, 8));
    put16(header, 24, 0x003E);
    put16(header, 26, 0x0003);
    put16(header, 28, 0xFFFE);
    put16(header, 30, 9); // 512-byte sectors
    put16(header, 32, 6); // 64-byte mini sectors
    put32(header, 44, fatSectors);
    put32(header, 48, directorySector);
    put32(header, 56, kMiniStreamCutoff);
    put32(header, 60, kEndOfChain); // no mini FAT
    put32(header, 68, difatSectors ? firstDifat : kEndOfChain);
    put32(header, 72, difatSectors);
    for (int i = 0; i < kHeaderDifatEntries; ++i)
        put32(header, 76 + i * 4, quint32(i) < fatSectors ? firstFat + quint32(i) : kFreeSector);

    QByteArray difat(qsizetype(difatSectors) * kSectorSize, char(0xFF));
    // The header lists the first 109 FAT sectors and the rest go here, 127 to a sector, because
    // the last slot links to the next DIFAT sector. Index 109 lands in slot 0 of the first sector,
    // index 236 in slot 0 of the second.
    for (quint32 i = kHeaderDifatEntries; i < fatSectors; ++i) {
        const quint32 k = i - kHeaderDifatEntries;
        const quint32 sector = k / (kEntriesPerSector - 1);
        put32(difat, int(sector * kSectorSize + (k % (kEntriesPerSector - 1)) * 4), firstFat + i);
    }
    for (quint32 s = 0; s < difatSectors; ++s)
        put32(difat, int(s * kSectorSize + (kEntriesPerSector - 1) * 4),
              s + 1 == difatSectors ? kEndOfChain : firstDifat + s + 1);

    // The root's child is entry 1, the stream, whose data starts at sector 0. The root itself has
    // no mini stream, hence the ended chain and zero size.
    QByteArray directory = directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0) +
                           directoryEntry(streamName, 2, kNoStream, 0, streamSize);
    directory.append(QByteArray(kSectorSize - directory.size(), '\0'));
    for (int i = 2; i < 4; ++i) { // unused entries point nowhere
        put32(directory, i * 128 + 68, kNoStream);
        put32(directory, i * 128 + 72, kNoStream);
        put32(directory, i * 128 + 76, kNoStream);
    }

    // The order must match the sector numbers worked out above. The header is not numbered, so
    // sector 0 starts at byte 512.
    QByteArray file;
    file.reserve(header.size() + stream.size() + directory.size() + fat.size() + difat.size());
    file += header;
    file += stream;
    file += directory;
    file += fat;
    file += difat;
    return file;
}

// Use the output only on success, since a failure can leave it partly filled.
Status readCompoundStream(const QByteArray &file, const QString &name, QByteArray *stream)
{
    const auto bad = [](const QString &what) { return Status::failure(QStringLiteral("复合文件已损坏：") + what); };
    if (file.size() < kSectorSize || !file.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
        return bad(QStringLiteral("文件头无效"));
    const int shift = get16(file, 30);
    const int miniShift = get16(file, 32);
    if ((shift != 9 && shift != 12) || miniShift != 6)
        return bad(QStringLiteral("扇区大小无效"));
    const qsizetype sectorSize = qsizetype(1) << shift;
    // Leaves out the header's sector and rounds up, so a last sector that is cut short still
    // counts. With 512-byte sectors, a file of 1100 bytes has 2.
    const qsizetype sectorCount = (file.size() - sectorSize + sectorSize - 1) / sectorSize;
    const auto sectorOffset = [&](quint32 s) { return (qsizetype(s) + 1) * sectorSize; };
    const auto validSector = [&](quint32 s) { return qsizetype(s) < sectorCount; };
    const qsizetype perSector = sectorSize / 4;

    // The FAT's sectors, from the header and the DIFAT chain.
    std::vector<quint32> fatSectors;
    const quint32 fatCount = get32(file, 44);
    // Bounds the count taken from the header before it sizes the list and the table.
    if (qsizetype(fatCount) > sectorCount)
        return bad(QStringLiteral("FAT 扇区数无效"));
    for (int i = 0; i < kHeaderDifatEntries && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(get32(file, 76 + i * 4));
    quint32 difat = get32(file, 68);
    for (qsizetype guard = 0; fatSectors.size() < fatCount; ++guard) {
        // The last sector of a file may be cut short; a DIFAT sector must be whole.
        if (!validSector(difat) || sectorOffset(difat) + sectorSize > file.size() || guard > sectorCount)
            return bad(QStringLiteral("DIFAT 链无效"));
        for (qsizetype i = 0; i < perSector - 1 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(get32(file, sectorOffset(difat) + i * 4));
        // The link is read even when the list is complete, but it is checked only if the loop goes
        // on.
        difat = get32(file, sectorOffset(difat) + (perSector - 1) * 4);
    }
    std::vector<quint32> fat;
    fat.reserve(fatSectors.size() * size_t(perSector));
    // The order matters: entry n of the joined table describes sector n, so a skipped or swapped
    // sector would shift the chains.
    for (quint32 s : fatSectors) {
        if (!validSector(s) || sectorOffset(s) + sectorSize > file.size())
            return bad(QStringLiteral("FAT 扇区无效"));
        for (qsizetype i = 0; i < perSector; ++i)
            fat.push_back(get32(file, sectorOffset(s) + i * 4));
    }
    // Follows a chain through `table`, reading `unit`-sized pieces from `read`.
    const auto chain = [&](const std::vector<quint32> &table, quint32 start, qsizetype limit,
                           std::vector<quint32> *out) {
        out->clear();
        for (quint32 s = start; s != kEndOfChain;) {
            // The length limit ends a chain that loops back on itself. A start of kEndOfChain is
            // valid and gives an empty list.
            if (s >= table.size() || qsizetype(out->size()) > limit)
                return false;
            out->push_back(s);
            s = table[s];
        }
        return true;
    };
    // A negative size takes the whole chain, as for the directory and the mini FAT, whose byte
    // lengths are not looked up. Otherwise the chain must supply at least that many bytes and the
    // surplus is cut off.
    const auto readChain = [&](quint32 start, qsizetype size, QByteArray *out) {
        std::vector<quint32> sectors;
        if (!chain(fat, start, sectorCount, &sectors))
            return false;
        out->clear();
        out->reserve(qsizetype(sectors.size()) * sectorSize);
        for (quint32 s : sectors) {
            if (!validSector(s))
                return false;
            // mid() returns fewer bytes for a last sector that is cut short. The size check below
            // then decides whether enough was read.
            out->append(file.mid(sectorOffset(s), sectorSize));
        }
        if (size >= 0) {
            if (out->size() < size)
                return false;
            out->truncate(size);
        }
        return true;
    };

    QByteArray directory;
    if (!readChain(get32(file, 48), -1, &directory))
        return bad(QStringLiteral("目录链无效"));
    const auto entryName = [&](qsizetype at) {
        // The cap keeps the loop inside the name field whatever length the entry claims.
        const int bytes = qMin<int>(get16(directory, at + 64), 64);
        QString n;
        for (int i = 0; i + 1 < bytes; i += 2) {
            const QChar c(get16(directory, at + i));
            if (c.isNull())
                break;
            n += c;
        }
        return n;
    };
    const qsizetype entries = directory.size() / 128;
    if (entries == 0 || directory.at(66) != 5)
        return bad(QStringLiteral("缺少根目录"));
    // Scans the entries in stored order instead of following the sibling and child links, so the
    // first stream with a matching name wins, whichever storage holds it. Entry 0 is the root.
    for (qsizetype e = 1; e < entries; ++e) {
        const qsizetype at = e * 128;
        if (directory.at(at + 66) != 2 || entryName(at).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const quint32 start = get32(directory, at + 116);
        const qsizetype size = get32(directory, at + 120);
        if (size > file.size())
            return bad(QStringLiteral("数据流长度超出文件"));
        // The cutoff comes from this file's header, not from the writer's constant, and decides
        // which table the start sector refers to.
        if (quint32(size) >= get32(file, 56)) {
            if (!readChain(start, size, stream))
                return bad(QStringLiteral("数据流链无效"));
            return Status::success();
        }
        // A small stream lives in the mini stream (the root entry's data),
        // addressed in 64-byte sectors through the mini FAT.
        QByteArray miniStream;
        QByteArray miniFatBytes;
        if (!readChain(get32(directory, 116), get32(directory, 120), &miniStream) ||
            !readChain(get32(file, 60), -1, &miniFatBytes))
            return bad(QStringLiteral("迷你流无效"));
        std::vector<quint32> miniFat;
        for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4)
            miniFat.push_back(get32(miniFatBytes, i));
        std::vector<quint32> sectors;
        if (!chain(miniFat, start, miniStream.size() / 64, &sectors))
            return bad(QStringLiteral("迷你流链无效"));
        stream->clear();
        for (quint32 s : sectors) {
            // A mini sector must lie wholly inside the mini stream, because a short piece would
            // shift the data after it.
            if ((qsizetype(s) + 1) * 64 > miniStream.size())
                return bad(QStringLiteral("迷你流链无效"));
            stream->append(miniStream.mid(qsizetype(s) * 64, 64));
        }
        if (stream->size() < size)
            return bad(QStringLiteral("迷你流长度不足"));
        // Drops the unused tail of the last mini sector. A stream of 100 bytes takes two of them,
        // 128 bytes, and is cut back to 100.
        stream->truncate(size);
        return Status::success();
    }
    return bad(QStringLiteral("找不到数据流 %1").arg(name));
}

} // namespace tessarin
