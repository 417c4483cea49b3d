#pragma once
// The download dialog "下载数据更新窗口": copies the master data from the
// shared database into the tablet's local file.

#include <QDialog>

class QProgressBar;
class QPushButton;

namespace db {
class Database;
}

namespace tablet {

class TFormxzsj : public QDialog
{
    Q_OBJECT
public:
    TFormxzsj(db::Database &server, db::Database &local, QWidget *parent = nullptr);

public slots:
    void spSkinButton2Click();
    void spSkinButton1Click();

private:
    db::Database &m_server;
    db::Database &m_local;
    QPushButton *spSkinButton2, *spSkinButton1;
    QProgressBar *pg1;
};

} // namespace tablet
