/*
 * Holds the main window's menus, sub-menus, menu entries, navigation pages and button rows as
 * static tables, and turns them into visibility flags and positions using a rights test. Buttons
 * name their target by a menu entry's caption, and menuEntryIndex maps that caption back to a row
 * of menuEntries, so renaming an entry caption detaches every button that points at it. Each table
 * is built on its first call and lives for the rest of the program. applyMainRights returns
 * vectors parallel to the tables, one value per row in table order, so a row's position in its
 * table is its index everywhere else. The left-panel and shortcut layout helpers let hidden
 * buttons take no room.
 */
#include "shell/MainMenuTable.h"

#include <QHash>
#include <algorithm>

namespace {
using K = ScreenKind;
using A = MenuAction;

// Positions of the rows in menuHeaders(). MenuEntry and MenuGroup rows store these values, and
// applyMainRights indexes menuVisible with mTip, so this order must match that table row for row.
enum Menu { mSys, mRent, mSell, mCust, mCar, mFin, mRep, mTip, mQiye, mBase, mHelp };

// Sub-menus, in the order of groupList() below.
enum Group {
    // Marks an entry that sits directly in its menu rather than in a sub-menu.
    gNone = -1,
    // Each value is a row index in menuGroups(), counting from 0 after gNone.
    gRentReports, gSellQuery, gSellSetup, gCustSetup, gCustSms, gCarGps, gCarReports,
    gFinFee, gFinPay, gFinOther, gTipBirthday,
};

// Converts a UTF-8 source literal to QString; used for the Chinese captions and for keys that
// contain Chinese text.
QString s(const char *utf8) { return QString::fromUtf8(utf8); }
} // namespace

// One row per top-level menu: caption, right and object name. A right of 0, as on the system and
// help menus, is at or below 99, so rightGranted shows that menu to every operator.
const QVector<MenuHeader> &menuHeaders()
{
    // Function-local static: initialised once on the first call (thread-safe since C++11) and
    // returned by reference, so every caller reads the same table.
    static const QVector<MenuHeader> list{
        {s("【系统管理】"), 0, QStringLiteral("MenuSystem")},
        {s("【出租管理】"), 200000, QStringLiteral("MenuRental")},
        {s("【销售管理】"), 800000, QStringLiteral("MenuSales")},
        {s("【客户管理】"), 300000, QStringLiteral("MenuCustomers")},
        {s("【车辆管理】"), 400000, QStringLiteral("MenuVehicles")},
        {s("【账务管理】"), 500000, QStringLiteral("MenuAccounts")},
        {s("【决策报表】"), 700000, QStringLiteral("MenuReports")},
        {s("【提醒管理】"), 600000, QStringLiteral("MenuReminders")},
        {s("【企业管理】"), 103000, QStringLiteral("MenuEnterprise")},
        {s("【基础设置】"), 102000, QStringLiteral("MenuSettings")},
        {s("【帮助中心】"), 0, QStringLiteral("MenuHelp")},
    };
    return list;
}

// Sub-menus: parent menu, caption and right. A zero right leaves the sub-menu granted whatever the
// operator holds, while each entry inside still carries its own right.
const QVector<MenuGroup> &menuGroups()
{
    static const QVector<MenuGroup> list{
        {mRent, s("报表统计"), 204600},
        {mSell, s("查询统计"), 800700},
        {mSell, s("销售设置"), 800800},
        {mCust, s("客户设置"), 303500},
        {mCust, s("短信管理"), 0},
        {mCar, s("车辆定位"), 0},
        {mCar, s("车辆报表"), 0},
        {mFin, s("费用管理"), 0},
        {mFin, s("工资管理"), 0},
        {mFin, s("其他收支"), 0},
        {mTip, s("生日提醒"), 0},
    };
    return list;
}

