#pragma once

#include "store/Status.h"

#include <QString>

namespace tessarin {

// Whole files are written beside their final place under a temporary name,
// flushed to disk and then renamed over the final name in one step, so that a
// crash leaves either the old file or the complete new one, never a mixture.

// A name in the same folder as `path` that no file holds yet:
// "<path>.<random>.part".
QString temporarySibling(const QString &path);

// Flushes the file's contents to the disk.
Status syncFile(const QString &path);

// Copies `from` to `to` (which must not exist) and flushes the copy.
Status copyFileSynced(const QString &from, const QString &to);

// Renames `from` over `to` in one step, replacing a file of that name, and
// makes the rename itself durable. Both must lie in the same folder. A target
// that another program holds open gives fileInUseMessage(to).
Status replaceFile(const QString &from, const QString &to);

// The message for a file that another program (Excel, most often) holds open,
// so that it cannot be replaced.
QString fileInUseMessage(const QString &path);

// Why a QSaveFile could not be committed to `path`: fileInUseMessage(path)
// when another program holds the file, else the file's own error text.
QString saveFailureReason(const QString &path, const QString &errorString);

// Removes a temporary file and whatever the database engine left beside it.
void removeTemporary(const QString &path);

// Removes the temporaries that a killed program left in `folder`: files named
// like temporarySibling() names them, with the engine's files beside them.
// Only a running whole-file operation writes such a file, and none runs before
// start-up has opened the store.
void removeStaleTemporaries(const QString &folder);

} // namespace tessarin
