#pragma once

#include "ui/AppContext.h"

#include <QWidget>

class QLineEdit;
class QListWidget;

namespace tessarin {

// "存档本次考试": the user names this exam; a consistent copy of data.dat is
// kept as 历次考试/<name>.dat, to be compared with later. An existing name is
// replaced only after a Yes.
class ArchiveWindow : public QWidget
{
    Q_OBJECT
  public:
    explicit ArchiveWindow(const AppContext &ctx, QWidget *parent = nullptr);

  private:
    void archive();

    AppContext m_ctx;
    QLineEdit *m_name = nullptr;       // txtName
    QListWidget *m_archives = nullptr; // lstArchives: the exams archived so far
};

} // namespace tessarin
