/*
 * Builds the back office's menus and toolbar as constant tables the first time each is asked for,
 * keeps them for the rest of the program, and answers lookups on them by component name.
 * findCommand goes through menuOfCommand, so a name is searched menu by menu and the first match
 * wins. commandAllowed uses both lookups to decide an item's state from the operator's granted
 * names. The pointers and references handed out point into the static lists, so they stay valid
 * until the program ends.
 */
#include "core/commandtable.h"

namespace core {

namespace {

// Builds an ordinary item. enabled defaults to false, so most back-office items start disabled;
// only the reservation items and the help menu's items pass true. separator, visible, modal and
// shortcut keep the CommandItem defaults, and callers set them on the returned copy, as is done
// with backup, help and about below.
CommandItem cmd(const char *name, const char *caption, CloseRule close, const char *windowClass, const char *instance,
                bool enabled = false)
{
    CommandItem c;
    c.name = QString::fromUtf8(name);
    c.caption = QString::fromUtf8(caption);
    c.enabledAtDesign = enabled;
    c.close = close;
    c.windowClass = QString::fromUtf8(windowClass);
    c.instance = QString::fromUtf8(instance);
    return c;
}

// A separator has no caption, window or close rule (CloseRule::None by default). It is enabled at
// design, so it stays enabled for an operator with no granted rows; once rows exist, it is enabled
// only if its own name is granted.
CommandItem separator(const char *name)
{
    CommandItem c;
    c.name = QString::fromUtf8(name);
    c.separator = true;
    c.enabledAtDesign = true;
    return c;
}

// Short aliases that keep each table row on one line: All is the close rule that closes every
// window, and Map keeps the table map window, TableMapClass, open.
constexpr CloseRule All = CloseRule::All;
constexpr CloseRule Map = CloseRule::KeepTableMap;

// Menus are listed in menu-bar order and items in menu order. Because lookups return the first
// match, a name repeated in a later menu would never be found there.
QList<CommandMenu> buildMenus()
{
    QList<CommandMenu> menus;
    menus << CommandMenu{QStringLiteral("m_jcsjgl"), QStringLiteral("基础数据管理"), true, {
        cmd("s_ctsz", "餐台设置", Map, "TFormftszr", "Formftszr"),
        cmd("s_sfxmsz", "收费项目设置", Map, "TFormsfxmr", "Formsfxmr"),
        cmd("s_sfxmtz", "收费项目价格批量调整", Map, "TFormsfxmdjxg", "Formsfxmdjxg"),
        cmd("s_tcsz", "套餐设置", All, "TFormtcsz", "Formtcsz"),
        separator("N37"),
        cmd("s_qddwsz", "签单单位设置", All, "TFormqddw", "Formqddw"),
        cmd("s_fwydj", "服务员登记", Map, "TFormfwydj", "Formfwydj"),
        separator("N50"),
        cmd("s_sfxmcx", "收费项目查询", Map, "TFormxmcx", "Formxmcx"),
        cmd("s_qtcs", "其它参数设置", All, "TFormqtcs", "Formqtcs"),
    }};
    menus << CommandMenu{QStringLiteral("m_ftydgl"), QStringLiteral("餐台预订管理"), true, {
        cmd("s_ftyd", "餐台预定", All, "TFormftyd", "Formftyd", true),
        cmd("s_ydcx", "预定查询", Map, "TFormftydcx", "Formftydcx", true),
    }};
    menus << CommandMenu{QStringLiteral("m_qtsygl"), QStringLiteral("前台收银管理"), true, {
        cmd("s_ktgl", "开台管理", Map, "TFormftgl", "Formftgl"),
        cmd("s_qtcy", "前台收银管理", Map, "TFormsygl", "Formsygl"),
        cmd("s_hbct", "合并餐台", Map, "TFormhbzh", "Formhbzh"),
        cmd("s_hct", "换餐台", Map, "TFormhct", "Formhct"),
        cmd("s_qdbj", "签单补交", Map, "TFormqdbj", "Formqdbj"),
        cmd("s_qkbj", "欠款补交", Map, "TFormqkbj", "Formqkbj"),
        cmd("s_yjzbwjz", "已结帐单置未结帐", Map, "TFormyjzbwjz", "Formyjzbwjz"),
        cmd("s_zdbdy", "帐单补打印", Map, "TFormzdbdy", "Formzdbdy"),
        cmd("s_jfdh", "积分兑换", Map, "TFormjfdh", "Formjfdh"),
    }};
    menus << CommandMenu{QStringLiteral("m_fykgl"), QStringLiteral("会员卡管理"), true, {
        cmd("s_fylx", "会员类型设置", All, "TFormklx", "Formklx"),
        cmd("s_blxk", "办理新卡", All, "TFormblxk", "Formblxk"),
        cmd("s_fycz", "会员充值", All, "TFormczpzb", "Formczpzb"),
        cmd("s_fygs", "会员卡挂失", All, "TFormgsk", "Formgsk"),
        cmd("s_fygsqx", "会员卡挂失取消", All, "TFormgsqx", "Formgsqx"),
        cmd("s_fygsbb", "会员挂失补办", All, "TFormgsbb", "Formgsbb"),
        cmd("s_mmxg", "密码修改", All, "Tdgdwfm", "dgdwfm"),
        cmd("s_tkgl", "退卡管理", All, "Tdgdwfmtk", "dgdwfmtk"),
        separator("N19"),
        cmd("s_fkcx", "发卡查询", Map, "TFormfkcx", "Formfkcx"),
        cmd("s_czcx", "充值查询", Map, "TFormczcx", "Formczcx"),
        cmd("s_fyyecx", "会员余额查询", All, "TFormyecx", "Formyecx"),
        cmd("s_gscx", "挂失查询", All, "TFormgscx", "Formgscx"),
        cmd("s_fybkcx", "会员补卡查询", All, "TFormbkcx", "Formbkcx"),
        cmd("s_tkcx", "退卡查询", All, "TFormtkcx", "Formtkcx"),
        cmd("s_fysrcx", "会员生日查询", All, "TFormsrcx", "Formsrcx"),
        cmd("s_fyxhcx", "会员消费查询", Map, "TFormfyxhcx", "Formfyxhcx"),
    }};
    menus << CommandMenu{QStringLiteral("m_kcgl"), QStringLiteral("库存管理"), true, {
        cmd("s_cprk", "产品入库", Map, "TFormcprk", "Formcprk"),
        cmd("s_cpck", "产品出库", Map, "TFormcpck", "Formcpck"),
        cmd("s_cppd", "库存盘点", Map, "TFormcppd", "Formcppd"),
        separator("N41"),
        cmd("s_kccx", "库存查询", Map, "TFormkccx", "Formkccx"),
        cmd("s_cprkcx", "产品入库查询", Map, "TFormcprkcx", "Formcprkcx"),
        cmd("s_cpckcx", "产品出库查询", Map, "TFormcpckcx", "Formcpckcx"),
        cmd("s_pdcx", "盘点查询", Map, "TFormpdcx", "Formpdcx"),
    }};
    menus << CommandMenu{QStringLiteral("m_jlcx"), QStringLiteral("经理查询管理"), true, {
        cmd("s_mbjzmxcx", "每笔结帐明细查询", Map, "TFormjzmxcx", "Formjzmxcx"),
        cmd("s_ryycx", "日营业查询", Map, "TFormmrcx", "Formmrcx"),
        cmd("s_flsrcx", "分类收入查询", Map, "TFormflsrcx", "Formflsrcx"),
        cmd("s_jzfstj", "结算方式统计", Map, "TFormjsfstj", "Formjsfstj"),
        cmd("s_ygtc", "服务员提成查询", Map, "TFormygtc", "Formygtc"),
        cmd("s_sfxmfs", "收费项目销售分析", Map, "TFormsffx", "Formsffx"),
        cmd("s_sptdcx", "商品退单赠单查询", Map, "TFormtdcx", "Formtdcx"),
        cmd("s_gdcx", "签单挂帐查询", Map, "TFormqdcx", "Formqdcx"),
        cmd("s_xsfs", "销售趋势分析", All, "Txs_cptsfm", "xs_cptsfm"),
        cmd("s_jfdhcx", "积分兑换查询", Map, "TFormjfdhcx", "Formjfdhcx"),
        separator("N2"),
        cmd("s_xfjfsc", "消费积分生成查询", Map, "TFormjfsc", "Formjfsc"),
    }};
    // The backup item keeps its name, close rule and window like any other item but is hidden,
    // since visible is set to false on the copy before it is put in the menu.
    CommandItem backup = cmd("s_sjbf", "数据备份恢复", All, "TFormxtbf", "Formxtbf");
    backup.visible = false;
    menus << CommandMenu{QStringLiteral("N51"), QStringLiteral("系统维护"), true, {
        cmd("s_czygl", "操作记帐员管理", All, "Tuserfm", "userfm"),
        cmd("s_sqgl", "操作授权管理", All, "Tyhsqglfm", "yhsqglfm"),
        backup,
        cmd("s_czrz", "操作员登录日志查询", All, "TFormrzcx", "Formrzcx"),
        separator("N3"),
        cmd("s_csh", "系统初始化", All, "TFormcsh", "Formcsh"),
    }};
    // Help items use CloseRule::None and are enabled at design. The help menu's rightsApply is
    // false, so commandAllowed returns enabledAtDesign for each of its items, whatever is granted.
    // This item has no window class.
    CommandItem help = cmd("N9", "帮助", CloseRule::None, "", "", true);
    help.shortcut = QStringLiteral("F1");
    // The about window is the only item marked modal.
    CommandItem about = cmd("N4", "在线帮助", CloseRule::None, "TFormabout", "Formabout", true);
    about.modal = true;
    menus << CommandMenu{QStringLiteral("About"), QStringLiteral("帮助"), false, {
        help,
        about,
        separator("N1"),
        cmd("ifmessageboxhandlembiconquestionormbyesnoidyesthen1", "退出", CloseRule::None, "", "", true),
    }};
    return menus;
}

} // namespace

const QList<CommandMenu> &commandMenus()
{
    // A function-local static: it is built on the first call, its initialisation is thread-safe
    // under C++11, and every later call returns the same list.
    static const QList<CommandMenu> menus = buildMenus();
    return menus;
}

const QList<ToolbarButton> &toolbarButtons()
{
    // Each button's command names an item of commandMenus. Eight of them are front-desk items and
    // s_mbjzmxcx is a manager query.
    static const QList<ToolbarButton> buttons = {
        {QStringLiteral("spSkinSpeedButton1"), QStringLiteral("开台"), QStringLiteral("s_ktgl")},
        {QStringLiteral("spSkinSpeedButton2"), QStringLiteral("前台收银"), QStringLiteral("s_qtcy")},
        {QStringLiteral("spSkinSpeedButton3"), QStringLiteral("合并餐台"), QStringLiteral("s_hbct")},
        {QStringLiteral("spSkinSpeedButton4"), QStringLiteral("换餐台"), QStringLiteral("s_hct")},
        {QStringLiteral("spSkinSpeedButton5"), QStringLiteral("签单补交"), QStringLiteral("s_qdbj")},
        {QStringLiteral("spSkinSpeedButton6"), QStringLiteral("帐单补打印"), QStringLiteral("s_zdbdy")},
        {QStringLiteral("spSkinSpeedButton7"), QStringLiteral("积分兑换"), QStringLiteral("s_jfdh")},
        {QStringLiteral("spSkinSpeedButton8"), QStringLiteral("欠款补交"), QStringLiteral("s_qkbj")},
        {QStringLiteral("spSkinSpeedButton9"), QStringLiteral("每笔结帐明细查询"), QStringLiteral("s_mbjzmxcx")},
    };
    return buttons;
}

// A linear scan over every menu and item, using QString's exact, case-sensitive comparison. It
// returns the menu of the first matching item, or nullptr for an unknown name.
const CommandMenu *menuOfCommand(const QString &name)
{
    for (const CommandMenu &m : commandMenus()) {
        for (const CommandItem &c : m.items) {
            if (c.name == name)
                return &m;
        }
    }
    return nullptr;
}

const CommandItem *findCommand(const QString &name)
{
    // The menu is found first and then only that menu is scanned, which gives the same first match
    // as a full search.
    const CommandMenu *menu = menuOfCommand(name);
    if (!menu)
        return nullptr;
    for (const CommandItem &c : menu->items) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

// Worked cases: an unknown name gives false. With an empty grant list, s_ctsz gives false (it is
// disabled at design) and s_ftyd gives true. With the grant list {"s_ctsz"}, s_ctsz gives true,
// s_ftyd gives false because rights apply to its menu, and N9 stays true.
bool commandAllowed(const QString &name, const QStringList &grantedCommands)
{
    const CommandItem *item = findCommand(name);
    if (!item)
        return false;
    // menu cannot be null here, because findCommand has just found the item through the same
    // search.
    const CommandMenu *menu = menuOfCommand(name);
    if (!menu->rightsApply || grantedCommands.isEmpty())
        return item->enabledAtDesign;
    return grantedCommands.contains(name);
}

} // namespace core
