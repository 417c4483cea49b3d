#pragma once
// The back office's main window: an MDI frame for the child windows.

#include <QMainWindow>

class QMdiArea;
class QLabel;

class TFormmain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFormmain(QWidget *parent = nullptr);

    QMdiArea *mdiArea() const { return m_mdi; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QMdiArea *m_mdi;
    QLabel *m_statusOperator;
    QLabel *m_statusDate;
};