// Every menu item: menu, sub-menu (gNone for none), caption, right, action, screen key, how the
// screen opens, and on some rows a trailing flag. A row's index is what menuEntryIndex returns and
// what ToolSlot::entry stores. Captions double as lookup keys for the button tables, so they must
// stay unique.
const QVector<MenuEntry> &menuEntries()
{
    // Some keys appear on more than one row (TFrmZulinChaoqi under rental and reminders,
    // TFrmSellShouFuChaXun under rental and sales), and some carry a suffix after a colon, which
    // is part of the key as written.
    static const QVector<MenuEntry> list{
        // 【系统管理】
        {mSys, gNone, s("在线终端"), 101050, A::Screen, QStringLiteral("TFrmZhongduan"), K::Window},
        {mSys, gNone, s("可用终端"), 101060, A::Screen, QStringLiteral("TFrmZhongduanQx"), K::Window},
        {mSys, gNone, s("操作日志"), 101010, A::Screen, QStringLiteral("Tfrm_syslog"), K::Tab},
        {mSys, gNone, s("权限分配"), 101030, A::Screen, QStringLiteral("TfrmOperPower"), K::Modal},
        {mSys, gNone, s("数据备份"), 101020, A::Screen, QStringLiteral("DataBackup"), K::Modal},
        {mSys, gNone, s("修改密码"), 0, A::Screen, QStringLiteral("Tfrm_changepwd"), K::Modal, true},
        {mSys, gNone, s("同步时间"), 0, A::Screen, QStringLiteral("SyncClockWithServer"), K::Modal},
        {mSys, gNone, s("退出系统"), 0, A::ExitSystem, QString(), K::Modal, true},
        // 【出租管理】
        {mRent, gNone, s("租赁开单"), 200100, A::Screen, QStringLiteral("TFrmFixInfo"), K::Window},
        {mRent, gNone, s("还车结算"), 200800, A::Screen, QStringLiteral("TFrmHuanCarJiesuan"), K::Modal},
        {mRent, gNone, s("退还押金"), 201800, A::Screen, QStringLiteral("TFrmTuiyajin"), K::Modal},
        {mRent, gNone, s("租赁回访"), 201900, A::Screen, QStringLiteral("TFrmZulinHuifangList"), K::Tab, true},
        {mRent, gNone, s("可租车辆"), 204000, A::Screen, QStringLiteral("TFrmOKCarSearch"), K::Tab},
        {mRent, gNone, s("车辆状态图"), 201000, A::Screen, QStringLiteral("TFrmCarNet"), K::Tab},
        {mRent, gNone, s("租赁查询"), 201200, A::Screen, QStringLiteral("TFrmZulinChaXun"), K::Tab, true},
        {mRent, gNone, s("收款查询"), 201300, A::Screen, QStringLiteral("TFrmSellShouFuChaXun"), K::Tab},
        {mRent, gRentReports, s("租赁超期"), 201400, A::Screen, QStringLiteral("TFrmZulinChaoqi"), K::Tab},
        {mRent, gRentReports, s("租赁分析"), 204100, A::Screen, QStringLiteral("TFrmZulinYingyeFx"), K::Tab},
        {mRent, gRentReports, s("租赁排行榜"), 204200, A::Screen, QStringLiteral("TFrmZulinPaiming"), K::Tab},
        {mRent, gNone, s("数据导入"), 204500, A::Screen, QStringLiteral("TFrmExcelInsertList:CarRepInfo"), K::Modal, true},
        // 【销售管理】
        {mSell, gNone, s("销售单"), 800100, A::Screen, QStringLiteral("TFrmSellOut"), K::Tab},
        {mSell, gNone, s("销售退货"), 800200, A::Screen, QStringLiteral("TFrmSellTuiDan"), K::Tab},
        {mSell, gNone, s("采购单"), 800300, A::Screen, QStringLiteral("TFrmCaigouIn"), K::Tab, true},
        {mSell, gNone, s("采购退货"), 800400, A::Screen, QStringLiteral("TFrmCaigouOut"), K::Tab},
        {mSell, gNone, s("调拨单"), 800500, A::Screen, QStringLiteral("TFrmDiaoboStoreInfo"), K::Tab, true},
        {mSell, gNone, s("库存盘点"), 800600, A::Screen, QStringLiteral("TFrmStorePandian"), K::Tab},
        {mSell, gSellQuery, s("出入库查询"), 800710, A::Screen, QStringLiteral("TFrmGoodsCodeInoutChaXun"), K::Tab},
        {mSell, gSellQuery, s("收付款查询"), 800720, A::Screen, QStringLiteral("TFrmSellShouFuChaXun"), K::Tab},
        {mSell, gSellQuery, s("库存查询"), 800730, A::Screen, QStringLiteral("TFrmStoreChaxun"), K::Tab},
        {mSell, gSellQuery, s("商品统计"), 800740, A::Screen, QStringLiteral("TFrmStoreInOutSum"), K::Tab},
        {mSell, gSellSetup, s("库房设置"), 800810, A::Screen, QStringLiteral("TFrmYansecimakf"), K::Modal},
        {mSell, gSellSetup, s("商品资料"), 800820, A::Screen, QStringLiteral("TFrmGoodsInfo"), K::Tab},
        // 【客户管理】
        {mCust, gNone, s("客户档案"), 300100, A::Screen, QStringLiteral("TFrmCustomList"), K::Tab},
        {mCust, gNone, s("充值提现"), 300200, A::Screen, QStringLiteral("TFrmChongzhiDuihuan:1"), K::Modal, true},
        {mCust, gNone, s("积分兑换"), 300400, A::Screen, QStringLiteral("TFrmChongzhiDuihuan:2"), K::Modal},
        {mCust, gNone, s("积分清理"), 300500, A::Screen, QStringLiteral("TFrmJifenClear"), K::Modal},
        {mCust, gNone, s("消费明细"), 300800, A::Screen, QStringLiteral("TFrmCustomListXiaofei"), K::Tab},
        {mCust, gNone, s("投诉处理"), 200500, A::Screen, QStringLiteral("TFrmKefuToushu"), K::Tab, true},
        {mCust, gNone, s("黑名单"), 300600, A::Screen, QStringLiteral("TFrmHeimingdan"), K::Tab},
        {mCust, gNone, s("客户回访"), 301100, A::Screen, QStringLiteral("TFrmHuifangList"), K::Tab},
        {mCust, gCustSetup, s("客户类型"), 300300, A::Screen, QStringLiteral("TFrmCustomType:0"), K::Modal},
        {mCust, gCustSetup, s("赠品管理"), 301000, A::Screen, QStringLiteral("TFrmCustomType:1"), K::Modal},
        {mCust, gCustSms, s("短信促销"), 300700, A::Screen, QStringLiteral("TFrmMsgChuxiao"), K::Modal},
        {mCust, gCustSms, s("短信记录"), 201700, A::Screen, QStringLiteral("TDuanxin"), K::Tab},
        {mCust, gCustSms, s("短信统计"), 303200, A::Screen, QStringLiteral("TFrmMsginfoSum"), K::Tab},
        // 【车辆管理】
        {mCar, gNone, s("车辆档案"), 400100, A::Screen, QStringLiteral("TFrmCarList"), K::Tab},
        {mCar, gNone, s("车辆清理"), 400200, A::Screen, QStringLiteral("TFrmCarCarClear"), K::Tab},
        {mCar, gCarGps, s("车辆定位"), 303300, A::Screen, s("TFrmGps:车辆定位"), K::Window},
        {mCar, gCarGps, s("行驶轨迹"), 303400, A::Screen, s("TFrmGps:行驶轨迹"), K::Window},
        {mCar, gNone, s("维修保养"), 400500, A::Screen, QStringLiteral("TFrmCarBaoYang"), K::Tab, true},
        {mCar, gNone, s("充电记录"), 400600, A::Screen, QStringLiteral("TFrmAddYou"), K::Tab},
        {mCar, gCarReports, s("维保统计"), 401005, A::Screen, QStringLiteral("TFrmSumBaoYang"), K::Tab},
        {mCar, gCarReports, s("充电统计"), 401006, A::Screen, QStringLiteral("TFrmAddYouSum"), K::Tab},
        // 【账务管理】
        {mFin, gNone, s("其他收款"), 500100, A::Screen, QStringLiteral("TFrmOntherSyInfo"), K::Modal},
        {mFin, gNone, s("其他付款"), 500200, A::Screen, QStringLiteral("TFrmFinFkInfo"), K::Modal},
        {mFin, gNone, s("账务转移"), 500500, A::Screen, QStringLiteral("TFrmChangeSyInfo"), K::Modal},
        {mFin, gNone, s("明细对账"), 500600, A::Screen, QStringLiteral("TFrmShouFuChaXun"), K::Tab, true},
        {mFin, gNone, s("账务余额"), 500700, A::Screen, QStringLiteral("TFrmZhangwuYuE"), K::Tab},
        {mFin, gNone, s("账务统计"), 501900, A::Screen, QStringLiteral("TFrmShouFuSum"), K::Tab},
        {mFin, gFinFee, s("费用申请"), 500900, A::Screen, QStringLiteral("TFrmFyShenqing"), K::Tab},
        {mFin, gFinFee, s("费用报销"), 501000, A::Screen, QStringLiteral("TFrmFyBaoxiao"), K::Tab},
        {mFin, gFinFee, s("费用余额"), 501100, A::Screen, QStringLiteral("TFrmFyYuE"), K::Tab},
        {mFin, gFinPay, s("提成核算"), 501200, A::Screen, QStringLiteral("TFrmPersonCale"), K::Tab},
        {mFin, gFinPay, s("提成明细"), 501300, A::Screen, QStringLiteral("TFrmPersonGsMingxi"), K::Tab},
        {mFin, gFinPay, s("奖惩查询"), 501400, A::Screen, QStringLiteral("TFrmPersonjiangcun"), K::Tab},
        {mFin, gFinOther, s("其他收入"), 500300, A::Screen, QStringLiteral("TFrmShouRu"), K::Tab},
        {mFin, gFinOther, s("其他费用"), 500400, A::Screen, QStringLiteral("TFrmFeiyong"), K::Tab},
        {mFin, gNone, s("发票管理"), 501600, A::Screen, QStringLiteral("TFrmFinInvoiceInOut"), K::Tab, true},
        {mFin, gNone, s("代金券"), 500800, A::Screen, QStringLiteral("TFrmCashCouponInfo"), K::Tab},
        // 【决策报表】
        {mRep, gNone, s("每日总揽"), 700100, A::Screen, QStringLiteral("TFrmDayInfo"), K::Window},
        {mRep, gNone, s("营业总表"), 700200, A::Screen, QStringLiteral("TFrmYingyeSum"), K::Tab, true},
        {mRep, gNone, s("利润总表"), 700300, A::Screen, QStringLiteral("TFrmLirunSumRep"), K::Tab},
        {mRep, gNone, s("门店统计"), 700400, A::Screen, QStringLiteral("TFrmDepartIDSum"), K::Tab},
        {mRep, gNone, s("车辆统计"), 700600, A::Screen, QStringLiteral("TFrmCarInfoSum"), K::Tab},
        {mRep, gNone, s("客户统计"), 700500, A::Screen, QStringLiteral("TFrmCustomSum"), K::Tab},
        {mRep, gNone, s("人员统计"), 700700, A::Screen, QStringLiteral("TFrmPersonSum"), K::Tab},
        {mRep, gNone, s("业绩统计"), 700900, A::Screen, QStringLiteral("TFrmYewuyuanSum"), K::Tab},
        {mRep, gNone, s("回访统计"), 701000, A::Screen, QStringLiteral("TFrmHuifangSum"), K::Tab},
        // 【提醒管理】
        {mTip, gNone, s("租赁到期"), 600100, A::Screen, QStringLiteral("TFrmZulinChaoqi"), K::Tab},
        {mTip, gTipBirthday, s("客户生日"), 600400, A::Screen, QStringLiteral("TFrmCustomBrth"), K::Tab},
        {mTip, gTipBirthday, s("员工生日"), 600800, A::Screen, QStringLiteral("TFrmPensonBrth"), K::Tab},
        {mTip, gNone, s("约定收付款"), 600900, A::Screen, QStringLiteral("TFrmYueDingSFChaXun"), K::Tab},
        {mTip, gNone, s("需保养"), 600700, A::Screen, QStringLiteral("TFrmBaoyangBrth"), K::Tab},
        {mTip, gNone, s("未回访"), 600300, A::FollowUpList, QStringLiteral("TFrmZulinHuifangList"), K::Tab},
        {mTip, gNone, s("显示提醒"), 0, A::ShowReminders, QString(), K::Tab, true},
        // 【企业管理】
        {mQiye, gNone, s("企业信息"), 103010, A::Screen, QStringLiteral("TFrmsys"), K::Modal},
        {mQiye, gNone, s("部门设置"), 103020, A::Screen, QStringLiteral("TFrmDepartment"), K::Modal},
        {mQiye, gNone, s("人员信息"), 103030, A::Screen, QStringLiteral("TFrmperson"), K::Tab},
        {mQiye, gNone, s("通讯录"), 103040, A::Screen, QStringLiteral("TFrmTelS"), K::Tab},
        {mQiye, gNone, s("通告设置"), 103050, A::Screen, QStringLiteral("TFrmTonggao"), K::Modal, true},
        {mQiye, gNone, s("往来单位"), 103060, A::Screen, QStringLiteral("TFrmBaseClient"), K::Tab},
        {mQiye, gNone, s("工作计划"), 103070, A::Screen, QStringLiteral("TFrmWorkPanl"), K::Tab, true},
        {mQiye, gNone, s("加班请假"), 103080, A::Screen, QStringLiteral("TFrmWorkKaohe"), K::Tab},
        // 【基础设置】
        {mBase, gNone, s("系统设置"), 102010, A::Screen, QStringLiteral("TFrmSysInfoSet"), K::Modal},
        {mBase, gNone, s("参数配置值"), 102030, A::Screen, QStringLiteral("TFrm_CONSet"), K::Tab},
        {mBase, gNone, s("数据字典"), 102020, A::Screen, QStringLiteral("TFrm_BJSZ"), K::Tab},
        {mBase, gNone, s("地区设置"), 102050, A::Screen, QStringLiteral("TFrmDiqu"), K::Modal, true},
        {mBase, gNone, s("序号设置"), 102040, A::Screen, QStringLiteral("TfrmXuhaoNo"), K::Modal},
        {mBase, gNone, s("短信及模版"), 102060, A::Screen, QStringLiteral("TFrmMsgSet"), K::Modal},
        {mBase, gNone, s("现金银行"), 102080, A::Screen, QStringLiteral("TFrmCanshuInit"), K::Tab, true},
        {mBase, gNone, s("报表设计"), 102070, A::Screen, QStringLiteral("TFrmRepEdit"), K::Modal},
        // 【帮助中心】
        {mHelp, gNone, s("意见反馈"), 0, A::Screen, QStringLiteral("TFrmYijian"), K::Modal},
        {mHelp, gNone, s("关于我们"), 0, A::Screen, QStringLiteral("TFrmAbout"), K::Modal},
        {mHelp, gNone, s("快速入门"), 0, A::QuickStart, QString(), K::Modal},
        {mHelp, gNone, s("初始化列"), 0, A::ResetColumns, QString(), K::Modal, true},
        {mHelp, gNone, s("计算器"), 0, A::Calculator, QString(), K::Modal, true},
        {mHelp, gNone, s("记事本"), 0, A::Notepad, QString(), K::Modal},
    };
    return list;
}

