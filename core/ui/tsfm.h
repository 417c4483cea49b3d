#pragma once
// The please-wait box. One instance lives for the whole run; a caller sets
// the message, shows it with the animation running, does its work and closes
// it again:
//     tsfm->start(QStringLiteral("系统正在进行数据备份,请稍候..."));
//     ... work ...
//     tsfm->finish();

#include <QDialog>

class QLabel;
class QProgressBar;

class Ttsfm : public QDialog
{
    Q_OBJECT
public:
    explicit Ttsfm(QWidget *parent = nullptr);

    // Sets Label1, starts the animation, shows the box (modeless) and paints it
    // at once, before the caller's work blocks the event loop.
    void start(const QString &message);
    // Stops the animation and closes the box.
    void finish();

    void setAnimationActive(bool active);
    bool animationActive() const { return m_active; }

    QLabel *Label1;
    QProgressBar *Animate1;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_active = false;
};
