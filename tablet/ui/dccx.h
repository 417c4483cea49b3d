#pragma once
// The overview "点菜情况查询": the tables occupied on the tablet, the chosen
// table's lines as pictures or as a list with their total, and the commands
// that upload a table, end its meal or reopen its ordering window.

#include "core/db/query.h"
#include "core/ui/staleuntilread.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTableView;
namespace core {
class QueryModel;
}
class ThumbnailView;

namespace tablet {

class TFormdccx : public QWidget
{
    Q_OBJECT
public:
    // openOrdering: opens the ordering window in front (the main window's).
    TFormdccx(db::Database &local, db::Database &server, std::function<void()> openOrdering,
              QWidget *parent = nullptr);

    db::Query qzycx;  // the occupied tables
    db::Query qmxcx;  // the chosen table's lines

public slots:
    void ComboBox2Change();
    void DBGrid1CellClick();
    void spSkinSpeedButton1Click();
    void spSkinSpeedButton3Click();
    void spSkinSpeedButton4Click();
    void spSkinSpeedButton5Click();
    void spSkinSpeedButton6Click();
    void spSkinSpeedButton2Click();

private:
    void FormShow();
    bool currentRow(int *row) const;
    QString current(const QString &field) const;
    void clearDetails();
    // Selects the table row with this iid and shows its lines.
    void standOn(qint64 iid);
    // After an upload whose outcome is unknown: the tablet's tables again and
    // the server's row of the table uploaded; throws db::DbError.
    void readAfterUpload();

    db::Database &m_local;
    db::Database &m_server;
    std::function<void()> m_openOrdering;
    QComboBox *ComboBox2;
    QPushButton *spSkinSpeedButton1, *spSkinSpeedButton3, *spSkinSpeedButton4, *spSkinSpeedButton2,
        *spSkinSpeedButton5, *spSkinSpeedButton6;
    QTableView *DBGrid1, *DBGrid2;
    core::QueryModel *m_tablesModel, *m_linesModel;
    QProgressBar *pg1;
    QStackedWidget *m_right;
    ThumbnailView *ImageEnMView2;
    QStandardItemModel *m_pictures;
    QLineEdit *Edit1, *Edit2;
    QString m_uploaded;  // the table of the last upload
    core::StaleUntilRead m_stale;
};

} // namespace tablet
