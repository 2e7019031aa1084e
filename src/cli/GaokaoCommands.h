#pragma once

#include "cli/CliCommand.h"

namespace tessarin::cli {

// import selections FILE [--sheet NAME]: `args` after "selections".
int runSelectionImport(CliContext &context, const QStringList &args);
// query gaokao 成绩|区间|… [--category C] [--school S] [--class C] [--subject K]:
// `args` after "gaokao".
int runGaokaoQuery(CliContext &context, const QStringList &args);
QString gaokaoQueryUsage();

} // namespace tessarin::cli