// Navigation pages by page number. The numbers are ids, not row indexes: page 7 is row 6 and there
// is no page 6.
const QVector<NavPage> &navPages()
{
    static const QVector<NavPage> list{
        {0, s("信息提示")}, {1, s("租赁管理")}, {2, s("客户管理")}, {3, s("车辆管理")},
        {4, s("账务管理")}, {5, s("企业管理")}, {7, s("系统维护")}, {8, s("销售管理")},
    };
    return list;
}

// Left-panel buttons: caption, object name, target nav page and right. Their order here is the
// top-to-bottom order that leftButtonTops lays out.
const QVector<LeftButton> &leftButtons()
{
    static const QVector<LeftButton> list{
        {s("租赁管理"), QStringLiteral("BtnImageZulin"), 1, 200000},
        {s("销售管理"), QStringLiteral("BtnImageSell"), 8, 800000},
        {s("客户管理"), QStringLiteral("BtnImageCustom"), 2, 300000},
        {s("车辆管理"), QStringLiteral("BtnImageCar"), 3, 400000},
        {s("账务管理"), QStringLiteral("BtnImageFin"), 4, 500000},
        {s("企业管理"), QStringLiteral("BtnImageQiye"), 5, 103000},
        {s("系统维护"), QStringLiteral("BtnImageSys"), 7, 0},
    };
    return list;
}

