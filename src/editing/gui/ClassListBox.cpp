/*
 * Reads the school box's text at each call and looks up that school's classes; after a refused
 * lookup the class box is still refilled, 全部 first.
 */
#include "editing/gui/ClassListBox.h"

#include "editing/ClassRecords.h"
#include "store/Session.h"
#include "ui/EditorSupport.h"

#include <QComboBox>

namespace tessarin::editor {

void fillClassList(const AppContext &ctx, QWidget *parent, QComboBox *school, QComboBox *classBox)
{
    QStringList classes;
    if (Status s = classNamesOfSchool(ctx.session->db(), school->currentText(), &classes); !s)
        refuse(ctx, parent, s);
    refill(classBox, QStringList{allEntriesText()} + classes);
}

} // namespace tessarin::editor
