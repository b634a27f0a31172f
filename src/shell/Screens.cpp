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
#include "settings/SettingsScreens.h"
#include "sms/SmsScreens.h"
#include "staff/StaffScreens.h"
#include "stock/StockScreens.h"
#include "vehicles/VehicleScreens.h"
#include "vehicles/MaintenanceScreens.h"
#include "service/ServiceScreens.h"
#include "service/ReminderScreens.h"

void registerAdminScreens();

// Each area adds its register function here.

void registerAllScreens()
{
    static bool done = false;
    if (done) return;
    done = true;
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
    registerServiceScreens();
    registerReminderScreens();
    registerCashScreens();
    registerRentalOrderScreens();
    registerSettlementScreens();
    registerRentalQueryScreens();
    registerSmsScreens();
    registerStockScreens();
}