// Buttons on the navigation pages: page, button caption, caption of the menu entry it runs, and
// the button's own right. The two captions may differ (工资核算 runs 提成核算), and linkGranted requires
// both the button's right and the entry's right.
const QVector<LinkButton> &navPageButtons()
{
    static const QVector<LinkButton> list{
        {1, s("租赁开单"), s("租赁开单"), 200100},
        {1, s("退还押金"), s("退还押金"), 201800},
        {1, s("还车结算"), s("还车结算"), 200800},
        {1, s("可租车辆"), s("可租车辆"), 204000},
        {1, s("车辆状态图"), s("车辆状态图"), 201000},
        {1, s("租赁查询"), s("租赁查询"), 201200},
        {2, s("客户档案"), s("客户档案"), 300100},
        {2, s("客户投诉"), s("投诉处理"), 300500},
        {2, s("黑名单"), s("黑名单"), 300600},
        {2, s("客户回访"), s("客户回访"), 300400},
        {2, s("充值提现"), s("充值提现"), 300200},
        {2, s("积分兑换"), s("积分兑换"), 300400},
        {3, s("车辆管理"), s("车辆档案"), 400100},
        {3, s("车辆清理"), s("车辆清理"), 400200},
        {3, s("充电记录"), s("充电记录"), 400600},
        {3, s("维修保养"), s("维修保养"), 400500},
        {4, s("代金券"), s("代金券"), 500800},
        {4, s("发票管理"), s("发票管理"), 501600},
        {4, s("账务转移"), s("账务转移"), 500500},
        {4, s("工资核算"), s("提成核算"), 501200},
        {4, s("其他收款"), s("其他收款"), 500100},
        {4, s("其他付款"), s("其他付款"), 500200},
        {4, s("费用申请"), s("费用申请"), 500900},
        {4, s("费用报销"), s("费用报销"), 501000},
        {4, s("明细对账"), s("明细对账"), 500600},
        {5, s("工作计划"), s("工作计划"), 103070},
        {5, s("通告设置"), s("通告设置"), 103050},
        {5, s("部门设置"), s("部门设置"), 103020},
        {5, s("人员管理"), s("人员信息"), 103030},
        {5, s("加班事假"), s("加班请假"), 103080},
        {5, s("往来单位"), s("往来单位"), 103060},
        {7, s("权限分配"), s("权限分配"), 101030},
        {7, s("操作日志"), s("操作日志"), 101010},
        {7, s("数据备份"), s("数据备份"), 101020},
        {7, s("修改密码"), s("修改密码"), 0},
        {7, s("系统设置"), s("系统设置"), 102010},
        {7, s("系统配置"), s("参数配置值"), 102050},
        {7, s("短信模版"), s("短信及模版"), 102060},
        {7, s("报表设计"), s("报表设计"), 102070},
        {8, s("销售开单"), s("销售单"), 800100},
        {8, s("销售退货"), s("销售退货"), 800200},
        {8, s("采购入库"), s("采购单"), 800300},
        {8, s("采购退货"), s("采购退货"), 800400},
        {8, s("调拨单"), s("调拨单"), 800500},
        {8, s("库房盘点"), s("库存盘点"), 800600},
    };
    return list;
}

