/*
 * Wires the stock module's screens in by calling each sub-area's registration function in turn.
 */
#include "stock/StockScreens.h"
#include "stock/GoodsScreens.h"
#include "stock/StockQueryScreens.h"
#include "stock/StocktakeScreens.h"
#include "stock/WarehouseScreen.h"

void registerStockScreens()
{
    registerGoodsScreens();
    registerWarehouseScreen();
    registerStockQueryScreens();
    registerStocktakeScreens();
}
