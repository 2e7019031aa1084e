#pragma once

#include <QDialog>

namespace tessarin {

// frmAbout "关于本应用程序": title, version and where to get support.
class AboutBox : public QDialog
{
    Q_OBJECT
  public:
    explicit AboutBox(QWidget *parent = nullptr);

  protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace tessarin
