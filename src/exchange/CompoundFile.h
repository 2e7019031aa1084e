#pragma once

// The compound file (OLE2 structured storage) that holds an .xls workbook's
// "Workbook" stream: a small writer and a bounds-checked reader.

#include "store/Status.h"

#include <QByteArray>
#include <QString>

namespace tessarin {

// A version-3 compound file (512-byte sectors) with one stream `name`. The
// stream is padded to the 4096-byte cutoff so it never lives in the mini
// stream; the allocation table grows through DIFAT sectors past 109 sectors.
QByteArray buildCompoundFile(const QString &streamName, QByteArray stream);

// The stream `name` (compared without regard to case) of a compound file, or a
// failure for anything malformed: chains that loop or leave the file, sizes
// that do not fit, a missing stream.
Status readCompoundStream(const QByteArray &file, const QString &name, QByteArray *stream);

} // namespace tessarin