// Shortcut row, from left to right. Page is -1 because these buttons sit outside the nav pages.
// applyMainRights tests only the right given here, not the right of the target entry.
const QVector<LinkButton> &shortcutButtons()
{
    static const QVector<LinkButton> list{
        {-1, s("车状态图"), s("车辆状态图"), 201000},
        {-1, s("可租车辆"), s("可租车辆"), 204000},
        {-1, s("办理会员"), s("客户档案"), 300100},
        {-1, s("充值提现"), s("充值提现"), 300200},
        {-1, s("租车开单"), s("租赁开单"), 200100},
        {-1, s("还车结算"), s("还车结算"), 200800},
        {-1, s("退还押金"), s("退还押金"), 201800},
        {-1, s("销售开单"), s("销售单"), 800100},
        {-1, s("其他收款"), s("其他收款"), 500100},
        {-1, s("退出系统"), s("退出系统"), 0},
    };
    return list;
}

// Quick-panel buttons. Each is enabled only when linkGranted passes, which needs both the button's
// right and its entry's right.
const QVector<LinkButton> &quickPanelButtons()
{
    static const QVector<LinkButton> list{
        {-1, s("客户档案"), s("客户档案"), 300100},
        {-1, s("数据字典"), s("数据字典"), 102020},
        {-1, s("车辆档案"), s("车辆档案"), 102040},
        {-1, s("现金银行"), s("现金银行"), 102080},
    };
    return list;
}

