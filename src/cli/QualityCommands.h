#pragma once

#include "cli/CliCommand.h"

namespace tessarin::cli {

// query quality 全片|学校|班级|上线|临界生|标准分 [--school S] [--subject K]
int runQualityQuery(CliContext &context, const QStringList &args);
QString qualityQueryUsage();

} // namespace tessarin::cli
