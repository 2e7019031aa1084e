#pragma once

#include <QDialog>

namespace tessarin {

// frmAbout "关于本应用程序": title, version, where to get support, where the
// data folder is (beside the program or the per-user one) and where the
// licence texts of the program and its libraries lie (the "licenses" folder
// beside the program).
class AboutBox : public QDialog
{
    Q_OBJECT
  public:
    AboutBox(const QString &dataDir, const QString &programDir, QWidget *parent = nullptr);

  protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace tessarin