// Report buttons per nav page, read by pageToolSlots. The rows of one page fill that page's slots
// in this order.
const QVector<LinkButton> &pageToolButtons()
{
    static const QVector<LinkButton> list{
        {1, s("收款查询"), s("收款查询"), 201300},
        {1, s("租赁超期"), s("租赁超期"), 201400},
        {1, s("租赁分析"), s("租赁分析"), 204100},
        {1, s("租赁排行"), s("租赁排行榜"), 204200},
        {2, s("消费明细"), s("消费明细"), 300800},
        {2, s("客户统计"), s("客户统计"), 700500},
        {2, s("短信统计"), s("短信统计"), 303200},
        {3, s("维保统计"), s("维保统计"), 401005},
        {3, s("充电统计"), s("充电统计"), 401006},
        {4, s("账务统计"), s("账务统计"), 501900},
        {4, s("账务余额"), s("账务余额"), 500700},
        {4, s("费用余额"), s("费用余额"), 501100},
        {4, s("提成明细"), s("提成明细"), 501300},
        {4, s("奖惩查询"), s("奖惩查询"), 501400},
        {8, s("出入查询"), s("出入库查询"), 800710},
        {8, s("收付查询"), s("收付款查询"), 800720},
        {8, s("库存查询"), s("库存查询"), 800730},
        {8, s("商品统计"), s("商品统计"), 800740},
    };
    return list;
}

