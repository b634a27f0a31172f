#pragma once

// Registers the basic-settings screens (dictionary, regions, parameters,
// serial numbers, system settings, company, SMS, cash and bank accounts).
void registerSettingsScreens();
