/*
 * Fills a database with sample partners. It first builds three root directories and their children
 * with TypeInsProc, where each call's returned id becomes the parent of the nodes under it and 0
 * makes a root. It then files nine partners in those nodes through the partner service's save,
 * each as a new record with no loaded copy, saved under the operator "ADMIN".
 */
#include "partners/PartnerDemo.h"
#include "partners/PartnerService.h"

using namespace PartnerService;

namespace {

// Builds one ClientInfo record from the given texts and saves it. The char strings are read with
// fromUtf8 because the literals hold Chinese text, and the kind is written to LeixingFlag.
void partner(const Database &db, qint64 typeId, int kind, const char *code, const char *name, const char *contact,
             const char *tel, const char *address)
{
    Record r(&clientInfo());
    r.setValue(QStringLiteral("TypeID"), typeId);
    r.setValue(QStringLiteral("LeixingFlag"), kind);
    r.setValue(QStringLiteral("ClientCode"), QString::fromUtf8(code));
    r.setValue(QStringLiteral("ClientName"), QString::fromUtf8(name));
    r.setValue(QStringLiteral("Connector"), QString::fromUtf8(contact));
    r.setValue(QStringLiteral("TelePhone"), QString::fromUtf8(tel));
    r.setValue(QStringLiteral("Address"), QString::fromUtf8(address));
    save(db, std::nullopt, r, QStringLiteral("ADMIN"));
}

} // namespace

void fillPartnerDemo(const Database &db)
{
    const qint64 suppliers = TypeInsProc(db, QStringLiteral("供应商"), 0);
    // The makers' node hangs under suppliers, so the tree has two levels under that root; the same
    // holds for maintenance and charging under services.
    const qint64 makers = TypeInsProc(db, QStringLiteral("车辆厂家"), suppliers);
    const qint64 services = TypeInsProc(db, QStringLiteral("服务单位"), 0);
    const qint64 maintenance = TypeInsProc(db, QStringLiteral("保养维修"), services);
    const qint64 charging = TypeInsProc(db, QStringLiteral("充电网点"), services);
    const qint64 stores = TypeInsProc(db, QStringLiteral("合作门店"), 0);

    // The directory and the kind are set independently: the first two partners sit in the makers'
    // child node but are still of kind Supplier, and the last partner sits in the stores' node
    // with kind Other.
    partner(db, makers, Supplier, "GYS001", "绿源电动车厂", "陈经理", "0571-88000001", "杭州市余杭区工业园");
    partner(db, makers, Supplier, "GYS002", "小行平衡车制造", "刘工", "0755-26000002", "深圳市宝安区科技路");
    partner(db, suppliers, Supplier, "GYS003", "安途配件商行", "周老板", "0571-87000003", "杭州市拱墅区配件市场");
    partner(db, maintenance, Maintenance, "BY001", "快修电动车保养中心", "孙师傅", "13800001001", "杭州市西湖区文一路");
    partner(db, maintenance, Maintenance, "BY002", "鑫达车辆维修", "马师傅", "13800001002", "杭州市上城区清江路");
    partner(db, charging, Charging, "CD001", "城西充电站", "值班室", "0571-86000004", "杭州市西湖区古墩路");
    partner(db, charging, Charging, "CD002", "滨江快充站", "值班室", "0571-86000005", "杭州市滨江区江南大道");
    partner(db, stores, Store, "MD001", "城东合作门店", "黄店长", "13900002001", "杭州市上城区秋涛路");
    partner(db, stores, Other, "QT001", "骑行俱乐部", "林会长", "13900002002", "杭州市西湖区南山路");
}
