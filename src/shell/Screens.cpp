/*
 * Gathers each area's register function into one start-up call that fills the ScreenRegistry
 * singleton. Every function adds its screens through ScreenRegistry::add, so the call order sets
 * which entry is kept when two areas use the same key.
 */
#include "shell/ScreenRegistry.h"
#include "admin/SystemAdminScreens.h"
#include "cash/CashScreens.h"
#include "shell/ShellDialogs.h"
#include "customers/CustomerScreens.h"
#include "partners/PartnerScreens.h"
#include "vouchers/VoucherScreens.h"
#include "printing/ReportScreens.h"
#include "rental/RentalOrderWindow.h"
#include "rental/RentalQueryScreens.h"
#include "rental/SettlementWindow.h"
#include "rental/RentalOrderForms.h"
#include "settings/SettingsScreens.h"
#include "sms/SmsScreens.h"
#include "staff/StaffScreens.h"
#include "stock/StockScreens.h"
#include "vehicles/VehicleScreens.h"
#include "vehicles/MaintenanceScreens.h"
#include "service/ServiceScreens.h"
#include "service/ReminderScreens.h"
#include "service/FollowUpScreens.h"
#include "rental/BoardScreens.h"
#include "rental/RentalAnalysisScreens.h"
#include "finance/ApprovableScreens.h"
#include "finance/InvoiceScreens.h"
#include "workplan/WorkPlanScreens.h"

// These five register functions come from no included header, so they are declared here before
// use.
void registerAdminScreens();
void registerTradeScreens();
void registerReceiptScreens();
void registerReportScreens();
void registerPayrollScreens();

// Each area adds its register function here.

void registerAllScreens()
{
    // The static flag turns every later call into a no-op, so tests and start-up can both call it.
    // It also means a call after ScreenRegistry::clear leaves the registry empty.
    static bool done = false;
    if (done) return;
    done = true;
    // add replaces an existing key, so if two areas register the same class name, the one called
    // later here wins.
    registerShellScreens();
    registerAdminScreens();
    registerSettingsScreens();
    registerSystemAdminScreens();
    registerStaffScreens();
    registerCustomerScreens();
    registerPartnerScreens();
    registerVoucherScreens();
    registerPrintingScreens();
    registerVehicleScreens();
    registerMaintenanceScreens();
    registerReportScreens();
    registerPayrollScreens();
    registerServiceScreens();
    registerReminderScreens();
    registerCashScreens();
    registerRentalOrderScreens();
    registerSettlementScreens();
    registerPictureScreens();
    registerRentalQueryScreens();
    registerSmsScreens();
    registerStockScreens();
    registerFollowUpScreens();
    registerBoardScreens();
    registerRentalAnalysisScreens();
    registerTradeScreens();
    registerReceiptScreens();
    registerFinanceScreens();
    registerInvoiceScreens();
    registerWorkPlanScreens();
}
