#pragma once

#include <QString>

namespace tessarin {

// How score sheets mark a student who did not sit a subject. Such a score is
// stored empty: it counts as 0 where a head count divides, in no band and in
// no rank (缺考：不排名).

// The word the score window takes for an empty score.
QString absentWord(); // 缺考

// Whether a cell text (blanks trimmed) is one of the marks a sheet uses:
// 缺考, 缺, 缺席, 免考, -, —, /.
bool isAbsenceMark(const QString &trimmed);

} // namespace tessarin
