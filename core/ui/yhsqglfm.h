#pragma once
// The rights window: pick an operator code, then grant a group of functions,
// one function or everything, or revoke one granted entry or all of them.
// The grants take effect at the operator's next login. The work is done by
// core::RightsAdmin; the window keeps the lists and which one is active.

#include "core/ui/childwindow.h"
#include "core/rightsadmin.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class Tyhsqglfm : public core::ShownOnce<QWidget>
{
    Q_OBJECT
public:
    explicit Tyhsqglfm(QWidget *parent = nullptr);
    ~Tyhsqglfm() override;

    QComboBox *ComboBox1;  // operator code
    QLineEdit *Edit1;      // operator name
    QLabel *Label3;        // 主要功能
    QLabel *Label4;        // 相关子功能
    QLabel *Label5;        // 当前使用功能
    QListWidget *Look1;    // groups
    QListWidget *look3;    // functions of the current group
    QListWidget *Look2;    // granted entries
    QPushButton *SB1;      // grant
    QPushButton *sb2;      // grant all
    QPushButton *SB3;      // revoke
    QPushButton *SB4;      // revoke all
    QPushButton *BitBtn1;  // close

public slots:
    void ComboBox1Change(const QString &text);
    void ComboBox1Exit();
    void Look1Enter();
    void look3Enter();
    void Look2Enter();
    void Look1DblClick();
    void look3DblClick();
    void Look2DblClick();
    void SB1Click();
    void sb2Click();
    void SB3Click();
    void SB4Click();
    void BitBtn1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class ActiveList { None, Groups, Functions, Grants };

    void FormShow() override;
    void setActive(ActiveList list);
    void setGrantButtons(bool grant);
    void showGrants();
    void fill(QListWidget *list, const QList<core::RightEntry> &entries);
    static QString currentKey(const QListWidget *list);
    QString code() const;
    void grantGroup();
    void grantFunction();
    void revokeCurrent();
    // Shows the refusal or the database's error; true when the command went through.
    bool done(core::RightsResult result);
    void groupChanged();

    core::RightsAdmin m_rights;
    ActiveList m_active = ActiveList::None;
    bool m_groupsOpen = false;
    bool m_grantsOpen = false;
};
