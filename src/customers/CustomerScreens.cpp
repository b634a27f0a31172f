/*
 * Registers the customer import and the top-up screens first, then the customer list as a tab and
 * the customer-type window twice as a modal screen, once per TypeKind, each with its own key,
 * caption and number.
 */
#include "customers/CustomerScreens.h"
#include "shell/ScreenRegistry.h"
#include "customers/CustomerForms.h"
#include "customers/CustomerImport.h"
#include "customers/CustomerListScreen.h"
#include "customers/TopUpScreens.h"

void registerCustomerScreens()
{
    CustomerImport::registerImporter();
    registerTopUpScreens();
    auto &r = ScreenRegistry::instance();
    r.add({QStringLiteral("TFrmCustomList"), QStringLiteral("客户档案"), 300100, ScreenKind::Tab,
           [](QWidget *p) -> QWidget * { return new TFrmCustomList(p); }});
    // The :0 and :1 suffixes keep the keys distinct for the two uses of the same class.
    r.add({QStringLiteral("TFrmCustomType:0"), QStringLiteral("客户类型"), 300300, ScreenKind::Modal,
           [](QWidget *p) -> QWidget * { return new TFrmCustomType(CustomerService::TypeKind::CustomerType, p); }});
    r.add({QStringLiteral("TFrmCustomType:1"), QStringLiteral("赠品管理"), 301000, ScreenKind::Modal,
           [](QWidget *p) -> QWidget * { return new TFrmCustomType(CustomerService::TypeKind::Gift, p); }});
}
