#pragma once

#include "store/Status.h"

#include <QByteArray>
#include <QString>

namespace tessarin {

// Values that used to be built into the program. They are read from the
// optional `tessarin.ini` in the data folder; the defaults are the old values.
struct AppSettings
{
    QByteArray databaseKey = QByteArrayLiteral("quorvida");
    QString defaultPassword = QStringLiteral("tovek");

    static constexpr const char *FileName = "tessarin.ini";

    // Reads `<dataDir>/tessarin.ini` when it exists:
    //   [database] key=...      [login] default_password=...
    static AppSettings load(const QString &dataDir);
};

// The folder of data.dat, tessarin.ini and the help file unless `--data-dir DIR`
// names another: beside the program when it takes files, else per user (DataFolder.h).
QString defaultDataDir();
// Returns the value of `--data-dir DIR` / `--data-dir=DIR` and removes it from `args`.
QString takeDataDirArgument(QStringList &args);

} // namespace tessarin
