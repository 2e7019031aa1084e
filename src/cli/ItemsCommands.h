#pragma once

#include "cli/CliCommand.h"

namespace tessarin::cli {

// import item-settings|items SUBJECT FILE [--sheet NAME]: `args` from the
// kind on.
int runItemImport(CliContext &context, const QStringList &args);
// query items 试卷|小题|单位|选项|知识点|核对 [--subject K] [--school S]: `args`
// after "items".
int runItemQuery(CliContext &context, const QStringList &args);
QString itemQueryUsage();

} // namespace tessarin::cli