// Maps an entry caption to its row in menuEntries(), or to -1 when no entry has that caption.
int menuEntryIndex(const QString &caption)
{
    // Built from menuEntries on the first lookup. QHash::insert replaces the value of a repeated
    // key, so with duplicate captions the later row would win.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const auto &entries = menuEntries();
        for (int i = 0; i < entries.size(); ++i) h.insert(entries[i].caption, i);
        return h;
    }();
    // Example: 退出系统 yields the row of the ExitSystem entry. An unknown caption yields -1, which
    // linkGranted treats as having no entry right to check.
    return index.value(caption, -1);
}

// Searches linearly by page number, because the numbers skip 6 and cannot index navPages directly.
QString navPageCaption(int page)
{
    for (const NavPage &p : navPages())
        if (p.index == page) return p.caption;
    // Any page number not in the table, such as 6, gives an empty caption.
    return {};
}

// Values up to 99 count as no right and pass without calling has. Every right in these tables is 0
// or a six-digit code, so 0 always passes. Example: 0 gives true; 200100 gives has(200100).
bool rightGranted(int right, const RightTest &has) { return right <= 99 || has(right); }

// A link button is granted only when its own right and the right of the entry it targets both
// pass. Example: 系统配置 carries 102050 but targets 参数配置值 with 102030, so the operator needs both.
bool linkGranted(const LinkButton &b, const RightTest &has)
{
    if (!rightGranted(b.right, has)) return false;
    const int e = menuEntryIndex(b.entry);
    // A caption that matches no entry leaves the decision to the button's own right alone.
    return e < 0 || rightGranted(menuEntries()[e].right, has);
}

