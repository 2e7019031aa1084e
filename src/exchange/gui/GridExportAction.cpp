#include "exchange/gui/GridExportAction.h"

#include "exchange/GridExport.h"
#include "ui/DialogService.h"
#include "ui/RecordSetModel.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>

namespace tessarin {

namespace {

UrlOpener &gridOpener()
{
    static UrlOpener opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

// The hourglass for as long as the copy runs.
class WaitCursor
{
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// The grid's texts in its visual column order. A store listing is read again
// by its statement as the rows are written, not through the grid's few kept
// rows; a failure of that read lands in *readStatus.
GridTexts gridTexts(const QTableView *view, const std::shared_ptr<Status> &readStatus)
{
    const QAbstractItemModel *model = view->model();
    const QHeaderView *header = view->horizontalHeader();
    QList<int> order;
    GridTexts grid;
    for (int visual = 0; visual < model->columnCount(); ++visual) {
        const int logical = header->logicalIndex(visual);
        order << logical;
        grid.captions << model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    grid.rowCount = model->rowCount();
    if (const auto *rows = qobject_cast<const RecordSetModel *>(model)) {
        grid.text = [values = rows->valuesInRowOrder(readStatus), order](int row, int column) {
            return RecordSetModel::displayText(values(row, order.at(column)));
        };
        return grid;
    }
    grid.text = [model, order](int row, int column) {
        return model->index(row, order.at(column)).data(Qt::DisplayRole).toString();
    };
    return grid;
}

} // namespace

void setGridExportOpener(UrlOpener opener)
{
    gridOpener() = std::move(opener);
}

void exportGridToWorkbook(const AppContext &ctx, QWidget *parent, const QTableView *view, const QString &stem)
{
    if (!view->model() || view->model()->columnCount() == 0) {
        ctx.dialogs->show(parent, {QStringLiteral("没有可以导出的数据！"), DialogService::Icon::None, QString(),
                                   DialogService::Buttons::Ok});
        return;
    }
    QString path;
    Status written;
    {
        WaitCursor wait;
        const auto read = std::make_shared<Status>();
        written = writeGridWorkbook(gridTexts(view, read), stem, gridExportExtension(), &path);
        // A workbook short of rows the store could not read is not handed over.
        if (written && !*read) {
            QDir(QFileInfo(path).absolutePath()).removeRecursively();
            written = *read;
        }
    }
    if (!written) {
        ctx.dialogs->show(parent, {written.message(), DialogService::Icon::Critical, QStringLiteral("错误提示信息"),
                                   DialogService::Buttons::Ok});
        return;
    }
    if (gridOpener()(QUrl::fromLocalFile(path))) {
        ctx.dialogs->show(parent, {QStringLiteral("导出成功！请到Excel中进一步操作！"), DialogService::Icon::None,
                                   QString(), DialogService::Buttons::Ok});
        return;
    }
    // Nothing could open it: the user can still open or keep the file.
    const QString text = DialogService::joinLines({QStringLiteral("导出成功！但没有找到可以打开它的电子表格程序。"),
                                                   QStringLiteral("文件保存在：") + QDir::toNativeSeparators(path),
                                                   QStringLiteral("请自行打开或另存该文件。")});
    ctx.dialogs->show(parent, {text, DialogService::Icon::Information, QString(), DialogService::Buttons::Ok});
}

} // namespace tessarin
