#include "stock/StockScreens.h"
#include "stock/GoodsScreens.h"
#include "stock/WarehouseScreen.h"

void registerStockScreens()
{
    registerGoodsScreens();
    registerWarehouseScreen();
}
