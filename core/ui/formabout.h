#pragma once
// The about box: the program's heading, the supplier's panel and a credits
// text that scrolls up through its panel for as long as the box is open.

#include <QDialog>

class QFrame;
class QLabel;
class QTimer;

class TFormabout : public QDialog
{
    Q_OBJECT
public:
    // The tablet program shows its own heading.
    explicit TFormabout(QWidget *parent = nullptr, bool tabletProgram = false);

    static constexpr int CreditsStartTop = 135;  // where the credits begin
    static constexpr int CreditsReentryTop = 163; // just below the credits panel

    QLabel *Label7;
    QFrame *Panel1;
    QFrame *Panel2;
    QLabel *Label5;
    QTimer *Timer1;

public slots:
    // One tick: the credits move up a pixel; once wholly out of sight above
    // the panel they come back in from below.
    void Timer1Timer();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The credits label as high as its whole text in the font it shows in.
    void fitCredits();
};
