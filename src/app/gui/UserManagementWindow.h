#pragma once

#include "ui/AppContext.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tessarin {

class RecordSetModel;

// Form5 "用户管理": lists, adds and deletes the users of Yhb. The window keeps
// its own copy of the rows; each row is known by its rowid, so a delete hits
// exactly the user selected in the grid.
class UserManagementWindow : public QWidget
{
    Q_OBJECT
  public:
    explicit UserManagementWindow(const AppContext &ctx, QWidget *parent = nullptr);

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void reload();
    void addUser();
    void deleteUser();
    void refused(const QString &text);

    AppContext m_ctx;
    RecordSetModel *m_rows = nullptr;
    QTableView *m_grid = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_password = nullptr;
    QComboBox *m_type = nullptr;
    QPushButton *m_delete = nullptr;
};

} // namespace tessarin
