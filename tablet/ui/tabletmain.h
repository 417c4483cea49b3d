#pragma once
// The tablet program's main window: opens the local file when shown, logs the
// operator in, and offers six big buttons: order for a table, the overview
// with the upload, the download, clearing every local order, the about box
// and the operating manual.

#include "core/ui/childwindow.h"
#include "core/db/database.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QTimer;

namespace tablet {

class TFormdcgl;
class TFormdccx;

class TFormmain : public core::ShownOnce<QMainWindow>
{
    Q_OBJECT
public:
    // programFolder: where "dat/tesvo.db", "index.bmp" and the manual lie.
    explicit TFormmain(const QString &programFolder, QWidget *parent = nullptr);
    ~TFormmain() override;

    db::Database &bdado() { return m_bdado; }
    QMdiArea *mdiArea() const { return m_mdi; }
    TFormdcgl *orderingWindow() const;
    TFormdccx *overviewWindow() const;

    // Shows the login and returns whether it succeeded; tests replace it.
    using LoginRunner = std::function<bool(TFormmain *)>;
    void setLoginRunner(LoginRunner runner) { m_loginRunner = std::move(runner); }
    // Runs a modal dialog; tests replace it to drive the dialog.
    using DialogRunner = std::function<void(QDialog *)>;
    void setDialogRunner(DialogRunner runner) { m_dialogRunner = std::move(runner); }

    // Opens the ordering window for CurrentTableNo unless one is open.
    void openOrdering();

public slots:
    void Timer1Timer();
    void Timer2Timer();
    void spSkinSpeedButton4Click();
    void spSkinSpeedButton10Click();
    void spSkinSpeedButton7Click();
    void spSkinSpeedButton1Click();
    void spSkinSpeedButton11Click();
    void spSkinSpeedButton12Click();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormShow() override;
    void closeChildren();
    QMdiSubWindow *addChild(QWidget *child);
    void loadBackground();
    void showStatus();

    QString m_folder;
    db::Database m_bdado;
    QMdiArea *m_mdi;
    QPushButton *spSkinSpeedButton4, *spSkinSpeedButton10, *spSkinSpeedButton7, *spSkinSpeedButton1,
        *spSkinSpeedButton11, *spSkinSpeedButton12;
    QLabel *sb1Panels[4] = {};
    QTimer *Timer1;
    QTimer *Timer2;
    QPointer<TFormdcgl> Formdcgl;
    QPointer<TFormdccx> Formdccx;
    LoginRunner m_loginRunner;
    DialogRunner m_dialogRunner;
    QImage m_background;
};

} // namespace tablet
