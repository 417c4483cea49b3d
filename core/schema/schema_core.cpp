// Operators and their rights, the operator log, the parameter rows and the
// name lists the other windows pick from; and the rows a new database starts
// with.

#include "core/schema/schema.h"

namespace schema {

QList<Table> coreTables()
{
    QList<Table> t;

    // Operators. The password column holds a salted hash.
    t << Table{"userk",
               {
                   Column::text("dm", 50).required(),  // operator code, typed at login
                   Column::text("loginuser", 50),      // operator name
                   Column::text("pd", 255),            // password hash
                   Column::text("grant1", 50),
                   Column::text("userid", 50),         // three-digit id, part of every serial
                   Column::money("yfjejx"),            // highest manual discount he may authorise
               },
               {"dm"},
               // Codes differing only in case name one operator.
               {Index::uniqueOn({"userid"}), Index::uniqueUpperOn({"dm"}).since(2)}};

    // Granted rights: one row per operator code and command (or command group).
    t << Table{"yhqxb",
               {Column::text("loginuser", 50), Column::text("funcename", 50),
                Column::text("funccname", 50)},
               {},
               {Index::uniqueOn({"loginuser", "funcename"})}};

    // Command groups and the commands under them, as the rights window lists them.
    t << Table{"fcd", {Column::text("ownerename", 50), Column::text("ownercname", 50)}, {},
               {Index::uniqueOn({"ownerename"})}};
    t << Table{"scd",
               {Column::text("ownerename", 50), Column::text("funcename", 50),
                Column::text("funccname", 50)},
               {},
               {Index::uniqueOn({"funcename"}), Index::on({"ownerename"})}};

    // Operator log: a row per login and exit.
    t << Table{"yhczrz",
               {
                   Column::identity("yhid"),
                   Column::text("yhmc", 50),
                   Column::text("sbsj", 50),
                   Column::text("xbsj", 50),
                   Column::dateTime("drq"),
               },
               {},
               {Index::on({"drq"})}};
    t << Table{"yhczrzls",
               {Column::text("yhmc", 50), Column::text("sbsj", 50), Column::dateTime("drq")}};

    // Manual-discount password (hashed), one row.
    t << Table{"test3", {Column::text("ygbh", 255)}};
    // Minute thresholds of the private-room hour rule, one row, kept as text.
    t << Table{"xsb", {Column::text("dy45", 10), Column::text("xy30", 10)}};
    // Stock mode, one row: "是" the checkout reduces stock, "否" only stock-out sheets do.
    t << Table{"ckglb", {Column::text("bz", 10)}};
    // Bill header: company name and a second line, one row.
    t << Table{"dycsb", {Column::text("gsmc", 100), Column::text("dz", 100)}};
    // Meal periods with their "HH:MM" start and end.
    t << Table{"ccb",
               {Column::text("cc", 20).required(), Column::text("kssj", 10),
                Column::text("jssj", 10)},
               {"cc"}};

    // Name lists, shown in the order their entries were added.
    t << Table{"ftlxb", {Column::identity("iid"), Column::text("ftlx", 80)}, {},
               {Index::uniqueOn({"ftlx"})}};
    t << Table{"dwb", {Column::identity("iid"), Column::text("dwmc", 50)}, {},
               {Index::uniqueOn({"dwmc"})}};
    t << Table{"gwmcb", {Column::identity("iid"), Column::text("gwmc", 80)}, {},
               {Index::uniqueOn({"gwmc"})}};
    t << Table{"bmmcb", {Column::identity("iid"), Column::text("bmmc", 80)}, {},
               {Index::uniqueOn({"bmmc"})}};
    t << Table{"xlb", {Column::identity("iid"), Column::text("xllx", 80)}, {},
               {Index::uniqueOn({"xllx"})}};

    // The mark each write transaction leaves on SQLite (db::runTransaction):
    // a token drawn for that transaction, looked for when its commit's
    // answer was lost. Marks older than a day are deleted.
    t << Table{"swbjb",
               {Column::text("bj", 32).since(CommitMarksVersion), Column::dateTime("xrsj").since(CommitMarksVersion)},
               {},
               {Index::uniqueOn({"bj"}).since(CommitMarksVersion), Index::on({"xrsj"}).since(CommitMarksVersion)},
               CommitMarksVersion};

    return t;
}

namespace {

struct Command {
    const char *name;     // menu action name, as the login compares it
    const char *caption;
};

struct CommandGroup {
    const char *key;      // the top-level menu's name
    const char *caption;
    QList<Command> commands;
};

// Every command that the rights govern, under the menu it sits in.
QList<CommandGroup> commandCatalogue()
{
    return {
        {"m_jcsjgl", "基础数据管理",
         {
             {"s_ctsz", "餐台设置"},
             {"s_sfxmsz", "收费项目设置"},
             {"s_sfxmtz", "收费项目价格批量调整"},
             {"s_tcsz", "套餐设置"},
             {"s_qddwsz", "签单单位设置"},
             {"s_fwydj", "服务员登记"},
             {"s_sfxmcx", "收费项目查询"},
             {"s_qtcs", "其它参数设置"},
         }},
        {"m_ftydgl", "餐台预订管理",
         {
             {"s_ftyd", "餐台预定"},
             {"s_ydcx", "预定查询"},
         }},
        {"m_qtsygl", "前台收银管理",
         {
             {"s_ktgl", "开台管理"},
             {"s_qtcy", "前台收银管理"},
             {"s_hbct", "合并餐台"},
             {"s_hct", "换餐台"},
             {"s_qdbj", "签单补交"},
             {"s_qkbj", "欠款补交"},
             {"s_yjzbwjz", "已结帐单置未结帐"},
             {"s_zdbdy", "帐单补打印"},
             {"s_jfdh", "积分兑换"},
         }},
        {"m_fykgl", "会员卡管理",
         {
             {"s_fylx", "会员类型设置"},
             {"s_blxk", "办理新卡"},
             {"s_fycz", "会员充值"},
             {"s_fygs", "会员卡挂失"},
             {"s_fygsqx", "会员卡挂失取消"},
             {"s_fygsbb", "会员挂失补办"},
             {"s_mmxg", "密码修改"},
             {"s_tkgl", "退卡管理"},
             {"s_fkcx", "发卡查询"},
             {"s_czcx", "充值查询"},
             {"s_fyyecx", "会员余额查询"},
             {"s_gscx", "挂失查询"},
             {"s_fybkcx", "会员补卡查询"},
             {"s_tkcx", "退卡查询"},
             {"s_fysrcx", "会员生日查询"},
             {"s_fyxhcx", "会员消费查询"},
         }},
        {"m_kcgl", "库存管理",
         {
             {"s_cprk", "产品入库"},
             {"s_cpck", "产品出库"},
             {"s_cppd", "库存盘点"},
             {"s_kccx", "库存查询"},
             {"s_cprkcx", "产品入库查询"},
             {"s_cpckcx", "产品出库查询"},
             {"s_pdcx", "盘点查询"},
         }},
        {"m_jlcx", "经理查询管理",
         {
             {"s_mbjzmxcx", "每笔结帐明细查询"},
             {"s_ryycx", "日营业查询"},
             {"s_flsrcx", "分类收入查询"},
             {"s_jzfstj", "结算方式统计"},
             {"s_ygtc", "服务员提成查询"},
             {"s_sfxmfs", "收费项目销售分析"},
             {"s_sptdcx", "商品退单赠单查询"},
             {"s_gdcx", "签单挂帐查询"},
             {"s_xsfs", "销售趋势分析"},
             {"s_jfdhcx", "积分兑换查询"},
             {"s_xfjfsc", "消费积分生成查询"},
         }},
        {"N51", "系统维护",
         {
             {"s_czygl", "操作记帐员管理"},
             {"s_sqgl", "操作授权管理"},
             {"s_sjbf", "数据备份恢复"},
             {"s_czrz", "操作员登录日志查询"},
             {"s_csh", "系统初始化"},
         }},
    };
}

SeedRow row(const QString &table, QList<QPair<QString, QVariant>> values)
{
    return SeedRow{table, std::move(values)};
}

} // namespace

QList<SeedRow> startingRows()
{
    const QString admin = QStringLiteral("admin");
    QList<SeedRow> rows;

    // The built-in super user; the installer adds the hash of its password.
    rows << row("userk", {{"dm", admin},
                          {"loginuser", admin},
                          {"grant1", QString()},
                          {"userid", QStringLiteral("001")},
                          {"yfjejx", QStringLiteral("0.00")}});

    // The command catalogue, and every group and command granted to the super user.
    for (const CommandGroup &g : commandCatalogue()) {
        const QString key = QString::fromUtf8(g.key);
        const QString caption = QString::fromUtf8(g.caption);
        rows << row("fcd", {{"ownerename", key}, {"ownercname", caption}});
        rows << row("yhqxb", {{"loginuser", admin}, {"funcename", key}, {"funccname", caption}});
        for (const Command &c : g.commands) {
            const QString name = QString::fromUtf8(c.name);
            const QString cap = QString::fromUtf8(c.caption);
            rows << row("scd", {{"ownerename", key}, {"funcename", name}, {"funccname", cap}});
            rows << row("yhqxb", {{"loginuser", admin}, {"funcename", name}, {"funccname", cap}});
        }
    }

    // Parameter rows the programs read.
    rows << row("xsb", {{"dy45", QStringLiteral("45")}, {"xy30", QStringLiteral("30")}});
    rows << row("ckglb", {{"bz", QStringLiteral("是")}});
    rows << row("dycsb", {{"gsmc", QStringLiteral("本店名称")}, {"dz", QStringLiteral("欢迎光临")}});
    rows << row("ccb", {{"cc", QStringLiteral("中午餐")}, {"kssj", QStringLiteral("10:00")},
                        {"jssj", QStringLiteral("14:00")}});
    rows << row("ccb", {{"cc", QStringLiteral("晚餐")}, {"kssj", QStringLiteral("16:00")},
                        {"jssj", QStringLiteral("21:00")}});
    rows << row("ccb", {{"cc", QStringLiteral("夜宵")}, {"kssj", QStringLiteral("21:00")},
                        {"jssj", QStringLiteral("23:59")}});

    // The big categories the checkout and the kitchen tickets know by name.
    rows << row("dlb", {{"dllx", QStringLiteral("厨部")}});
    rows << row("dlb", {{"dllx", QStringLiteral("吧台")}});
    rows << row("dlb", {{"dllx", QStringLiteral("其它")}});

    return rows;
}

} // namespace schema