// Evaluates the rights row by row for each table and stores the results in vectors parallel to
// those tables, so entryVisible[i] belongs to menuEntries()[i] and navEnabled[i] belongs to
// navPageButtons()[i].
MainRights applyMainRights(const RightTest &has)
{
    MainRights r;
    for (const MenuHeader &m : menuHeaders()) r.menuVisible << rightGranted(m.right, has);
    for (const MenuGroup &g : menuGroups()) r.groupVisible << rightGranted(g.right, has);
    for (const MenuEntry &e : menuEntries()) r.entryVisible << rightGranted(e.right, has);
    for (const LeftButton &b : leftButtons()) r.leftVisible << rightGranted(b.right, has);
    for (const LinkButton &b : navPageButtons()) r.navEnabled << linkGranted(b, has);
    for (const LinkButton &b : quickPanelButtons()) r.quickEnabled << linkGranted(b, has);

    // Shortcut row: hidden buttons take no room.
    int x = 0;
    bool previousVisible = false;
    const auto &shortcuts = shortcutButtons();
    for (int i = 0; i < shortcuts.size(); ++i) {
        // x advances by ShortcutStep only after a visible button, so a hidden button records the
        // same left as the button after it and takes no room. Example: visible, hidden, visible
        // gives lefts 0, ShortcutStep, ShortcutStep.
        if (i > 0 && previousVisible) x += ShortcutStep;
        const bool visible = rightGranted(shortcuts[i].right, has);
        r.shortcutVisible << visible;
        r.shortcutLeft << x;
        previousVisible = visible;
    }

    // Start page: the reminders when their menu is shown, else the first
    // subsystem whose left button shows, else the system page.
    const int reminderMenu = mTip;
    // menuVisible is indexed by the Menu enum, which works only while menuHeaders keeps that
    // order; mTip is the 【提醒管理】 row.
    if (r.menuVisible[reminderMenu]) {
        r.startPage = ReminderPage;
    } else {
        // SystemPage remains the result when no page in the order below has a visible left button.
        r.startPage = SystemPage;
        // Nav page numbers tried in turn; page 7 is not among them.
        static const int order[] = {1, 8, 2, 3, 4, 5};
        for (int page : order) {
            const auto &left = leftButtons();
            // Looks up the left button by page number, so the order of leftButtons does not affect
            // this choice; a page with no left button is skipped.
            const auto it = std::find_if(left.begin(), left.end(), [page](const LeftButton &b) { return b.page == page; });
            // The iterator distance gives the row index into leftVisible, which is parallel to
            // leftButtons.
            if (it != left.end() && r.leftVisible[int(it - left.begin())]) {
                r.startPage = page;
                break;
            }
        }
    }
    return r;
}

// Returns the top of each left button in table order. y advances by buttonHeight + gap only after
// a visible button, so a hidden one reports the same top as the next and leaves no hole. Example:
// visible true, false, true with firstTop 10, height 40 and gap 20 gives 10, 70, 70. An empty
// vector gives an empty result.
QVector<int> leftButtonTops(const QVector<bool> &visible, int firstTop, int buttonHeight, int gap)
{
    QVector<int> tops;
    int y = firstTop;
    bool previousVisible = false;
    for (int i = 0; i < visible.size(); ++i) {
        if (i > 0 && previousVisible) y += buttonHeight + gap;
        tops << y;
        previousVisible = visible[i];
    }
    return tops;
}

// Splits the height that remains after seven buttons and two firstTop margins into six gaps, then
// holds the result to 20..36. Example: panel 600, screen 1080, button 50, top 20, window 1040
// gives (600+1080-350-40-1040)/6 = 250/6 = 41 by integer division, clamped to 36. A negative
// remainder clamps to 20.
int leftButtonGap(int panelHeight, int screenHeight, int buttonHeight, int firstTop, int windowHeight)
{
    // The 7 and the 6 are fixed; they do not depend on how many buttons are visible.
    const int gap = (panelHeight + screenHeight - 7 * buttonHeight - 2 * firstTop - windowHeight) / 6;
    return std::clamp(gap, 20, 36);
}

// Fills PageToolSlots slots for one nav page from pageToolButtons, in table order. Rows for other
// pages are skipped, and once every slot is used, further rows of the page are ignored.
QVector<ToolSlot> pageToolSlots(int page, const RightTest &has)
{
    // Slots left unfilled keep ToolSlot's default values.
    QVector<ToolSlot> out(PageToolSlots);
    int n = 0;
    for (const LinkButton &b : pageToolButtons()) {
        if (b.page != page || n >= PageToolSlots) continue;
        ToolSlot &slot = out[n++];
        slot.visible = true;
        slot.caption = b.caption;
        // Set to -1 when the target caption names no entry.
        slot.entry = menuEntryIndex(b.entry);
        // visible means the slot holds a button, while enabled reflects the rights, so a slot can
        // be shown but disabled.
        slot.enabled = linkGranted(b, has);
    }
    return out;
}
