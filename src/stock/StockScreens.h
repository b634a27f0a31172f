#pragma once

// Registers the goods, warehouse and stock query screens.
void registerStockScreens();
