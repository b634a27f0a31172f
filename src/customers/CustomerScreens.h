#pragma once

// Registers the customer screens and the customer import.
void registerCustomerScreens();
