#pragma once

#include "ui/AppContext.h"

namespace tessarin::windows {

// frmItems "小题设置与小题分" (数据录入).
void openItems(const AppContext &ctx);
// frmPaper "试卷分析".
void openPaper(const AppContext &ctx);

} // namespace tessarin::windows
