#pragma once

class QComboBox;
class QWidget;

namespace tessarin {

class DialogService;
class Session;

// The list cmbExam of the windows that work against an earlier exam: the
// archived exams, newest first, each with its file as the item's data.
void fillArchivedExams(QComboBox *box, Session &session);
// Lets the user pick a backup file and puts it first in the list, chosen;
// a cancelled choice leaves the list as it was.
void browseEarlierExam(QWidget *parent, DialogService &dialogs, QComboBox *box);

} // namespace tessarin
