#pragma once

#include "ui/AppContext.h"

class QWidget;

namespace tessarin::windows {

// frmXkSettings "新高考选科设置" (数据录入).
void openGaokaoSettings(const AppContext &ctx);
// frmGaokao "新高考分析": refused, with a message to `parent`, in an exam
// without 选科 settings.
void openGaokao(const AppContext &ctx, QWidget *parent);

} // namespace tessarin::windows
