#pragma once

#include "TwoExams.h"

namespace tessarin::test {

// Three exams of one region for the trend tests, the earlier two archived as
// "月考" (语文, 数学, 物理) and "期中" (语文, 数学: no 物理). Students 001 张三,
// 002 李四 and 003 王五 of 一中 (1班, 1班, 2班), 004 赵六 and 005 张三 of 二中
// 1班; 李四 and 005 张三 are absent from 期中, where 王五 has no 数学 score.
// By 考号 every student of this exam is found in 月考 (so auto matches by 考号),
// only three of five in 期中 (so auto matches by 学校姓名).
class ThreeExams
{
  public:
    ThreeExams();

    TempStore &current() { return m_current; }
    // The archived copies, oldest first.
    QString monthlyPath() const { return m_monthlyPath; }
    QString midtermPath() const { return m_midtermPath; }

  private:
    TempStore m_current;
    TempStore m_monthly;
    TempStore m_midterm;
    QString m_monthlyPath, m_midtermPath;
};

} // namespace tessarin::test
